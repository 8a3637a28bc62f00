// Reading and writing the whole text of a CfgFileLib file.
#include "cfgfile/cfg_text.h"

#include <cstring>

#include "cfg_tag.h"

namespace printprops {
namespace {

constexpr std::string_view kFooter = "<endobj>";
constexpr std::string_view kFooterLine = "<endobj>\n";

// The text at the end of a file cut short inside a footer: "<endo" and the like.
bool IsCutFooter(std::string_view tag) { return std::string_view("endobj").starts_with(tag); }

// What follows a payload: its footer, or the end of a text cut before the
// footer was whole.
bool FooterFollows(std::string_view rest) { return rest.starts_with(kFooter) || kFooter.starts_with(rest); }

// Whether `rest` begins with the header of an object holding a payload.
bool EntryHeaderFollows(std::string_view rest) {
    if (!rest.starts_with('<'))
        return false;
    rest.remove_prefix(1);
    const std::size_t end = FindTagEnd(rest);
    CfgHeader header;
    return end != kTagUnended && end != kTagTooLong && ParseCfgHeader(rest.substr(0, end), header) &&
           header.len > 0 && header.childobjs == 0;
}

// Where reading goes on behind a damaged entry whose payload starts at
// `from`: behind the first footer, when another entry or a footer follows
// it. A footer followed by anything else may close the entry's parent rather
// than the entry (its own footer damaged too), so nothing further is placed.
std::size_t ResumeBehind(std::string_view text, std::size_t from) {
    const std::size_t footer = text.find(kFooterLine, from);
    if (footer == std::string_view::npos)
        return std::string_view::npos;
    const std::size_t next = footer + kFooterLine.size();
    const std::string_view rest = text.substr(next);
    if (rest.empty() || rest.starts_with(kFooter) || EntryHeaderFollows(rest))
        return next;
    return std::string_view::npos;
}

// Blanks only: an empty file as far as the reader is concerned.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

struct OpenObject {
    CfgObject* object;
    std::int32_t claimedChildren;
};

} // namespace

CfgParseResult ParseCfgText(std::span<const std::uint8_t> bytes, std::unique_ptr<CfgObject>& root) {
    root.reset();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::unique_ptr<CfgObject> tree;
    std::vector<OpenObject> open; // path from the root to the current object
    bool rootClosed = false;
    bool damaged = false;
    std::size_t pos = 0;

    while (pos < text.size()) {
        // Outside a tag every byte but "<" is skipped (the line feeds behind tags).
        std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos)
            break;
        std::string_view rest = text.substr(lt + 1);
        std::size_t end = FindTagEnd(rest);
        if (end == kTagUnended && IsCutFooter(rest))
            break; // a file cut inside a footer: the objects open close with it
        if (end == kTagUnended || end == kTagTooLong) {
            damaged = true;
            break;
        }
        std::string_view tag = rest.substr(0, end);
        pos = lt + 1 + end + 1;

        if (tag.starts_with("endobj")) {
            if (open.empty()) {
                if (!rootClosed) {
                    damaged = true; // a footer before any object
                    break;
                }
                continue; // a stray footer behind the root
            }
            // The count a header claims is not trusted: the children present
            // are the object's children, and the next save writes their count.
            open.pop_back();
            rootClosed = open.empty();
            continue;
        }

        CfgHeader header;
        // A container's payload is never written, so one claiming both cannot
        // be read; no writer makes a negative length or count.
        if (!ParseCfgHeader(tag, header) || rootClosed || open.size() >= kCfgMaxDepth || header.len < 0 ||
            header.childobjs < 0 || (header.len > 0 && header.childobjs > 0)) {
            damaged = true;
            break;
        }
        // The length drives an allocation: it must fit in the bytes left, and
        // the payload must end where its footer begins.
        const std::size_t length = static_cast<std::size_t>(header.len);
        if (length > 0 && (length > text.size() - pos || !FooterFollows(text.substr(pos + length)))) {
            damaged = true;
            if (open.empty())
                break; // the root itself
            pos = ResumeBehind(text, pos);
            if (pos == std::string_view::npos)
                break;
            continue;
        }

        auto object = std::make_unique<CfgObject>();
        object->name = std::move(header.name);
        object->type = std::move(header.type);
        object->len = header.len;
        if (length > 0) {
            object->payload.resize(length + kCfgPayloadPadding);
            std::memcpy(object->payload.data(), text.data() + pos, length);
            pos += length;
        }
        CfgObject* current = object.get();
        if (!tree) {
            tree = std::move(object);
        } else {
            CfgObject* parent = open.back().object;
            object->parent = parent;
            parent->children.push_back(std::move(object));
        }
        open.push_back({current, header.childobjs});
    }

    if (!tree)
        return damaged || !IsBlank(text) ? CfgParseResult::Damaged : CfgParseResult::Empty;
    // The objects the end of the text closes: one that lacks children its
    // header counts was cut short; one that has them all lacks only footers.
    for (const OpenObject& o : open) {
        if (o.object->childobjs() < o.claimedChildren)
            damaged = true;
    }
    root = std::move(tree);
    return damaged ? CfgParseResult::Salvaged : CfgParseResult::Ok;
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
