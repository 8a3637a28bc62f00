#include "plugin/resource_message.h"

#include <algorithm>
#include <string>

#include "model/res_string.h"

namespace {

using Kind = platform::FormatArg::Kind;

constexpr int kResourceTextChars = 256;

bool IsInteger(const platform::FormatArg& a) {
    return a.kind == Kind::Signed || a.kind == Kind::Unsigned || a.kind == Kind::Char;
}

// The argument as the 32-bit number the directive formats.
std::uint32_t As32(const platform::FormatArg& a) {
    return a.kind == Kind::Signed || a.kind == Kind::Char ? static_cast<std::uint32_t>(a.i)
                                                          : static_cast<std::uint32_t>(a.u);
}

std::u16string Number(char16_t directive, std::uint32_t value) {
    switch (directive) {
    case u'd':
        return platform::Format(u"%ld", static_cast<std::int32_t>(value));
    case u'u':
        return platform::Format(u"%lu", value);
    case u'x':
        return platform::Format(u"%lx", value);
    default:
        return platform::Format(u"%lX", value);
    }
}

// The text a directive inserts; empty for an argument of the wrong kind.
std::u16string Insert(HMODULE library, char16_t directive, const platform::FormatArg* arg) {
    if (arg == nullptr) {
        return {};
    }
    switch (directive) {
    case u'!':
        return IsInteger(*arg) ? LoadResText(library, As32(*arg), kResourceTextChars) : std::u16string();
    case u's':
        if (arg->kind == Kind::Wide) {
            return std::u16string(arg->wide);
        }
        return arg->kind == Kind::Narrow ? platform::Format(u"%s", arg->narrow) : std::u16string();
    case u'c':
        return IsInteger(*arg) ? std::u16string(1, static_cast<char16_t>(As32(*arg))) : std::u16string();
    default:
        return IsInteger(*arg) ? Number(directive, As32(*arg)) : std::u16string();
    }
}

} // namespace

DWORD FormatResourceMessageArgs(HMODULE library, LPWSTR buffer, DWORD capacity, LPDWORD needed,
                                std::u16string_view format, std::span<const platform::FormatArg> args) {
    std::u16string result;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 == format.size()) {
            result += format[i];
            continue;
        }
        char16_t directive = format[++i];
        if (std::u16string_view(u"!scduxX").find(directive) == std::u16string_view::npos) {
            result += directive;
            continue;
        }
        const platform::FormatArg* arg = next < args.size() ? &args[next] : nullptr;
        ++next;
        result += Insert(library, directive, arg);
    }
    if (needed != nullptr) {
        *needed = static_cast<DWORD>(result.size() + 1);
    }
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    std::size_t written = std::min<std::size_t>(result.size(), capacity - 1);
    std::copy_n(result.begin(), written, buffer);
    buffer[written] = 0;
    return static_cast<DWORD>(written);
}
