// Writes every field of an inquiry's reply to the log, with a complaint about each that is odd.
// Nothing depends on the complaints.
#pragma once

#include "scan/protocol/inquiry.h"

namespace KelvaneFramework::QTRXSDK::Inner {

void CheckAndDumpInquiryResponse(const QTRXInquiryReply& reply);
void CheckAndDumpExtendedInquiryResponse(const QTRXExtendedInquiryReply& reply);

}  // namespace KelvaneFramework::QTRXSDK::Inner
