/*
 * Converts GUIDs to and from the braced 38-character text form of 8-4-4-4-12 hex digits. GuidText
 * writes uppercase hex digits. ParseGuid accepts either case, checks the whole layout first, then
 * reads the 32 digits in order. StringFromGUID2 copies GuidText's result into a caller's buffer.
 */
#include "platform/guid.h"

#include <algorithm>

namespace platform {
namespace {

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Emits nibbles from the most significant down, zero padded to exactly the given count: 0x2A with
// 4 digits gives 002A.
void PutHex(std::u16string& out, unsigned long long value, int digits) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

} // namespace

std::u16string GuidText(const GUID& g) {
    std::u16string out = u"{";
    PutHex(out, g.Data1, 8);
    out += u'-';
    PutHex(out, g.Data2, 4);
    out += u'-';
    PutHex(out, g.Data3, 4);
    out += u'-';
    // Data4's first two bytes form the fourth group and its last six the fifth, hence the dash
    // before index 2.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            out += u'-';
        PutHex(out, g.Data4[i], 2);
    }
    return out + u"}";
}

bool ParseGuid(std::u16string_view text, GUID& guid) {
    // Fields are written only after every check passes, so on failure guid is left untouched.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    std::u16string digits;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // Positions 9, 14, 19 and 24 must be dashes; the 32 digits collected here give Data1 from
        // 0-7, Data2 8-11, Data3 12-15, and Data4 as pairs from 16.
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash != (text[i] == u'-'))
            return false;
        if (!dash) {
            if (HexValue(text[i]) < 0)
                return false;
            digits += text[i];
        }
    }
    auto take = [&](std::size_t at, int count) {
        unsigned long long v = 0;
        for (int k = 0; k < count; ++k)
            v = v << 4 | static_cast<unsigned>(HexValue(digits[at + k]));
        return v;
    };
    guid.Data1 = static_cast<DWORD>(take(0, 8));
    guid.Data2 = static_cast<WORD>(take(8, 4));
    guid.Data3 = static_cast<WORD>(take(12, 4));
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<BYTE>(take(16 + 2 * i, 2));
    return true;
}

} // namespace platform

int StringFromGUID2(REFGUID guid, LPWSTR text, int size) {
    std::u16string s = platform::GuidText(guid);
    // size counts characters including the terminator, so at least 39 is needed, and the result
    // counts it too.
    if (!text || size < static_cast<int>(s.size() + 1))
        return 0;
    std::copy(s.begin(), s.end(), text);
    text[s.size()] = 0;
    return static_cast<int>(s.size() + 1);
}
