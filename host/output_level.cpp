/*
 * Keeps the current level; the order of the enumerators decides what shows.
 */
#include "host/output_level.h"

namespace {
OutputLevel current = OutputLevel::Normal;
} // namespace

void OutputLevel_Set(OutputLevel level) { current = level; }

bool OutputLevel_Shows(OutputLevel level) { return level <= current; }
