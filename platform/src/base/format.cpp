/*
 * Implements a printf-style formatter over a span of FormatArg values, for both narrow and UTF-16
 * format strings. FormatImpl scans the format, parses each % directive into a Directive, then
 * passes it with the next argument to Convert, which chooses the integer, pointer, float,
 * character or string path; the numeric paths build ASCII text that is widened to the output's
 * character type. Arguments are used in order, one per recognised conversion, and a missing or
 * mismatched argument appears inline as "<missing %d>" or "<bad %d>" rather than failing the call.
 * CopyTruncated then copies a result into a caller's fixed buffer with a terminator.
 */
#include "platform/format.h"

#include <algorithm>
#include <charconv>

#include "platform/codepages.h"

namespace platform {
namespace {

// Widths and precisions beyond this are taken as this; no text of ours needs more.
constexpr int kMaxField = 4096;

// One parsed directive: the five flags, a width of 0 when none is written, a precision of -1 when
// no '.' appears (so "%.d" gives precision 0), and the conversion letter.
struct Directive {
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    int width = 0;
    int precision = -1;
    char conversion = 0;
};

using Kind = FormatArg::Kind;

// Char counts as an integer, so both %d and %c accept it.
bool IsInteger(Kind k) { return k == Kind::Signed || k == Kind::Unsigned || k == Kind::Char; }

// Worked example: a Signed argument of size 2 holding -1 becomes 0xFFFF, so %x prints ffff rather
// than sixteen f's.
std::uint64_t AsUnsigned(const FormatArg& a) {
    if (a.kind != Kind::Signed)
        return a.u;
    // A negative value shows as its two's complement in the argument's own width, as C does.
    std::uint64_t v = static_cast<std::uint64_t>(a.i);
    return a.size >= 8 ? v : v & ((std::uint64_t{1} << (a.size * 8)) - 1);
}

// Reinterprets an Unsigned argument as signed in its own width: size 1 with u = 0xFF has the sign
// bit 0x80 set, so 255 - 256 = -1 and %d prints -1. Eight-byte values are cast directly.
std::int64_t AsSigned(const FormatArg& a) {
    if (a.kind != Kind::Unsigned)
        return a.i;
    if (a.size >= 8)
        return static_cast<std::int64_t>(a.u);
    std::uint64_t sign = std::uint64_t{1} << (a.size * 8 - 1);
    return a.u & sign ? static_cast<std::int64_t>(a.u) - static_cast<std::int64_t>(sign << 1)
                      : static_cast<std::int64_t>(a.u);
}

// to_chars writes lowercase letters; the upper-case pass shifts only a-f by 32, which covers every
// digit of bases up to 16. The bases used here (8, 10, 16) need at most 22 digits for a 64-bit
// value, well inside 32.
std::string Digits(std::uint64_t value, int base, bool upper) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value, base);
    std::string s(buf, r.ptr);
    if (upper)
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 32 : c; });
    return s;
}

// Joins sign/prefix, zero padding and digits, then pads to the width.
std::string Pad(const Directive& directive, std::string prefix, std::string body, bool zeroAllowed) {
    std::size_t length = prefix.size() + body.size();
    std::size_t width = static_cast<std::size_t>(directive.width);
    if (length >= width)
        return prefix + body;
    std::size_t fill = width - length;
    if (directive.left)
        return prefix + body + std::string(fill, ' ');
    // Zero fill goes between the prefix and the digits, so %+05d of 42 gives +0042. A '-' flag is
    // tested first and so wins over '0'.
    if (directive.zero && zeroAllowed)
        return prefix + std::string(fill, '0') + body;
    return std::string(fill, ' ') + prefix + body;
}

std::string FormatInteger(const Directive& directive, const FormatArg& a) {
    std::string prefix;
    std::uint64_t magnitude;
    int base = 10;
    char c = directive.conversion;
    if (c == 'd' || c == 'i') {
        std::int64_t v = AsSigned(a);
        // Negating through 0 minus the unsigned value keeps INT64_MIN from overflowing.
        magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        // Sign order: a minus always shows, otherwise '+' beats the space flag.
        prefix = v < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
    } else {
        magnitude = AsUnsigned(a);
        base = c == 'u' ? 10 : c == 'o' ? 8 : 16;
        // The 0x prefix needs a nonzero value, so %#x of 0 prints just 0.
        if (directive.alternate && magnitude != 0 && base == 16)
            prefix = c == 'X' ? "0X" : "0x";
        if (directive.alternate && base == 8)
            prefix = "0";
    }
    // Precision 0 with value 0 prints no digits, so %.0d of 0 yields only padding.
    std::string digits = directive.precision == 0 && magnitude == 0 ? "" : Digits(magnitude, base, c == 'X');
    // Precision is a minimum digit count: %.3x of 10 gives 00a.
    if (directive.precision > 0 && digits.size() < static_cast<std::size_t>(directive.precision))
        digits.insert(0, directive.precision - digits.size(), '0');
    // Any written precision turns off zero padding, so %05.3d of 7 gives two spaces then 007.
    return Pad(directive, prefix, digits, directive.precision < 0);
}

