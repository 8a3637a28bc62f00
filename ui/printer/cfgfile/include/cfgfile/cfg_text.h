// The byte form of a CfgFileLib file: an object is a header
// "<object:NAME,type:TYPE,len:N,childobjs:N>" (a line feed follows when it
// has no payload), then its payload bytes or its children, then "<endobj>\n".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cfgfile/cfg_object.h"

namespace printprops {

// Longest tag (text between "<" and ">") a file may hold.
constexpr std::size_t kCfgMaxTagBytes = 255;
// Deepest nesting a file may hold; settings files use four levels.
constexpr std::size_t kCfgMaxDepth = 32;

enum class CfgParseResult {
    Ok,       // root holds the tree
    Empty,    // no object, nor anything but blanks, in the text; root is null
    Damaged,  // not even the first object reads whole; root is null
    Salvaged, // root holds every object that reads whole; what did not was left out
};

// Reads a whole file's bytes into a tree. Every length is checked against the
// text. Where every entry is whole it reads leniently: the children present
// count whatever a header claims, objects left open at the end close with the
// file when none of their children is missing, and bytes or footers behind the
// root are ignored.
//
// A file damaged further on (cut short, or a tag or length that cannot be
// right) keeps every object before the damage: the damaged object is left
// out. Reading goes on behind it only where its own footer plainly ends it,
// an entry with a payload whose footer is followed by another such entry or
// a footer; elsewhere what follows cannot be placed and is left out too. An
// object the end of the text closes with fewer children than its header
// claims lost the rest to a cut.
CfgParseResult ParseCfgText(std::span<const std::uint8_t> text, std::unique_ptr<CfgObject>& root);

// The bytes of the object and its subtree, exactly as they go to the file.
void AppendCfgText(const CfgObject& object, std::string& out);

struct CfgHeader {
    std::string name;
    std::string type;
    std::int32_t len = 0;
    std::int32_t childobjs = 0;
};

// The header tag of an object (without line feed).
std::string FormatCfgHeader(const CfgHeader& header);

// Parses the text of a header tag (between "<" and ">"). Values are taken by
// position; false when the text is not a well-formed header.
bool ParseCfgHeader(std::string_view tag, CfgHeader& header);

// True when the written header of these values reads back as the same values,
// so a name such as "a,type:x" or "childobjs>" cannot damage the file.
bool CfgHeaderRoundTrips(const CfgHeader& header);

} // namespace printprops
