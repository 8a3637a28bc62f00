// Reading and writing the whole text of a CfgFileLib file.
#include "cfgfile/cfg_text.h"

#include <cstring>

#include "cfg_tag.h"

namespace printprops {
namespace {

// The text at the end of a file cut short inside a footer: "<endo" and the like.
bool IsCutFooter(std::string_view tag) { return std::string_view("endobj").starts_with(tag); }

} // namespace

CfgParseResult ParseCfgText(std::span<const std::uint8_t> bytes, std::unique_ptr<CfgObject>& root) {
    root.reset();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::unique_ptr<CfgObject> tree;
    std::vector<CfgObject*> open; // path from the root to the current object
    bool rootClosed = false;
    std::size_t pos = 0;

    while (pos < text.size()) {
        // Outside a tag every byte but "<" is skipped (the line feeds behind tags).
        std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos)
            break;
        std::string_view rest = text.substr(lt + 1);
        std::size_t end = FindTagEnd(rest);
        if (end == kTagUnended && IsCutFooter(rest))
            break; // a file cut inside its last footers: every entry is whole
        if (end == kTagUnended || end == kTagTooLong)
            return CfgParseResult::Damaged;
        std::string_view tag = rest.substr(0, end);
        pos = lt + 1 + end + 1;

        if (tag.starts_with("endobj")) {
            if (open.empty()) {
                if (!rootClosed)
                    return CfgParseResult::Damaged; // a footer before any object
                continue;                           // a stray footer behind the root
            }
            // The count a header claims is not trusted: the children present
            // are the object's children, and the next save writes their count.
            open.pop_back();
            rootClosed = open.empty();
            continue;
        }

        CfgHeader header;
        if (!ParseCfgHeader(tag, header) || rootClosed || open.size() >= kCfgMaxDepth)
            return CfgParseResult::Damaged;
        // The length drives an allocation: it must fit in the bytes left.
        if (header.len < 0 || static_cast<std::size_t>(header.len) > text.size() - pos)
            return CfgParseResult::Damaged;
        if (header.childobjs < 0)
            return CfgParseResult::Damaged; // no writer makes one
        // A container's payload is never written, so one claiming both cannot be read.
        if (header.len > 0 && header.childobjs > 0)
            return CfgParseResult::Damaged;

        auto object = std::make_unique<CfgObject>();
        object->name = std::move(header.name);
        object->type = std::move(header.type);
        object->len = header.len;
        if (header.len > 0) {
            object->payload.resize(static_cast<std::size_t>(header.len) + kCfgPayloadPadding);
            std::memcpy(object->payload.data(), text.data() + pos, static_cast<std::size_t>(header.len));
            pos += static_cast<std::size_t>(header.len);
        }
        CfgObject* current = object.get();
        if (!tree) {
            tree = std::move(object);
        } else {
            CfgObject* parent = open.back();
            // A payload whose length swallowed its own footer leaves the next
            // object inside a data object, which no writer makes.
            if (parent->len > 0)
                return CfgParseResult::Damaged;
            object->parent = parent;
            parent->children.push_back(std::move(object));
        }
        open.push_back(current);
    }

    if (!tree)
        return CfgParseResult::Empty;
    // A file cut behind its last whole entry lacks only footers: the open
    // objects end with the file.
    root = std::move(tree);
    return CfgParseResult::Ok;
}

void AppendCfgText(const CfgObject& object, std::string& out) {
    out += FormatCfgHeader({object.name, object.type, object.len, object.childobjs()});
    if (object.len <= 0)
        out += '\n';
    if (!object.children.empty()) {
        // A container's own payload is not written, only its children.
        for (const auto& child : object.children)
            AppendCfgText(*child, out);
    } else if (object.len > 0) {
        auto data = object.data();
        out.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    out += "<endobj>\n";
}

} // namespace printprops
