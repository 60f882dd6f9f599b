/*
 * Builds the code and operand packets for the USB bridge. Index 0 holds the sequence kind, leaving
 * 63 entries including End; an Add past that is dropped and makes Finish return false.
 */
#include "usb_list.h"

void UsbList::Add(uint8_t code, uint8_t operand) {
    if (next_ >= command_.size()) {
        overflowed_ = true;
        return;
    }
    command_[next_] = code;
    operands_[next_] = operand;
    ++next_;
}

bool UsbList::Finish() {
    Add(UsbCode::End);
    return !overflowed_;
}

// With data {0xA0, 0x10}, writeCount 2 and readFlag 1, the write list sends 0xA0 and 0x10, stops,
// starts again and sends 0xA1. A read list fits up to readCount 60.
UsbTransactionLists UsbList_Transaction(uint8_t readFlag, const uint8_t *data, uint8_t writeCount,
                                        uint8_t readCount) {
    UsbTransactionLists lists;
    lists.Write.Add(UsbCode::Start);
    for (uint8_t i = 0; i < writeCount; ++i) {
        lists.Write.Add(UsbCode::Send, data[i]);
    }
    lists.Write.Add(UsbCode::Stop);
    if (readFlag != 1) {
        lists.Fits = lists.Write.Finish();
        return lists;
    }
    lists.Write.Add(UsbCode::Start);
    lists.Write.Add(UsbCode::Send, static_cast<uint8_t>(data[0] + 1));
    // Every byte but the last is acknowledged; a count of 0 still reads one byte.
    for (int i = 1; i < readCount; ++i) {
        lists.Read.Add(UsbCode::ReadAndAck);
    }
    lists.Read.Add(UsbCode::Read);
    lists.Read.Add(UsbCode::Nack);
    lists.Read.Add(UsbCode::Stop);
    const bool writeFits = lists.Write.Finish();
    lists.Fits = lists.Read.Finish() && writeFits;
    return lists;
}
