#include "devmode/devmode_intake.h"

#include <algorithm>

using namespace devmode;

DevmodeIntake TakeDevmode(ConstBytes caller) {
    DevmodeIntake in;
    if (caller.size() < pub::kHeaderSize) {
        // Not even the size fields are there: nothing of it is trusted.
        return in;
    }
    std::size_t declared = static_cast<std::uint16_t>(Get(caller, pub::dmSize)) +
                           static_cast<std::size_t>(static_cast<std::uint16_t>(Get(caller, pub::dmDriverExtra)));
    std::size_t take = std::min({declared, caller.size(), kDevmodeSize});
    in.dm = PrinterDevmode::FromBytes(caller.first(take));
    in.fullSize = take == kDevmodeSize;
    return in;
}
