// The byte form of a CfgFileLib file: an object is a header
// "<object:NAME,type:TYPE,len:N,childobjs:N>" (a line feed follows when it
// has no payload), then its payload bytes or its children, then "<endobj>\n".
#pragma once

#include <cstdint>
#include <functional>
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

// The payload length the shape of a file fixes for an entry of that name
// under `parent`; 0 when any length may be.
using CfgEntryLength = std::function<std::size_t(const CfgObject& parent, std::string_view name)>;

// Reads a whole file's bytes into a tree. Every length is checked against the
// text. Where every entry is whole it reads leniently: the children present
// count whatever a header claims, objects left open at the end close with the
// file when none of their children is missing, and bytes or footers behind the
// root are ignored.
//
// A file damaged anywhere (cut short, a header, length or footer that cannot
// be right, a stray tag) keeps every object that reads whole. Behind damage
// reading goes on at the next tag that reads whole: an entry whose payload
// ends at its footer (or, that footer lost, at the next header), a container
// header or a footer. The child counts of the headers place what follows: a
// footer inside an object that lost a damaged child, while the object still
// lacks children it counts, is the damaged child's own; a container header
// arriving when the object holds all it counts starts its sibling. A damaged
// container header whose name still reads keeps its children under that
// name. Where `entryLength` fixes an entry's length, a header claiming
// another one is damaged: the entry is read at its fixed length when its
// footer follows there, and left out when it is whole at the claimed length.
CfgParseResult ParseCfgText(std::span<const std::uint8_t> text, std::unique_ptr<CfgObject>& root,
                            const CfgEntryLength& entryLength = {});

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
