#include "platform/codepages.h"

#include "base/hz_page.h"
#include "base/single_byte_pages.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>
#include <vector>

#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

constexpr const char* kWideName = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;
constexpr UINT kHzPage = 52936;

UINT ResolveCodePage(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return GetMachineSettings().ansiCodePage;
    if (codePage == CP_OEMCP)
        return GetMachineSettings().oemCodePage;
    return codePage;
}

const char* IconvName(UINT codePage) {
    switch (codePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 437: return "CP437";
    case 850: return "CP850";
    case 857: return "CP857";
    case 862: return "CP862";
    case 866: return "CP866";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28605: return "ISO-8859-15";
    case 50220: return "ISO-2022-JP";
    case 50225: return "ISO-2022-KR";
    case 51932: return "EUC-JP";
    case 54936: return "GB18030";
    case 65000: return "UTF-7";
    case CP_UTF8: return "UTF-8";
    default: return nullptr;
    }
}

// The five holes of 1252 pass through as the C1 controls of the same value,
// as Windows maps them, so every byte survives a round trip.
bool Is1252Hole(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// Opening a converter loads its module and closing it unloads it again,
// which costs more than converting a name: each thread keeps the converters
// it has opened until it ends.
class OpenConverters {
public:
    ~OpenConverters() {
        for (const Open& open : opened_)
            iconv_close(open.cd);
    }
    // A converter in its initial state, or (iconv_t)-1 when iconv has none.
    iconv_t Get(const char* to, const char* from) {
        for (const Open& open : opened_) {
            if (open.to == to && open.from == from) {
                iconv(open.cd, nullptr, nullptr, nullptr, nullptr);
                return open.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1))
            opened_.push_back({to, from, cd});
        return cd;
    }

private:
    struct Open {
        std::string to, from;
        iconv_t cd;
    };
    std::vector<Open> opened_;
};

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(Opened().Get(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; stops at a fault. Returns errno of the stop, or 0 when all is done.
    int Run(const char*& in, size_t& inLeft, std::string& out) {
        while (inLeft > 0) {
            char buffer[1024];
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            int err = rc == static_cast<size_t>(-1) ? errno : 0;
            in = inPtr;
            out.append(buffer, outPtr);
            if (err != 0 && err != E2BIG)
                return err;
        }
        return 0;
    }

    // What a stateful converter still holds: glibc's 1255 and 1258 keep the
    // last character back, waiting for a combining mark; the ISO-2022 pages
    // and UTF-7 end their shifted stretch.
    void Flush(std::string& out) {
        char buffer[64];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, outPtr);
    }

private:
    static OpenConverters& Opened() {
        thread_local OpenConverters opened;
        return opened;
    }
    iconv_t cd_;
};

enum class Outcome { Ok, Invalid, Unsupported };

// Pages that write every character with ASCII bytes (escape sequences,
// shifts, base64): their ASCII bytes are not ASCII text.
bool IsSevenBitPage(UINT codePage) {
    return codePage == 50220 || codePage == 50225 || codePage == kHzPage || codePage == CP_UTF7;
}

// Every other code page keeps the ASCII range as it is: plain ASCII text
// needs no converter.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// A page of one byte a character from its table: every byte stands for a character.
void DecodeByTable(const UpperHalf& table, std::string_view text, std::u16string& result) {
    result.clear();
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += byte < 0x80 ? char16_t(byte) : table[byte - 0x80];
    }
}

Outcome EncodeByTable(const UpperHalf& table, std::u16string_view text, std::string& result,
                      std::string_view defaultChar, bool& usedDefault, bool strict) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            result += static_cast<char>(unit);
            continue;
        }
        const auto found = std::find(table.begin(), table.end(), unit);
        if (found != table.end()) {
            result += static_cast<char>(0x80 + (found - table.begin()));
            continue;
        }
        if (strict)
            return Outcome::Invalid;
        result += defaultChar;
        usedDefault = true;
        // A surrogate pair is one character.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
    }
    return Outcome::Ok;
}

Outcome Decode(UINT codePage, std::string_view text, std::u16string& result, bool strict) {
    if (codePage == kHzPage)
        return Decode(936, EightBitOfHz(text), result, strict);
    if (const UpperHalf* table = SingleByteTable(codePage)) {
        DecodeByTable(*table, text, result);
        return Outcome::Ok;
    }
    const char* name = IconvName(codePage);
    if (!name)
        return Outcome::Unsupported;
    if (!IsSevenBitPage(codePage) && IsAscii(text)) {
        result.assign(text.begin(), text.end());
        return Outcome::Ok;
    }
    Converter conv(kWideName, name);
    if (!conv.ok())
        return Outcome::Unsupported;
    std::string bytes;
    const char* in = text.data();
    size_t left = text.size();
    while (true) {
        int err = conv.Run(in, left, bytes);
        if (err == 0) {
            conv.Flush(bytes);
            break;
        }
        if (strict)
            return Outcome::Invalid;
        unsigned char bad = static_cast<unsigned char>(*in);
        char16_t unit = codePage == 1252 && Is1252Hole(bad) ? char16_t(bad) : kReplacement;
        bytes.append(reinterpret_cast<const char*>(&unit), sizeof unit);
        // An incomplete sequence at the end is one fault; otherwise skip the offending byte.
        size_t skip = err == EINVAL ? left : 1;
        in += skip;
        left -= skip;
    }
    result.resize(bytes.size() / 2);
    std::memcpy(result.data(), bytes.data(), result.size() * 2);
    return Outcome::Ok;
}

