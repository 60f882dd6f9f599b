// What the flash steps tell their host while they work.
#pragma once

#include <cstdint>

class FlashProgress {
  public:
    virtual void Open(const char *label) = 0;
    virtual void Set(uint32_t percent) = 0;
    virtual void Close() = 0;
    // Lets the host handle one waiting window message, so that it stays alive.
    virtual void ServeHost() = 0;

  protected:
    ~FlashProgress() = default;
};
