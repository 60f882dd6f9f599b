// Stands between the driver and the link and records every exchange: its command, its
// lengths, whether it was answered, and, where the link is linked in, the marks it noted,
// so that a benchmark can tell where a step's, a go's or a download's time goes.
#pragma once

#include "driver/ice/link_binding.h"

#include <cstdint>
#include <vector>

struct ExchangeRecord {
    uint8_t Command = 0;
    int RequestLength = 0;
    int ReplyLength = 0;
    bool Answered = false;
    int64_t StartNs = 0; // the driver's call, steady clock
    int64_t EndNs = 0;   // its return
    // Since StartNs, from the link's marks; -1 when unknown or not reached.
    int64_t WrittenNs = -1;  // the request in the port's hands
    int64_t LastByteNs = -1; // the latest reply byte read
};

// Reads the link's marks of the latest exchange into a record; null where the link is a
// library whose marks cannot be read.
using MarksReader = void (*)(ExchangeRecord &record);

// Puts the recorder in the driver's place of `link`, which it calls.
void Recorder_Install(const LinkEntryPoints &link, MarksReader marks);
void Recorder_Clear();
const std::vector<ExchangeRecord> &Recorder_Records();
int64_t Recorder_NowNs();
