/*
 * Keeps breakpoint records in a std::list and threads their Next pointers into the chain that
 * starts at first_. Add and Remove change the list, then call relink, which rebuilds the whole
 * chain.
 */
#include "host/breakpoint_list.h"

HostBreakpoint *BreakpointList::Add(uint32_t address, uint32_t count, const std::string &command) {
    Entry &entry = entries_.emplace_back();
    entry.Command = command;
    // A removed record's number is not given out again.
    entry.Number = ++lastNumber_;
    entry.Record.Flags = Bp_KindExec | Bp_Enabled;
    entry.Record.Address = address;
    entry.Record.Count = count;
    // Points into the entry's own copy, which lives as long as the record.
    entry.Record.Command = entry.Command.empty() ? nullptr : entry.Command.c_str();
    relink();
    return &entry.Record;
}

HostBreakpoint *BreakpointList::Find(uint32_t address) {
    for (Entry &entry : entries_)
        if (entry.Record.Address == address)
            return &entry.Record;
    return nullptr;
}

HostBreakpoint *BreakpointList::FindNumber(int number) {
    for (Entry &entry : entries_)
        if (entry.Number == number)
            return &entry.Record;
    return nullptr;
}

int BreakpointList::NumberOf(const HostBreakpoint &record) const {
    for (const Entry &entry : entries_)
        if (&entry.Record == &record)
            return entry.Number;
    // No record has number 0, since Add counts from 1.
    return 0;
}

void BreakpointList::Remove(HostBreakpoint *record) {
    entries_.remove_if([record](const Entry &entry) { return &entry.Record == record; });
    relink();
}

void BreakpointList::relink() {
    // The pointer to fill next; with no entries first_ itself becomes null.
    HostBreakpoint **link = &first_;
    for (Entry &entry : entries_) {
        *link = &entry.Record;
        link = &entry.Record.Next;
    }
    *link = nullptr;
}
