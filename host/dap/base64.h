// Base64 as the protocol carries memory contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dap {

std::string Base64_Encode(const std::vector<uint8_t> &bytes);
// False for text that is not base64 (padding optional).
bool Base64_Decode(const std::string &text, std::vector<uint8_t> *bytes);

} // namespace dap
