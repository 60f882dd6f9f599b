/*
 * Fills each slot with a stub, so the exports can call through the table without testing for null.
 */
#include "op_tables.h"

namespace {

void Nothing() {}
uint8_t Zero() { return 0; }
uint8_t ZeroForByte(uint8_t) { return 0; }
uint8_t ZeroForCommand(uint8_t, const uint8_t *, uint8_t, uint8_t, uint8_t *) { return 0; }

} // namespace

const I2C_OpTable Ops_NotReady = {
    {Nothing, Nothing, Nothing, Nothing, Zero, Zero},
    Nothing,
    Nothing,
    Nothing,
    Nothing,
    ZeroForByte,
    Zero,
    ZeroForCommand,
};
