// The rule by which every host call notices that the debug session has ended.
#pragma once

// When the session has ended: releases the link and tells the host (message 5). Every
// export runs this as its last step.
void Session_CloseIfEnded();