std::string FormatFloat(const Directive& directive, double value) {
    // 330 characters fit the 309 integer digits of the largest finite double plus sign and point,
    // and kMaxField more fit the largest precision ReadNumber can return.
    std::string buf(330 + kMaxField, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                           directive.precision < 0 ? 6 : directive.precision);
    std::string body(buf.data(), r.ptr);
    std::string prefix = directive.plus ? "+" : directive.space ? " " : "";
    // to_chars writes its own minus; moving it into the prefix puts zero fill after the sign:
    // %08.2f of -1.5 gives -0001.50.
    if (!body.empty() && body[0] == '-') {
        prefix = "-";
        body.erase(0, 1);
    }
    return Pad(directive, prefix, body, true);
}

// With %x or %X a pointer is printed as an unsigned integer of pointer size. With %p it is always
// uppercase hex, zero padded to two digits per byte (16 on 8-byte pointers), ignoring precision
// and the # and 0 flags.
std::string FormatPointer(const Directive& directive, const void* p) {
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    if (directive.conversion != 'p') {
        FormatArg address;
        address.kind = Kind::Unsigned;
        address.size = sizeof(void*);
        address.u = value;
        return FormatInteger(directive, address);
    }
    std::string digits = Digits(value, 16, true);
    digits.insert(0, 2 * sizeof(void*) - std::min(digits.size(), 2 * sizeof(void*)), '0');
    return Pad(directive, "", digits, false);
}

// Copies each byte into one C, so it is given only ASCII: numeric text and the fixed markers.
template <class C> std::basic_string<C> Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

template <class C> std::basic_string<C> TextOf(const FormatArg& a);
// A string of the other width goes through the ANSI code page helpers, so one argument works in
// both narrow and wide formats.
template <> std::u16string TextOf<char16_t>(const FormatArg& a) {
    return a.kind == Kind::Wide ? std::u16string(a.wide) : AnsiToWide(a.narrow);
}
template <> std::string TextOf<char>(const FormatArg& a) {
    return a.kind == Kind::Narrow ? std::string(a.narrow) : WideToAnsi(a.wide);
}

template <class C> std::basic_string<C> CharOf(std::uint64_t code);
template <> std::u16string CharOf<char16_t>(std::uint64_t code) { return std::u16string(1, static_cast<char16_t>(code)); }
// Codes below 0x100 are stored as one byte unchanged; larger codes go through WideToAnsi as a
// single UTF-16 unit.
template <> std::string CharOf<char>(std::uint64_t code) {
    if (code < 0x100)
        return std::string(1, static_cast<char>(code));
    return WideToAnsi(std::u16string(1, static_cast<char16_t>(code)));
}

// Precision cuts the text to that many code units before width padding: %-6.2s of "abcdef" gives
// "ab" and four spaces.
template <class C> std::basic_string<C> PadText(const Directive& directive, std::basic_string<C> text) {
    if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
        text.resize(directive.precision);
    std::size_t width = static_cast<std::size_t>(directive.width);
    if (text.size() < width)
        text.insert(directive.left ? text.size() : 0, width - text.size(), C(' '));
    return text;
}

// Appends the conversion of one argument; false when its kind does not fit the specifier.
template <class C> bool Convert(const Directive& directive, const FormatArg& a, std::basic_string<C>& out) {
    switch (directive.conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        if (IsInteger(a.kind)) {
            out += Widen<C>(FormatInteger(directive, a));
            return true;
        }
        if (a.kind == Kind::Pointer && (directive.conversion == 'x' || directive.conversion == 'X')) {
            out += Widen<C>(FormatPointer(directive, a.pointer));
            return true;
        }
        return false;
    case 'p':
        if (a.kind != Kind::Pointer)
            return false;
        out += Widen<C>(FormatPointer(directive, a.pointer));
        return true;
    case 'f': case 'F':
        if (a.kind != Kind::Float)
            return false;
        out += Widen<C>(FormatFloat(directive, a.f));
        return true;
    case 'c': case 'C':
        if (!IsInteger(a.kind))
            return false;
        // A fresh Directive keeps only left and width, so %c ignores precision and the 0, + and
        // space flags.
        out += PadText<C>(Directive{directive.left, false, false, false, false, directive.width, -1, 'c'}, CharOf<C>(AsUnsigned(a)));
        return true;
    case 's': case 'S':
        if (a.kind != Kind::Narrow && a.kind != Kind::Wide)
            return false;
        // An argument marked nullText prints (null) instead of its text.
        out += PadText<C>(directive, a.nullText ? Widen<C>("(null)") : TextOf<C>(a));
        return true;
    default:
        return false;
    }
}

