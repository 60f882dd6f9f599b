// The 8-byte block that every process using the bridge maps under one name.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

struct I2C_SharedBlock {
    uint8_t busy; // 1 while some process runs a whole transaction
    uint8_t reserved;
    uint16_t mode;      // mode of the latest I2C_Init in any process
    uint16_t bitDelay;  // per-bit delay count and acknowledge poll limit
    uint16_t lineDelay; // delay count after every line change
};

static_assert(sizeof(I2C_SharedBlock) == 8);
static_assert(offsetof(I2C_SharedBlock, busy) == 0);
static_assert(offsetof(I2C_SharedBlock, mode) == 2);
static_assert(offsetof(I2C_SharedBlock, bitDelay) == 4);
static_assert(offsetof(I2C_SharedBlock, lineDelay) == 6);
static_assert(std::endian::native == std::endian::little, "the block's words are little-endian");
static_assert(std::atomic_ref<uint8_t>::is_always_lock_free &&
                  std::atomic_ref<uint16_t>::is_always_lock_free,
              "the block is shared between processes, so its atomics must not need a lock");

inline constexpr char Block_MappingName[] = "Quorbeck_I2C_Used_Flag";
inline constexpr char Block_LockName[] = "Quorbeck_I2C_Used_Flag_Lock";

// Other processes rewrite the block at any moment: every field is read and written whole.
inline uint16_t Block_Load(uint16_t &field) {
    return std::atomic_ref<uint16_t>(field).load(std::memory_order_relaxed);
}

inline void Block_Store(uint16_t &field, uint16_t value) {
    std::atomic_ref<uint16_t>(field).store(value, std::memory_order_relaxed);
}
