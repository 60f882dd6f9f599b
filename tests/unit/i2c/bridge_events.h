// One log of what the fakes behind the bridge were asked to do, in order.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> &BridgeEvents();
