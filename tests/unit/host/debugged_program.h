// The debuginfo tests' SDCC program, loaded once, and its lines found by their text.
#pragma once

#include "host/debuginfo/lines.h"
#include "host/source/program.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline const Program &program() {
    static const std::unique_ptr<Program> loaded = [] {
        std::string error;
        std::unique_ptr<Program> read =
            Program_Load(QB_DEBUGGED_PROGRAM ".cdb", "", {QB_DEBUGGED_SOURCES}, &error);
        EXPECT_TRUE(read) << error;
        return read;
    }();
    return *loaded;
}

// The number of main.c's first line that holds text.
inline int lineOf(const std::string &text) {
    std::ifstream in(QB_DEBUGGED_SOURCES "/main.c");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find(text) != std::string::npos)
            return number;
    ADD_FAILURE() << "no line with " << text;
    return 0;
}

inline uint16_t lineAddress(int line) {
    return debuginfo::Lines_Find(program().Info, "main.c", line)->Address;
}
