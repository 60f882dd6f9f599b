// Page selection for a pass over the flash: the page byte goes out only when it changes,
// and always before the first chunk of a pass.
#pragma once

#include <cstdint>

class FlashPages {
  public:
    // Selects the page of the address if needed; false, after telling the user, when the
    // probe did not confirm it.
    bool Select(uint32_t address);

  private:
    uint8_t last_ = 0xFF;
};
