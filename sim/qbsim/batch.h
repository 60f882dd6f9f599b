#pragma once

#include "mcs51/core.h"
#include "qbsim/options.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qbsim {

// The report of a batch run: why it stopped, the counts, PC and registers, then each
// requested range as hex, 16 bytes a line.
std::string formatBatchReport(const mcs51::Core &core, const mcs51::RunResult &result,
                              const std::vector<DumpRange> &dumps);

// Loads the HEX file, runs it until it jumps to itself or the instruction limit, and
// prints the program's serial output and then the report on `out`. With `--uart stdio`
// the program receives what `in` holds. Answers the exit code.
int runBatch(const Options &options, std::FILE *in, std::FILE *out);

} // namespace qbsim
