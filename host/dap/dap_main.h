// qbhost dap: the debug adapter's process, speaking the protocol over standard input and
// output until the editor disconnects or closes the input.
#pragma once

#include <string>
#include <vector>

// The words after "dap": --log FILE, --driver FILE. The process's exit status.
int Dap_Main(const std::vector<std::string> &arguments);
