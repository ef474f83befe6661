#pragma once

#include "scan/capabilities.h"
#include "scan/protocol/inquiry.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Turns the replies to the two inquiries into a record. `features` is the INQUIRY's field of
// additional features, as far as it is to be believed.
QTRXCapabilities capabilitiesOf(const QTRXInquiryReply& inquiry,
                                const QTRXExtendedInquiryReply& extended, uint8_t features);

}  // namespace KelvaneFramework::QTRXSDK::Inner
