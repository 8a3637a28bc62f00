#include "model/res_string.h"

#include <vector>

#include "model/system_calls.h"
#include "platform/format.h"

int LoadResString(HINSTANCE library, UINT id, WCHAR* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    buffer[0] = 0;
    if (library != nullptr) {
        int n = SystemCalls().loadString(library, id, buffer, capacity);
        if (n > 0) {
            if (n >= capacity) {
                n = capacity - 1;
                buffer[n] = 0;
            }
            return n;
        }
    }
    std::u16string missing = platform::Format(u"id:%d missing!", id);
    if (missing.size() >= static_cast<std::size_t>(capacity)) {
        buffer[0] = 0;
        return 0;
    }
    return platform::CopyTruncated(missing, buffer, static_cast<std::size_t>(capacity));
}

std::u16string LoadResText(HINSTANCE library, UINT id, int capacity) {
    if (capacity <= 0) {
        return {};
    }
    std::vector<WCHAR> buffer(static_cast<std::size_t>(capacity), 0);
    int n = LoadResString(library, id, buffer.data(), capacity);
    return std::u16string(buffer.data(), static_cast<std::size_t>(n));
}
