/* Preloaded into wine64 for tests. Wine's serial code asks a COM port for its modem lines
 * and its interrupt counters, which a pseudo-terminal refuses; Wine then never sees a
 * received character. On a pty this answers those requests as a cable with CTS, DSR and
 * CD up would, and keeps a receive counter that grows with every byte that arrives
 * (read, purged or still queued), which is what Wine compares to detect new data.
 * Everything else goes to the real calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

typedef int (*IoctlFn)(int, unsigned long, ...);
typedef ssize_t (*ReadFn)(int, void *, size_t);
typedef int (*FlushFn)(int, int);

enum { MaxFds = 4096 };
static unsigned long gone[MaxFds]; /* bytes read or purged, per descriptor */

static int isPty(int fd) {
    struct stat st;
    /* Unix98 pty slaves have majors 136-143. */
    return fd >= 0 && fd < MaxFds && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
           major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

static void *real(const char *name) { return dlsym(RTLD_NEXT, name); }

static int queued(int fd) {
    static IoctlFn realIoctl;
    int count = 0;
    if (!realIoctl)
        realIoctl = (IoctlFn)real("ioctl");
    realIoctl(fd, FIONREAD, &count);
    return count;
}

ssize_t read(int fd, void *buffer, size_t size) {
    static ReadFn realRead;
    if (!realRead)
        realRead = (ReadFn)real("read");
    ssize_t n = realRead(fd, buffer, size);
    if (n > 0 && fd < MaxFds && fd >= 0)
        __atomic_add_fetch(&gone[fd], (unsigned long)n, __ATOMIC_RELAXED);
    return n;
}

int tcflush(int fd, int queue) {
    static FlushFn realFlush;
    if (!realFlush)
        realFlush = (FlushFn)real("tcflush");
    if ((queue == TCIFLUSH || queue == TCIOFLUSH) && isPty(fd))
        __atomic_add_fetch(&gone[fd], (unsigned long)queued(fd), __ATOMIC_RELAXED);
    return realFlush(fd, queue);
}

int ioctl(int fd, unsigned long request, ...) {
    static IoctlFn realIoctl;
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (!realIoctl)
        realIoctl = (IoctlFn)real("ioctl");
    int result = realIoctl(fd, request, argument);
    if (result == 0 || !isPty(fd))
        return result;
    switch (request) {
    case TIOCMGET:
        *(int *)argument = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RTS | TIOCM_DTR;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        return 0;
    case TIOCGICOUNT: {
        struct serial_icounter_struct *counters = argument;
        memset(counters, 0, sizeof *counters);
        counters->rx =
            (int)(__atomic_load_n(&gone[fd], __ATOMIC_RELAXED) + (unsigned long)queued(fd));
        return 0;
    }
    case TIOCSERGETLSR:
        *(unsigned *)argument = TIOCSER_TEMT;
        return 0;
    default:
        return result;
    }
}
