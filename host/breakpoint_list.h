// The host's breakpoint records, in the linked list the driver reads through the pointer
// handed over at binding. qbhost owns the records; the driver changes their enabled bit and
// count.
#pragma once

#include "driver/breakpoints.h"

#include <cstdint>
#include <list>
#include <string>

class BreakpointList {
  public:
    BreakpointList() = default;
    BreakpointList(const BreakpointList &) = delete;
    BreakpointList &operator=(const BreakpointList &) = delete;

    // The variable that holds the first record.
    HostBreakpoint **First() { return &first_; }
    // Links an enabled execution breakpoint at the end of the list.
    HostBreakpoint *Add(uint32_t address, uint32_t count, const std::string &command);
    // The record at the code address, or null.
    HostBreakpoint *Find(uint32_t address);
    // The record numbered so, or null; numbers count from 1 in the order of setting.
    HostBreakpoint *FindNumber(int number);
    int NumberOf(const HostBreakpoint &record) const;
    void Remove(HostBreakpoint *record);
    // In list order.
    template <typename Visit> void ForEach(Visit visit) const {
        for (const HostBreakpoint *record = first_; record; record = record->Next)
            visit(*record);
    }

  private:
    struct Entry {
        HostBreakpoint Record{};
        std::string Command;
        int Number = 0;
    };
    void relink();

    HostBreakpoint *first_ = nullptr;
    std::list<Entry> entries_; // stable addresses, in list order
    int lastNumber_ = 0;
};
