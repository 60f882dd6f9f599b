// qbhost_manual PAGE COMPLETION: writes qbhost's manual page and bash completion at build
// time.
#include "host/manual.h"

#include <cstdio>
#include <fstream>

namespace {

bool write(const char *file, const std::string &text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out.fail())
        return true;
    std::fprintf(stderr, "qbhost_manual: cannot write %s\n", file);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qbhost_manual PAGE COMPLETION\n");
        return 2;
    }
    return write(argv[1], Manual_Page()) && write(argv[2], Manual_BashCompletion()) ? 0 : 1;
}
