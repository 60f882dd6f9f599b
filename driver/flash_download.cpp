/*
 * Carries out the host's flash erase and download, with the option bits in Driver.TargetSettings
 * choosing the steps. FlashErase has to come before FlashDownload: programming expects an erased
 * flash, and with OPT_ERASE set the download counts on the erase to have stopped the MCU. The
 * download loads the HEX file, then programs and verifies from the one LoadedImage, and releases
 * the target whatever the outcome. Both calls answer 0 for success and 1 for failure.
 */
#include "driver/flash_download.h"

#include "driver/driver_state.h"
#include "driver/flash/flash_alert.h"
#include "driver/flash/flash_programmer.h"
#include "driver/flash/flash_verifier.h"
#include "driver/flash/hex_file.h"
#include "driver/host_output.h"
#include "driver/ice/ice.h"
#include "platform/sys.h"
#include "platform/ui.h"

namespace {

constexpr uint32_t EraseSettleMs = 500;
constexpr uint32_t ReleaseSettleMs = 100;

// The last loaded image stays until the next load.
FlashImage LoadedImage;

// Connects the flash steps to the host's progress display and message queue, so that they need not
// know about either.
class HostProgress final : public FlashProgress {
  public:
    void Open(const char *label) override { Progress_Open(label); }
    void Set(uint32_t percent) override { Progress_Set(percent); }
    void Close() override { Progress_Close(); }
    void ServeHost() override { platform::Ui_PumpMessage(Driver.HostWindow); }
};

bool optionSet(int32_t option) { return (Driver.TargetSettings.Options & option) != 0; }

// The MCU must be stopped before the erase command, and the command must be finished before the
// settling time starts to count.
bool eraseFlash() {
    if (!ICE_StopMCU()) {
        Flash_Alert(Alert_StopTimeout);
        Flash_Alert("ReStart_Init Error, pls check MCU and COM port status!");
        return false;
    }
    if (!ICE_EraseFlash())
        return false;
    if (!ICE_WaitDone()) {
        Flash_Alert(Alert_DoneTimeout);
        return false;
    }
    platform::Sleep_Ms(EraseSettleMs);
    return true;
}

// The name lies inside the target record at a fixed offset. Without a record the answer is null,
// which LoadHexImage turns into a refusal.
const char *imageBaseName() {
    if (!Driver.TargetRecord)
        return nullptr;
    return reinterpret_cast<const char *>(Driver.TargetRecord) + TargetRecord_ImageBaseName;
}

// The file is loaded whatever the options are, before the chip is touched, so a bad HEX file fails
// the download even when neither programming nor verification is asked for.
bool programAndVerify(FlashProgress &progress) {
    if (!LoadHexImage(imageBaseName(), LoadedImage))
        return false;
    // Without an erase request nothing has stopped the MCU yet.
    if (!optionSet(OPT_ERASE) && !ICE_StopMCU())
        Flash_Alert(Alert_StopTimeout);
    // Nothing beyond the flash can be programmed or match it: a check alone refuses it too.
    if ((optionSet(OPT_PROGRAM) || optionSet(OPT_VERIFY)) && LoadedImage.Size > Flash_Size) {
        // The image buffer holds 0x5000 bytes but the flash 0x2000, so an image of 0x2001 bytes
        // loads and is refused here.
        Flash_Warn("Code size exceed the max. size of flash!!!");
        return false;
    }
    if (optionSet(OPT_PROGRAM) && !Flash_Program(LoadedImage, progress))
        return false;
    return !optionSet(OPT_VERIFY) ||
           Flash_Verify(LoadedImage, progress,
                        optionSet(OPT_PROGRAM) ? OnMismatch::WriteFallback : OnMismatch::KeepFlash);
}

} // namespace

// Without OPT_ERASE this reads the chip status, erases nothing and counts as success.
int FlashErase() {
    ICE_ReadChipStatus();
    if (!optionSet(OPT_ERASE))
        return 0;
    if (!eraseFlash()) {
        Host_Print("*** Error: %s\n", "Flash Erase failed.");
        return 1;
    }
    Host_Print("Flash Erase Done.\n");
    return 0;
}

int FlashDownload() {
    HostProgress progress;
    progress.Open("Loading...");
    const bool done = programAndVerify(progress);
    // A failed step returns with the display still open, so it is closed here for every outcome.
    progress.Close();
    Driver.DownloadOutputFlag = 0;
    ICE_ReleaseTarget();
    platform::Sleep_Ms(ReleaseSettleMs);
    return done ? 0 : 1;
}
