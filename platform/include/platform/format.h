// printf-style formatting of 16-bit and 8-bit texts, checked against the
// types of the arguments.
//
// Arguments are passed as typed values; every specifier is matched with the
// kind of its argument when the text is formatted. A specifier whose argument
// has the wrong kind shows "<bad %d>", one without an argument "<missing %d>";
// nothing is ever read beyond the arguments given. Inserted text is never
// scanned for specifiers. Format texts are literals or our own resource
// strings, never text from outside.
//
// Specifiers: %d %i %u %x %X %o %c %s %S %f %p and %%, with the flags - + space
// 0 #, a width, a precision and the length modifiers h hh l ll L w z I32 I64
// (accepted and ignored: the argument's own type decides its size). %s, %S,
// %ls and %hs all take text of either width; 8-bit text meets 16-bit text
// through the ANSI code page. An unknown conversion is copied unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win_types.h"

namespace platform {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Char, Float, Pointer, Narrow, Wide };
    Kind kind = Kind::Signed;
    int size = 0; // bytes of an integer: %x of -1 gives as many f's as the type has
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double f = 0;
    const void* pointer = nullptr;
    std::string_view narrow;
    std::u16string_view wide;
    bool nullText = false;
};

namespace format_detail {

template <class> inline constexpr bool kUnsupported = false;

template <class C> std::basic_string_view<C> BoundedText(const C* text, std::size_t max) {
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return {text, n};
}

template <class T> FormatArg TextArg(const T* text, std::size_t max) {
    FormatArg a;
    a.kind = std::is_same_v<T, char> ? FormatArg::Kind::Narrow : FormatArg::Kind::Wide;
    if (!text) {
        a.nullText = true;
        return a;
    }
    if constexpr (std::is_same_v<T, char>)
        a.narrow = BoundedText(text, max);
    else
        a.wide = BoundedText(text, max);
    return a;
}

} // namespace format_detail

template <class T> FormatArg MakeFormatArg(const T& value) {
    using format_detail::TextArg;
    using V = std::remove_cv_t<T>;
    FormatArg a;
    if constexpr (std::is_array_v<V>) {
        // A character array is read no further than its own size.
        using E = std::remove_cv_t<std::remove_extent_t<V>>;
        static_assert(std::is_same_v<E, char> || std::is_same_v<E, char16_t>, "only character arrays format as text");
        return TextArg<E>(value, std::extent_v<V>);
    } else if constexpr (std::is_same_v<V, char*> || std::is_same_v<V, const char*>) {
        return TextArg<char>(value, static_cast<std::size_t>(-1));
    } else if constexpr (std::is_same_v<V, char16_t*> || std::is_same_v<V, const char16_t*>) {
        return TextArg<char16_t>(value, static_cast<std::size_t>(-1));
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
        a.kind = FormatArg::Kind::Narrow;
        a.narrow = value;
    } else if constexpr (std::is_same_v<V, std::u16string> || std::is_same_v<V, std::u16string_view>) {
        a.kind = FormatArg::Kind::Wide;
        a.wide = value;
    } else if constexpr (std::is_same_v<V, char> || std::is_same_v<V, char16_t>) {
        a.kind = FormatArg::Kind::Char;
        a.size = sizeof(V);
        a.u = static_cast<std::make_unsigned_t<V>>(value); // the character's code
        a.i = value;                                         // what %d shows, as C promotes it
    } else if constexpr (std::is_enum_v<V>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (std::is_integral_v<V>) {
        a.size = sizeof(V);
        if constexpr (std::is_signed_v<V>) {
            a.kind = FormatArg::Kind::Signed;
            a.i = value;
        } else {
            a.kind = FormatArg::Kind::Unsigned;
            a.u = value;
        }
    } else if constexpr (std::is_floating_point_v<V>) {
        a.kind = FormatArg::Kind::Float;
        a.f = static_cast<double>(value);
    } else if constexpr (std::is_pointer_v<V> || std::is_null_pointer_v<V>) {
        a.kind = FormatArg::Kind::Pointer;
        a.pointer = value;
    } else {
        static_assert(format_detail::kUnsupported<V>, "type cannot be formatted");
    }
    return a;
}

std::u16string FormatArgs(std::u16string_view format, std::span<const FormatArg> args);
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args> std::u16string Format(std::u16string_view format, const Args&... args) {
    const FormatArg list[] = {MakeFormatArg(args)..., FormatArg{}};
    return FormatArgs(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

template <class... Args> std::string Format(std::string_view format, const Args&... args) {
    const FormatArg list[] = {MakeFormatArg(args)..., FormatArg{}};
    return FormatArgs(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Copies a formatted text into a caller's buffer of `capacity` units, cut to
// fit and always terminated (unless the capacity is 0). Returns the units
// written, without the terminator.
int CopyTruncated(std::u16string_view text, WCHAR* buffer, std::size_t capacity);
int CopyTruncated(std::string_view text, char* buffer, std::size_t capacity);

template <class... Args>
int FormatTo(WCHAR* buffer, std::size_t capacity, std::u16string_view format, const Args&... args) {
    return CopyTruncated(Format(format, args...), buffer, capacity);
}

template <class... Args>
int FormatTo(char* buffer, std::size_t capacity, std::string_view format, const Args&... args) {
    return CopyTruncated(Format(format, args...), buffer, capacity);
}

} // namespace platform