// The clamp runs at every digit, so a long run such as 99999999999 stays at 4096 and the int never
// overflows.
int ReadNumber(auto& p, auto end) {
    int value = 0;
    while (p != end && *p >= '0' && *p <= '9') {
        value = std::min(kMaxField, value * 10 + (*p - '0'));
        ++p;
    }
    return value;
}

template <class C> std::basic_string<C> FormatImpl(std::basic_string_view<C> format, std::span<const FormatArg> args) {
    std::basic_string<C> out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t next = 0;
    auto p = format.begin();
    const auto end = format.end();
    while (p != end) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // start marks the '%' so an unknown or cut-off directive can be copied back exactly as
        // written.
        auto start = p++;
        Directive directive;
        for (; p != end; ++p) {
            if (*p == '-') directive.left = true;
            else if (*p == '+') directive.plus = true;
            else if (*p == ' ') directive.space = true;
            else if (*p == '0') directive.zero = true;
            else if (*p == '#') directive.alternate = true;
            else break;
        }
        directive.width = ReadNumber(p, end);
        if (p != end && *p == '.') {
            ++p;
            directive.precision = ReadNumber(p, end);
        }
        // Length modifiers say nothing here: each argument carries its own size.
        while (p != end && (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'w' || *p == 'z' || *p == 'j' || *p == 't'))
            ++p;
        if (p != end && *p == 'I') {
            auto q = p + 1;
            if (end - q >= 2 && ((q[0] == '6' && q[1] == '4') || (q[0] == '3' && q[1] == '2')))
                p = q + 2;
        }
        if (p == end) {
            out.append(start, end);
            break;
        }
        C conv = *p++;
        // %% uses no argument even with flags or width between, so "%5%" prints one %.
        if (conv == '%') {
            out += C('%');
            continue;
        }
        static constexpr std::string_view kConversions = "diuoxXpfFcCsS";
        // The 0x7F test keeps a wide unit from narrowing onto an ASCII letter in the list.
        if (conv > 0x7F || kConversions.find(static_cast<char>(conv)) == std::string_view::npos) {
            out.append(start, p); // not ours: shown as written, takes no argument
            continue;
        }
        directive.conversion = static_cast<char>(conv);
        std::basic_string<C> written(start, p);
        // next does not advance here, so every later directive also reports missing.
        if (next >= args.size()) {
            out += Widen<C>("<missing ") + written + C('>');
            continue;
        }
        // A mismatched argument is still consumed, so later directives stay paired with their own
        // arguments.
        if (!Convert<C>(directive, args[next++], out))
            out += Widen<C>("<bad ") + written + C('>');
    }
    return out;
}

// Returns the units copied, not counting the terminator; a null buffer or zero capacity writes
// nothing and returns 0. Example: five units into capacity 4 copies three and the terminator.
template <class C> int CopyTruncatedImpl(std::basic_string_view<C> text, C* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0)
        return 0;
    std::size_t n = std::min(text.size(), capacity - 1);
    // Never leave half of a surrogate pair at the cut.
    if constexpr (std::is_same_v<C, char16_t>) {
        // Example: with capacity 4 and a high surrogate as the third unit of longer text, only two
        // units are kept.
        if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00)
            --n;
    }
    std::copy_n(text.data(), n, buffer);
    buffer[n] = C(0);
    return static_cast<int>(std::min<std::size_t>(n, INT32_MAX));
}

} // namespace

std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args) {
    return FormatImpl<char16_t>(format, args);
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    return FormatImpl<char>(format, args);
}

int CopyTruncated(std::u16string_view text, WCHAR* buffer, std::size_t capacity) {
    return CopyTruncatedImpl<char16_t>(text, buffer, capacity);
}

int CopyTruncated(std::string_view text, char* buffer, std::size_t capacity) {
    return CopyTruncatedImpl<char>(text, buffer, capacity);
}

} // namespace platform
