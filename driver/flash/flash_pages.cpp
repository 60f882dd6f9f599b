/*
 * Splits off the high byte of a code address and sends it to the probe when it differs from the
 * last one.
 */
#include "driver/flash/flash_pages.h"

#include "driver/flash/flash_alert.h"
#include "driver/ice/ice.h"

bool FlashPages::Select(uint32_t address) {
    // Address 0x01F8 gives page 0x01 and the next chunk, at 0x0200, gives 0x02, so the probe hears
    // of a page once per 32 chunks.
    const auto page = static_cast<uint8_t>(address >> 8);
    if (page == last_)
        return true;
    last_ = page;
    if (ICE_SetFlashPage(page))
        return true;
    Flash_Alert("Wait Trans Hi Byte timeout, pls check MCU and COM port status!");
    return false;
}
