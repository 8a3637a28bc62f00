/*
 * Loads language-library strings through the SystemCalls table, in two ways. Display text falls
 * back to a visible missing-id marker; stored text falls back to the English library, loaded as a
 * data file, and then to empty.
 */
#include "model/res_string.h"

#include <vector>

#include "model/language.h"
#include "model/os_helpers.h"
#include "model/system_calls.h"
#include "platform/format.h"

int LoadResString(HINSTANCE library, UINT id, WCHAR* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // The buffer is emptied first, so every later return leaves a terminated string.
    buffer[0] = 0;
    if (library != nullptr) {
        int n = SystemCalls().loadString(library, id, buffer, capacity);
        if (n > 0) {
            // A count at or past the capacity is clamped and the last slot terminated.
            if (n >= capacity) {
                n = capacity - 1;
                buffer[n] = 0;
            }
            return n;
        }
    }
    std::u16string missing = platform::Format(u"id:%d missing!", id);
    // A marker that does not fit is dropped rather than truncated. For example, with capacity 8,
    // "id:1234 missing!" has 16 characters, so 0 is returned with an empty buffer.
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
    // Uses the returned length, not a terminator search, to size the text.
    return std::u16string(buffer.data(), static_cast<std::size_t>(n));
}

namespace {

// Like LoadResString but with no marker. A negative count becomes 0, and one at or past the
// capacity becomes capacity - 1.
std::u16string LoadFound(HINSTANCE library, UINT id, int capacity) {
    std::vector<WCHAR> buffer(static_cast<std::size_t>(capacity), 0);
    int n = library != nullptr ? SystemCalls().loadString(library, id, buffer.data(), capacity) : 0;
    n = n < 0 ? 0 : (n >= capacity ? capacity - 1 : n);
    return std::u16string(buffer.data(), static_cast<std::size_t>(n));
}

} // namespace

std::u16string LoadStoredResText(HINSTANCE library, UINT id, int capacity) {
    if (capacity <= 0) {
        return {};
    }
    std::u16string text = LoadFound(library, id, capacity);
    if (!text.empty()) {
        return text;
    }
    const ModelSystemCalls calls = SystemCalls();
    const std::u16string english = PluginFolder() + std::u16string(kFallbackLanguageDll);
    // Loaded as a data file only to read its strings, and freed as soon as the one string has been
    // fetched.
    HMODULE fallback = calls.loadLibraryEx(english.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (fallback != nullptr) {
        text = LoadFound(fallback, id, capacity);
        calls.freeLibrary(fallback);
    }
    return text;
}
