#include "driver/flash_download.h"

#include "driver/host_output.h"

// Flash download is not part of this driver version yet: the host hears so and gets a
// refusal rather than a success.
int FlashErase() {
    Host_Print("*** Error: %s\n", "flash erase is not available in this version of the driver");
    return 1;
}

int FlashDownload() {
    Host_Print("*** Error: %s\n", "flash download is not available in this version of the driver");
    return 1;
}
