/* Preloaded into wine64 for tests: Wine's serial code asks for modem lines, which a
 * pseudo-terminal refuses. On a pty this answers the four modem-line requests as a cable
 * with CTS, DSR and CD up would; everything else goes to the real ioctl. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>

static int isPty(int fd) {
    struct stat st;
    /* Unix98 pty slaves have majors 136-143. */
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*realIoctl)(int, unsigned long, ...);
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (!realIoctl) realIoctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    int result = realIoctl(fd, request, argument);
    if (result == 0 || !isPty(fd)) return result;
    switch (request) {
    case TIOCMGET:
        *(int*)argument = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RTS | TIOCM_DTR;
        return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
        errno = 0;
        return 0;
    default:
        return result;
    }
}
