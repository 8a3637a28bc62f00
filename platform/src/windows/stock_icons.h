// The machine's own icons (IDI_*), drawn in the manner of the classic ones.
#pragma once

#include <memory>

#include "platform/icons.h"

namespace platform {

// The 32 by 32 image of a stock icon; null for an id the machine has none of.
std::shared_ptr<IconImage> StockIcon(WORD id);

} // namespace platform