Outcome Encode(UINT codePage, std::u16string_view text, std::string& result, std::string_view defaultChar,
               bool& usedDefault, bool strict) {
    if (const UpperHalf* table = SingleByteTable(codePage))
        return EncodeByTable(*table, text, result, defaultChar, usedDefault, strict);
    const char* name = IconvName(codePage);
    if (!name)
        return Outcome::Unsupported;
    if (!IsSevenBitPage(codePage) && IsAscii(text)) {
        result.append(text.begin(), text.end());
        return Outcome::Ok;
    }
    Converter conv(name, kWideName);
    if (!conv.ok())
        return Outcome::Unsupported;
    const char* in = reinterpret_cast<const char*>(text.data());
    size_t left = text.size() * 2;
    while (true) {
        int err = conv.Run(in, left, result);
        if (err == 0) {
            conv.Flush(result); // a shifting page returns to ASCII at the end
            break;
        }
        if (strict)
            return Outcome::Invalid;
        char16_t unit;
        std::memcpy(&unit, in, 2);
        size_t units = 1;
        if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
            char16_t next;
            std::memcpy(&next, in + 2, 2);
            if (next >= 0xDC00 && next < 0xE000)
                units = 2;
        }
        if (codePage == CP_UTF8)
            result += "\xEF\xBF\xBD"; // lone surrogate
        else if (codePage == 1252 && Is1252Hole(unit))
            result += static_cast<char>(unit);
        else {
            result += defaultChar;
            usedDefault = true;
        }
        // iconv reports a lone surrogate at the very end as incomplete input.
        size_t skip = std::min(left, units * 2);
        in += skip;
        left -= skip;
    }
    return Outcome::Ok;
}

} // namespace

std::u16string AnsiToWide(std::string_view text) {
    std::u16string out;
    Decode(ResolveCodePage(CP_ACP), text, out, false);
    return out;
}

std::string WideToAnsi(std::u16string_view text) {
    std::string out;
    bool usedDefault = false;
    Encode(ResolveCodePage(CP_ACP), text, out, "?", usedDefault, false);
    return out;
}

} // namespace platform

namespace {

// Windows' size protocol: no output buffer asks for the size; a buffer too
// small fails without a partial result.
int DeliverConverted(const void* data, size_t count, size_t unitSize, void* out, int outCount) {
    if (count > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (outCount == 0)
        return static_cast<int>(count);
    if (count > static_cast<size_t>(outCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, data, count * unitSize);
    return static_cast<int>(count);
}

int FailConversion(DWORD error) {
    SetLastError(error);
    return 0;
}

// The converters of the ISO-2022 pages and UTF-7 take no flags: Windows
// refuses any, MB_ERR_INVALID_CHARS included.
bool TakesNoFlags(UINT codePage) { return codePage == 50220 || codePage == 50225 || codePage == CP_UTF7; }

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int outChars) {
    using namespace platform;
    if (!text || bytes == 0 || bytes < -1 || outChars < 0 || (outChars > 0 && !out))
        return FailConversion(ERROR_INVALID_PARAMETER);
    UINT cp = ResolveCodePage(codePage);
    if ((cp == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS) != 0) || (TakesNoFlags(cp) && flags != 0))
        return FailConversion(ERROR_INVALID_FLAGS);
    // -1: the text runs to its terminator, which is converted and counted too.
    size_t length = bytes == -1 ? std::strlen(text) + 1 : static_cast<size_t>(bytes);
    std::u16string wide;
    switch (Decode(cp, std::string_view(text, length), wide, (flags & MB_ERR_INVALID_CHARS) != 0)) {
    case Outcome::Unsupported: return FailConversion(ERROR_INVALID_PARAMETER);
    case Outcome::Invalid: return FailConversion(ERROR_NO_UNICODE_TRANSLATION);
    case Outcome::Ok: break;
    }
    return DeliverConverted(wide.data(), wide.size(), sizeof(WCHAR), out, outChars);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int chars, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    using namespace platform;
    if (!text || chars == 0 || chars < -1 || outBytes < 0 || (outBytes > 0 && !out))
        return FailConversion(ERROR_INVALID_PARAMETER);
    UINT cp = ResolveCodePage(codePage);
    if (TakesNoFlags(cp) && flags != 0)
        return FailConversion(ERROR_INVALID_FLAGS);
    if (cp == CP_UTF7 && (defaultChar || usedDefault))
        return FailConversion(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8) {
        // UTF-8 maps every character, so Windows refuses a default character for it.
        if (defaultChar || usedDefault)
            return FailConversion(ERROR_INVALID_PARAMETER);
        if ((flags & ~WC_ERR_INVALID_CHARS) != 0)
            return FailConversion(ERROR_INVALID_FLAGS);
    }
    std::string fallback = "?";
    if (defaultChar && defaultChar[0]) {
        // One character of the code page: a lead byte of 936 brings its trail byte.
        bool doubleByte = (cp == 932 || cp == 936 || cp == 949 || cp == 950) &&
                          static_cast<unsigned char>(defaultChar[0]) >= 0x81 && defaultChar[1];
        fallback.assign(defaultChar, doubleByte ? 2 : 1);
    }
    size_t length = chars == -1 ? WideLength(text) + 1 : static_cast<size_t>(chars);
    std::string narrow;
    bool defaulted = false;
    bool strict = cp == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS) != 0;
    switch (Encode(cp, std::u16string_view(text, length), narrow, fallback, defaulted, strict)) {
    case Outcome::Unsupported: return FailConversion(ERROR_INVALID_PARAMETER);
    case Outcome::Invalid: return FailConversion(ERROR_NO_UNICODE_TRANSLATION);
    case Outcome::Ok: break;
    }
    if (usedDefault)
        *usedDefault = defaulted ? TRUE : FALSE;
    return DeliverConverted(narrow.data(), narrow.size(), 1, out, outBytes);
}
