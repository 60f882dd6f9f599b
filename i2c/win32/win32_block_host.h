// The shared block as a named mapping backed by the paging file, and the claim lock as a
// named mutex, which Windows hands on as abandoned when its owner dies.
#pragma once

#include <windows.h>

#include "bridge_system.h"

class Win32BlockHost final : public BlockHost {
  public:
    constexpr Win32BlockHost(const char *mappingName, const char *lockName)
        : mappingName_(mappingName), lockName_(lockName) {}

    I2C_SharedBlock *Open() override;
    void Close() override;
    ClaimLock LockClaim() override;
    void UnlockClaim() override;

  private:
    const char *mappingName_;
    const char *lockName_;
    HANDLE mapping_ = nullptr;
    void *view_ = nullptr;
    HANDLE lock_ = nullptr;
};
