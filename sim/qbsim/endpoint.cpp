/*
 * Wraps the descriptors, links and terminal settings of the service in objects that undo their
 * work when destroyed. Opening either kind of line ends in the same raw setup. Failures are told
 * through the error string together with an endpoint that is not open or a false result. A
 * half-opened endpoint is released by its own destructor on the early returns.
 */
#include "qbsim/endpoint.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qbsim {

namespace {

// Reads errno, so it must run before a later call, such as the close in a destructor, can change
// it.
std::string systemError(const std::string &what) { return what + ": " + std::strerror(errno); }

// Changes are gathered in a local copy and applied by the tcsetattr at the end, so an unsupported
// baud rate leaves the line as it was. A baud of 0 keeps the current speed.
bool makeRaw(int fd, unsigned baud, std::string &error) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        error = systemError("cannot read the line settings");
        return false;
    }
    cfmakeraw(&settings);
    // cfmakeraw does not settle stop bits or hardware flow control, so they are cleared here.
    // CLOCAL makes the line ignore the modem's carrier signal, and CREAD enables the receiver.
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    if (baud != 0) {
        speed_t speed;
        switch (baud) {
        case 1200:
            speed = B1200;
            break;
        case 2400:
            speed = B2400;
            break;
        case 4800:
            speed = B4800;
            break;
        case 9600:
            speed = B9600;
            break;
        case 19200:
            speed = B19200;
            break;
        case 38400:
            speed = B38400;
            break;
        case 57600:
            speed = B57600;
            break;
        case 115200:
            speed = B115200;
            break;
        case 230400:
            speed = B230400;
            break;
        case 460800:
            speed = B460800;
            break;
        case 921600:
            speed = B921600;
            break;
        default:
            error = "no line speed of " + std::to_string(baud) + " baud on a serial device";
            return false;
        }
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        error = systemError("cannot set the line settings");
        return false;
    }
    return true;
}

} // namespace

Endpoint Endpoint::openPseudoTerminal(std::string &error) {
    Endpoint endpoint;
    // O_NOCTTY keeps the new terminal from becoming the process's controlling terminal.
    endpoint.fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (endpoint.fd_ < 0 || grantpt(endpoint.fd_) != 0 || unlockpt(endpoint.fd_) != 0) {
        error = systemError("cannot create a pseudo-terminal");
        return Endpoint();
    }
    char name[128];
    if (ptsname_r(endpoint.fd_, name, sizeof name) != 0) {
        error = systemError("cannot name the pseudo-terminal");
        return Endpoint();
    }
    endpoint.path_ = name;
    endpoint.slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (endpoint.slave_ < 0) {
        error = systemError("cannot open " + endpoint.path_);
        return Endpoint();
    }
    // Raw from the start: no echo of our replies back to us, no line editing.
    if (!makeRaw(endpoint.slave_, 0, error))
        return Endpoint();
    return endpoint;
}

Endpoint Endpoint::openDevice(const std::string &path, unsigned baud, std::string &error) {
    Endpoint endpoint;
    endpoint.path_ = path;
    endpoint.fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (endpoint.fd_ < 0) {
        error = systemError("cannot open " + path);
        return Endpoint();
    }
    if (!makeRaw(endpoint.fd_, baud, error))
        return Endpoint();
    return endpoint;
}

// The source gives up both descriptors; otherwise its destructor would close them under the new
// owner.
Endpoint::Endpoint(Endpoint &&other) noexcept
    : fd_(other.fd_), slave_(other.slave_), path_(std::move(other.path_)) {
    other.fd_ = -1;
    other.slave_ = -1;
}

Endpoint::~Endpoint() {
    if (slave_ >= 0)
        close(slave_);
    if (fd_ >= 0)
        close(fd_);
}

LinkGuard::~LinkGuard() {
    if (!link_.empty())
        unlink(link_.c_str());
}

bool LinkGuard::create(const std::string &target, const std::string &link, std::string &error) {
    struct stat existing {};
    // lstat looks at the link itself, so one whose target is gone is still found and replaced.
    if (lstat(link.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = systemError("cannot create the link " + link);
        return false;
    }
    // Remembered after success alone, so a failed create leaves the destructor nothing to remove.
    link_ = link;
    return true;
}

// On an early return fd_ stays -1 and the destructor restores nothing. A descriptor of -1 is
// accepted and ends the same way.
KeyByKeyInput::KeyByKeyInput(int fd) {
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
        return;
    termios keys = saved_;
    // ISIG is left as it was, which is what lets Ctrl-C through. VMIN 1 with VTIME 0 makes a read
    // wait for one byte and return without a timer.
    keys.c_lflag &= ~(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &keys) == 0)
        fd_ = fd;
}

KeyByKeyInput::~KeyByKeyInput() {
    if (fd_ >= 0)
        tcsetattr(fd_, TCSANOW, &saved_);
}

} // namespace qbsim
