// The flash requests of the host: erase, then load the build's HEX file, program and verify.
#pragma once

// Each answers 0 when done, 1 when not.
int FlashErase();
int FlashDownload();
