// The link library's entry points answered in-process by the simulated probe: the driver's
// exchanges reach a real probe model and 8051 core, with no port, thread or timing between.
// A running target advances a fixed number of machine cycles before each exchange, so a
// run takes the same course every time.
#pragma once

#include "driver/ice/link_binding.h"
#include "probe/probe.h"

#include <cstdint>
#include <string>
#include <vector>

class ProbeLink {
  public:
    explicit ProbeLink(const probe::ProbeOptions &options = {});
    ~ProbeLink(); // puts the library's entry points back
    ProbeLink(const ProbeLink &) = delete;
    ProbeLink &operator=(const ProbeLink &) = delete;

    probe::Probe &Probe() { return probe_; }
    // Loads an Intel HEX file into the flash; fails the current test when it cannot.
    void Flash(const std::string &hexFile);

    uint64_t CyclesPerExchange = 2000;
    bool Silent = false; // a probe that has gone: no exchange is answered
    // The next that many calls are refused the way a busy link refuses them: nothing
    // reaches the probe.
    int Refusals = 0;
    // When set, the refusals wait for the first call of this command and begin with it.
    uint8_t RefusalsFrom = 0;
    std::vector<uint8_t> Exchanged; // command ids of the answered exchanges
    int Unanswered = 0;

  private:
    static bool command(uint8_t command, const uint8_t *request, int requestLength, int replyLength,
                        int copyFlag, uint8_t *replyData);
    static bool sendData(const uint8_t *bytes, int length);

    probe::Probe probe_;
    LinkEntryPoints entry_{};
};
