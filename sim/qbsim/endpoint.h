#pragma once

#include <string>
#include <termios.h>

namespace qbsim {

// The line the probe is served on: the master side of a new pseudo-terminal, or a
// serial device. Non-blocking, raw, 8 data bits, no parity, 1 stop bit.
class Endpoint {
  public:
    // A new pseudo-terminal. Its slave stays open here too, so that clients may open
    // and close it as often as they like without the master seeing a hang-up.
    static Endpoint openPseudoTerminal(std::string &error);
    // An existing serial device; a non-zero baud rate also sets its line speed.
    static Endpoint openDevice(const std::string &path, unsigned baud, std::string &error);

    Endpoint(Endpoint &&other) noexcept;
    Endpoint &operator=(Endpoint &&) = delete;
    Endpoint(const Endpoint &) = delete;
    ~Endpoint();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The path a client opens: the pseudo-terminal's slave, or the device.
    const std::string &path() const { return path_; }

  private:
    Endpoint() = default;

    int fd_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A symbolic link that exists as long as this object does. An existing symbolic link
// at the path (left by a killed run) is replaced; any other file there is kept.
class LinkGuard {
  public:
    LinkGuard() = default;
    LinkGuard(const LinkGuard &) = delete;
    LinkGuard &operator=(const LinkGuard &) = delete;
    ~LinkGuard();

    bool create(const std::string &target, const std::string &link, std::string &error);

  private:
    std::string link_;
};

// While it exists, a terminal on the descriptor hands over each key as it is typed,
// without echoing it, the way a serial line would; Ctrl-C still stops the program.
// Anything but a terminal is left alone.
class KeyByKeyInput {
  public:
    explicit KeyByKeyInput(int fd);
    KeyByKeyInput(const KeyByKeyInput &) = delete;
    KeyByKeyInput &operator=(const KeyByKeyInput &) = delete;
    ~KeyByKeyInput();

  private:
    int fd_ = -1;
    termios saved_{};
};

} // namespace qbsim
