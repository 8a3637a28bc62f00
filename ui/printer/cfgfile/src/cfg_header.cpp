// Header tags of the CfgFileLib format: writing, reading and the check that
// a header reads back as written.
#include <charconv>

#include "cfg_tag.h"
#include "cfgfile/cfg_text.h"

namespace printprops {
namespace {

// A value longer than this makes the header invalid; longer names are cut to 127.
constexpr std::size_t kMaxValueBytes = 128;

bool ParseInt32(std::string_view text, std::int32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string Cut(std::string_view text) { return std::string(text.substr(0, kCfgMaxNameBytes)); }

} // namespace

std::size_t FindTagEnd(std::string_view text) {
    std::size_t limit = std::min(text.size(), kCfgMaxTagBytes + 1);
    for (std::size_t i = 0; i < limit; ++i) {
        if (text[i] != '>')
            continue;
        // A ">" ends the tag only once its last key has been seen, so names
        // may hold ">" themselves.
        std::string_view sofar = text.substr(0, i);
        if (sofar.find("childobjs") != std::string_view::npos || sofar.find("endobj") != std::string_view::npos)
            return i;
    }
    return text.size() > kCfgMaxTagBytes ? kTagTooLong : kTagUnended;
}

std::string FormatCfgHeader(const CfgHeader& header) {
    std::string text;
    text.reserve(64 + header.name.size() + header.type.size());
    text += "<object:";
    text += header.name;
    text += ",type:";
    text += header.type;
    text += ",len:";
    text += std::to_string(header.len);
    text += ",childobjs:";
    text += std::to_string(header.childobjs);
    text += '>';
    return text;
}

bool ParseCfgHeader(std::string_view tag, CfgHeader& header) {
    // The reader appends a "," to every tag, so each value ends at a comma.
    std::string text(tag);
    text += ',';
    if (!text.starts_with("object"))
        return false;
    std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    std::size_t nameEnd = text.find(",type", colon + 1);
    if (nameEnd == std::string::npos)
        return false;
    std::string_view all(text);
    std::string_view name = all.substr(colon + 1, nameEnd - colon - 1);
    // No writer puts a line feed in a name: a "name" holding one is a
    // damaged tag run on into the next line's.
    if (name.size() > kMaxValueBytes || name.find('\n') != std::string_view::npos)
        return false;

    // Type, length and child count follow by position; the keys are not compared.
    std::string_view values[3];
    std::size_t pos = nameEnd + 1;
    for (auto& value : values) {
        std::size_t valueColon = text.find(':', pos);
        if (valueColon == std::string::npos)
            return false;
        std::size_t comma = text.find(',', valueColon + 1);
        value = all.substr(valueColon + 1, comma - valueColon - 1);
        if (value.empty() || value.size() > kMaxValueBytes)
            return false;
        pos = comma + 1;
    }
    if (pos != text.size())
        return false; // text behind the child count

    CfgHeader parsed;
    parsed.name = Cut(name);
    parsed.type = Cut(values[0]);
    if (!ParseInt32(values[1], parsed.len) || !ParseInt32(values[2], parsed.childobjs))
        return false;
    header = std::move(parsed);
    return true;
}

bool CfgHeaderRoundTrips(const CfgHeader& header) {
    std::string text = FormatCfgHeader(header);
    if (text.size() > kCfgMaxTagBytes)
        return false;
    std::string_view tag = std::string_view(text).substr(1);
    if (FindTagEnd(tag) != tag.size() - 1)
        return false;
    tag.remove_suffix(1);
    CfgHeader back;
    if (tag.starts_with("endobj") || !ParseCfgHeader(tag, back))
        return false;
    return back.name == header.name && back.type == header.type && back.len == header.len &&
           back.childobjs == header.childobjs;
}

} // namespace printprops
