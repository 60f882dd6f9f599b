// The six line operations of the parallel-port channel, for either wiring of SCL and SDA.
#pragma once

#include <cstdint>

#include "op_tables.h"

// Mode 0 and mode 2 select the two wirings; any other mode has no line table.
const I2C_LineTable &Lpt_LineTable(uint8_t mode);
