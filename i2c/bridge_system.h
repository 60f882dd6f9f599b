// What the bridge needs from the operating system, as small interfaces: the DLL plugs in
// the Windows implementations, tests plug in simulations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "shared_block.h"

// Byte-wide port input and output at an I/O address.
class PortIo {
  public:
    virtual uint8_t In(uint16_t port) = 0;
    virtual void Out(uint16_t port, uint8_t value) = 0;

  protected:
    ~PortIo() = default;
};

// The parallel-port channel: direct port access and a look at physical memory.
class PortSystem : public PortIo {
  public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool ReadPhysDword(uint32_t physicalAddress, uint32_t &value) = 0;

  protected:
    ~PortSystem() = default;
};

using UsbPacket = std::array<uint8_t, 64>;

// The USB bridge: its device interface, held until unload, and its two pipes, opened for
// one exchange at a time.
class UsbBridge {
  public:
    virtual bool Find() = 0;
    virtual void Release() = 0;
    virtual bool OpenPipes() = 0;
    virtual bool WritePacket(const UsbPacket &packet) = 0;
    virtual bool Read(uint8_t *buffer, size_t count) = 0;
    virtual void ClosePipes() = 0;

  protected:
    ~UsbBridge() = default;
};

enum class ClaimLock { Held, HeldAfterOwnerDied, Unavailable };

// The shared block, and a lock held for the length of a claim whose owner's death the
// next waiter learns of.
class BlockHost {
  public:
    virtual I2C_SharedBlock *Open() = 0;
    virtual void Close() = 0;
    virtual ClaimLock LockClaim() = 0;
    virtual void UnlockClaim() = 0;

  protected:
    ~BlockHost() = default;
};

struct BridgeSystem {
    PortSystem *Port = nullptr;
    UsbBridge *Usb = nullptr;
    BlockHost *Block = nullptr;
};
