/*
 * Gives the recorder the link functions built into this program, together with a reader that
 * copies two of the link's marks into each answered exchange's record.
 */
#include "linked_link.h"

#include "exchange_recorder.h"
#include "serlink/exchange_marks.h"
#include "serlink/exports.h"

namespace {

void readLinkMarks(ExchangeRecord &record) {
    using serlink::ExchangeMark;
    record.WrittenNs = serlink::Marks_SinceStart(ExchangeMark::RequestWritten);
    record.LastByteNs = serlink::Marks_SinceStart(ExchangeMark::LastReplyByte);
}

// Filled by position, so the order must follow the fields of LinkEntryPoints.
const LinkEntryPoints linked{Open_Port,      Close_Port,     Uart_ICE_Command, Uart_ICE_Read,
                             Uart_SendDataA, Uart_Reconnect, EncrypFile};

} // namespace

void Recorder_InstallLinkedLink() { Recorder_Install(linked, readLinkMarks); }
