// Reading the trace switch from the registry; kept apart from the writer so
// that code using only the writer does not need the registry.
#include "driver_trace.h"

#include <vector>

#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/win_errors.h"

namespace {

// "faxtrace" is read into a 520-byte buffer.
constexpr DWORD kValueBytes = 520;

std::optional<std::u16string> ReadFaxTraceValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quenlo", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<BYTE> data(kValueBytes, 0);
    DWORD type = 0;
    DWORD size = kValueBytes;
    LONG rc = RegQueryValueExW(key, u"faxtrace", nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || size > kValueBytes) {
        return std::nullopt;
    }
    // The value may lack its terminator: take the units present, up to a zero.
    platform::ByteReader reader(data.data(), size);
    std::u16string text = reader.u16string(size / 2);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

} // namespace

void DrvTraceSetup() { DrvTraceSetupFromValue(ReadFaxTraceValue()); }
