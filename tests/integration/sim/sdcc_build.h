#pragma once

#include <string>

// Compiles programs/<name>.c with SDCC at test time, once per test program, into a
// temporary directory removed at exit. Answers the Intel HEX file, or an empty string
// after failing the current test (SDCC missing or the build refused).
std::string compileProgram(const std::string &name);

// A directory of its own for one test, removed with the object.
class ScratchDir {
  public:
    ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir();
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};
