#include "platform/ui.h"

namespace platform {

// Each copy of this layer shows its boxes on stderr already; there is nothing to route.
bool Ui_CaptureLibraryMessageBoxes(const void * /*addressInLibrary*/) { return false; }

} // namespace platform
