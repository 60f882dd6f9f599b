// The operations over the USB bridge: each one is a single exchange through its pipes.
#pragma once

#include "op_tables.h"

extern const I2C_OpTable Usb_OpTable;
