#include "driver/agdi.h"
#include "driver/driver_state.h"
#include "driver/target_settings.h"

uint32_t EnumUv351(void *targetRecord, uint32_t code) {
    if (code != EnumUv351_TargetRecord || !targetRecord)
        return 0;
    Driver.TargetRecord = static_cast<uint8_t *>(targetRecord);
    ParseTargetOptions(reinterpret_cast<const char *>(Driver.TargetRecord) +
                       TargetRecord_OptionText);
    return Family_8051;
}

// The Target Setup and Flash Download Setup dialogs (codes 1 and 110) are not part of
// this driver version yet: they answer "not accepted" and leave the host's text alone.
uint32_t DllUv3Cap(uint32_t code, void * /*record*/) {
    switch (code) {
    case DllUv3Cap_Family:
        return Family_8051;
    case DllUv3Cap_Supported:
        return 1;
    default:
        return 0;
    }
}
