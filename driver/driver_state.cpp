/*
 * Holds the single definition of the record the driver's files share.
 */
#include "driver/driver_state.h"

DriverState Driver{};
