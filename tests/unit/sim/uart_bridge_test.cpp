// The serial port's bridge to a terminal, over pipes: real-time spacing of what the
// program sent, what happens when nobody reads, and how input reaches the port.
#include "qbsim/uart_bridge.h"

#include "mcs51/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = qbsim::UartBridge::Clock;

// Sends 'a' and 'b' back to back in mode 2 (fosc/64: an 11-bit frame is 58.7 machine
// cycles) and parks:
//   0100 MOV SCON,#80h / MOV SBUF,#'a' / JNB TI,$ / CLR TI / MOV SBUF,#'b' / SJMP $
const std::vector<uint8_t> kTwoBytes = {0x75, 0x98, 0x80, 0x75, 0x99, 'a', 0x30, 0x99,
                                        0xFD, 0xC2, 0x99, 0x75, 0x99, 'b', 0x80, 0xFE};

// Two pipes take the terminal's place: the bridge writes to output_[1] and the test reads
// output_[0], while the test writes to input_[1] and the bridge reads input_[0]. Messages go to a
// temporary file.
class SimUartBridge : public ::testing::Test {
  protected:
    void SetUp() override {
        // The ends must not block: written() relies on an empty pipe returning at once, and
        // filling the pipe relies on a full one failing.
        ASSERT_EQ(pipe2(output_, O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(input_, O_NONBLOCK | O_CLOEXEC), 0);
        messages_ = std::tmpfile();
        ASSERT_NE(messages_, nullptr);
        std::copy(kTwoBytes.begin(), kTwoBytes.end(), core_->code().begin() + 0x100);
        core_->setPc(0x100);
    }
    void TearDown() override {
        // A descriptor of -1 was never opened, or a test has closed it already.
        for (const int fd : {output_[0], output_[1], input_[0], input_[1]})
            if (fd >= 0)
                close(fd);
        std::fclose(messages_);
    }

    qbsim::UartBridge bridge(uint64_t clockHz) {
        return qbsim::UartBridge(input_[0], output_[1], clockHz, messages_);
    }
    mcs51::SerialPort &port() { return core_->serial(); }
    // 500 cycles leave ample room for two frames of about 59 cycles each.
    void runProgram() { core_->run({.maxCycles = 500}); }
    std::string written() {
        char buffer[256];
        const ssize_t got = read(output_[0], buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    // Returns all messages since the start of the test, not just the new ones. The flush and
    // rewind are needed to switch the file from writing to reading; reading to the end puts later
    // messages after the earlier ones.
    std::string said() {
        std::fflush(messages_);
        std::rewind(messages_);
        std::string text;
        for (int c; (c = std::fgetc(messages_)) != EOF;)
            text.push_back(static_cast<char>(c));
        return text;
    }

    int output_[2] = {-1, -1};
    int input_[2] = {-1, -1};
    std::FILE *messages_ = nullptr;
    std::unique_ptr<mcs51::Core> core_ = std::make_unique<mcs51::Core>();
};

TEST_F(SimUartBridge, BytesKeepTheProgramsSpacingInRealTime) {
    qbsim::UartBridge uart = bridge(12'000'000); // a machine cycle a microsecond
    runProgram();
    // Time is handed to the bridge as an argument, so the test can move it forward without
    // sleeping.
    const Clock::time_point now = Clock::now();
    uart.collect(port(), now);
    EXPECT_EQ(uart.nextDue(), now);
    uart.writeDue(now);
    EXPECT_EQ(written(), "a");
    ASSERT_TRUE(uart.nextDue());
    // A frame of 11 bits at 64 clocks takes 704 clocks, or 58.7 microseconds at 12 MHz. The window
    // also covers the few instructions between the two sends.
    EXPECT_GE(*uart.nextDue() - now, 57us);
    EXPECT_LE(*uart.nextDue() - now, 61us);
    uart.writeDue(now + 50us);
    EXPECT_EQ(written(), "");
    uart.writeDue(now + 1ms);
    EXPECT_EQ(written(), "b");
    EXPECT_FALSE(uart.nextDue());
}

TEST_F(SimUartBridge, WithoutACrystalBytesGoAtOnce) {
    qbsim::UartBridge uart = bridge(0);
    runProgram();
    const Clock::time_point now = Clock::now();
    uart.collect(port(), now);
    uart.writeDue(now);
    EXPECT_EQ(written(), "ab");
}

TEST_F(SimUartBridge, WhatNobodyReadsIsDroppedAndCounted) {
    qbsim::UartBridge uart = bridge(0);
    // Larger than a pipe's usual capacity, so the loop below ends when a write fails on the full
    // pipe.
    const std::string filler(1 << 20, 'f');
    while (write(output_[1], filler.data(), filler.size()) > 0) {
    }
    runProgram();
    const Clock::time_point now = Clock::now();
    uart.collect(port(), now);
    uart.writeDue(now);
    // The exact match also shows that two lost bytes produce a single message.
    EXPECT_EQ(said(), "qbsim: uart: the terminal takes no more; what the program sends is "
                      "dropped until it does\n");
    EXPECT_FALSE(uart.nextDue()) << "nothing is kept back";

    // Empties the pipe, so the next bytes get through and the bridge can report how many were
    // lost.
    while (!written().empty()) {
    }
    core_->reset();
    core_->setPc(0x100);
    runProgram();
    uart.collect(port(), now);
    uart.writeDue(now);
    EXPECT_EQ(written(), "ab");
    EXPECT_NE(said().find("qbsim: uart: 2 bytes were dropped\n"), std::string::npos) << said();
}

TEST_F(SimUartBridge, InputReachesThePortAndWaitsThere) {
    qbsim::UartBridge uart = bridge(0);
    EXPECT_EQ(uart.inputToWatch(port()), input_[0]);
    ASSERT_EQ(write(input_[1], "hi", 2), 2);
    uart.readInput(port());
    EXPECT_EQ(port().waiting(), 2u);
    EXPECT_EQ(uart.inputToWatch(port()), -1) << "the rest waits in the terminal";

    // The end of the input: nothing more is watched, even once the port is empty.
    mcs51::Core other;
    close(input_[1]);
    // Keeps TearDown from closing the descriptor a second time.
    input_[1] = -1;
    // A fresh port has nothing waiting, so the -1 below can come from the end of the input alone.
    uart.readInput(other.serial());
    EXPECT_EQ(uart.inputToWatch(other.serial()), -1);
    EXPECT_EQ(said(), "");
}

} // namespace
