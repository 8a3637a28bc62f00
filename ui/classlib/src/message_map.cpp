/*
 * Looks up handlers in chained message maps, derived map first, so a derived class's entry hides a
 * base entry for the same message, code and id.
 */
#include "classlib/message_map.h"

namespace classlib {

namespace {

bool CarriesIdAndCode(UINT message) {
    return message == WM_COMMAND || message == WM_NOTIFY || message == kReflectBase + WM_COMMAND;
}

} // namespace

const MessageMapEntry* FindEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->base) {
        for (const MessageMapEntry& e : map->entries) {
            if (e.message != message)
                continue;
            // Other messages match on the message alone. For commands and notifications, the code
            // must match and the id must lie in the entry's inclusive range, so one range from
            // IDC_PAPER to IDC_SOURCE matches both boxes.
            if (!CarriesIdAndCode(message) || (e.code == code && id >= e.firstId && id <= e.lastId))
                return &e;
        }
    }
    return nullptr;
}

} // namespace classlib
