// Serialises whole transactions between all threads and processes through the shared
// block's busy byte.
#pragma once

#include "bridge_system.h"
#include "shared_block.h"

// Holds the busy byte for the lifetime of the object. The host's lock is taken alongside
// it: when a holder dies mid-transaction, the next claimant learns so from the lock and
// frees the byte the holder left at 1, instead of waiting forever.
class BusyClaim {
  public:
    BusyClaim(I2C_SharedBlock &block, BlockHost &host);
    ~BusyClaim();
    BusyClaim(const BusyClaim &) = delete;
    BusyClaim &operator=(const BusyClaim &) = delete;

  private:
    I2C_SharedBlock &block_;
    BlockHost &host_;
    bool lockHeld_;
};
