// The plug-in speaks the scan kit's vocabulary throughout, so it takes those names for its own.
#pragma once

#include "scan/session.h"

namespace plugin {

using namespace KelvaneFramework::QTRXSDK;

}  // namespace plugin
