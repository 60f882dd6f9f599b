/*
 * Logs opens and closes, and counts lock calls; a HeldAfterOwnerDied answer reverts to Held, so
 * later claims meet an ordinary lock.
 */
#include "fake_block_host.h"

#include "bridge_events.h"

I2C_SharedBlock *FakeBlockHost::Open() {
    ++Opens;
    BridgeEvents().push_back("block opened");
    return OpenSucceeds ? &Block : nullptr;
}

void FakeBlockHost::Close() { BridgeEvents().push_back("block closed"); }

ClaimLock FakeBlockHost::LockClaim() {
    ++Locks;
    const ClaimLock answer = NextLock;
    if (answer == ClaimLock::HeldAfterOwnerDied) {
        NextLock = ClaimLock::Held;
    }
    return answer;
}
