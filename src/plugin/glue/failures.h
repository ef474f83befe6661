// The ways in which an operation gives up, each with the error key that it owes the host.
#pragma once

#include "plugin/glue/output.h"
#include "plugin/outcome.h"
#include "plugin/scan_kit.h"

namespace plugin {

const char* StatusToErrorKey(QTRXStatus status);

// Writes the key and answers Failed.
Outcome failWith(const char* key, const char* detail = nullptr, CallSite site = {});

// Done for SUCCESS and Cancelled for CANCEL. Any other status writes its key and is Failed.
Outcome settle(QTRXStatus status, CallSite site = {});

}  // namespace plugin
