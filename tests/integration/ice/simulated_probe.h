// A qbsim process serving the probe on a pseudo-terminal, for the life of the object.
#pragma once

#include <string>
#include <vector>

class SimulatedProbe {
  public:
    explicit SimulatedProbe(const std::vector<std::string> &options);
    ~SimulatedProbe();
    SimulatedProbe(const SimulatedProbe &) = delete;
    SimulatedProbe &operator=(const SimulatedProbe &) = delete;

    // The pseudo-terminal's path; empty when qbsim did not start.
    const std::string &Device() const { return device_; }

  private:
    int pid_ = -1;
    int output_ = -1;
    std::string device_;
};
