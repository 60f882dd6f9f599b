// The values a command hands to a tool beside its text: fields of the result of the command
// under way. Outside JSON mode, or outside a command, they go nowhere.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using ResultScalar = std::variant<bool, int64_t, std::string>;
using ResultRecord = std::vector<std::pair<std::string, ResultScalar>>;

void Result_Set(const std::string &name, ResultScalar value);
void Result_SetRecord(const std::string &name, const ResultRecord &record);
// Appends to the list of that name, so that a command may hand it over piece by piece.
void Result_AddBytes(const std::string &name, const uint8_t *bytes, size_t count);
void Result_AddRecord(const std::string &name, const ResultRecord &record);
