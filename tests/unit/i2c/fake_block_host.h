// The shared block in plain memory, with a claim lock that answers as told.
#pragma once

#include "bridge_system.h"

class FakeBlockHost final : public BlockHost {
  public:
    I2C_SharedBlock *Open() override;
    void Close() override;
    ClaimLock LockClaim() override;
    void UnlockClaim() override { ++Unlocks; }

    I2C_SharedBlock Block{};
    bool OpenSucceeds = true;
    ClaimLock NextLock = ClaimLock::Held; // HeldAfterOwnerDied answers once
    int Opens = 0;
    int Locks = 0;
    int Unlocks = 0;
};
