#pragma once

#include "platform/Platform.h"

namespace brixol {

// The services of a Linux desktop with an X11 session. Needs a running QApplication.
Platform makeLinuxPlatform();

// $XDG_CONFIG_HOME/brixol, where the preference domains live.
QString configFolder();

} // namespace brixol
