// Bus conditions, bytes and whole transactions bit-banged through the line table.
#pragma once

#include "op_tables.h"

I2C_OpTable Lpt_OpTable(const I2C_LineTable &lines);
