// Reading and writing the whole text of a CfgFileLib file.
#include "cfgfile/cfg_text.h"

#include <cstring>

#include "cfg_tag.h"

namespace printprops {
namespace {

constexpr std::string_view kFooter = "<endobj>";

// The text at the end of a file cut short inside a footer: "<endo" and the like.
bool IsCutFooter(std::string_view tag) { return std::string_view("endobj").starts_with(tag); }

// Blanks only: an empty file as far as the reader is concerned.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The name of a header that does not read whole, where its start still
// names it ("object:NAME,type:..."); empty when it does not.
std::string NameOfDamaged(std::string_view tag) {
    if (!tag.starts_with("object:"))
        return {};
    const std::size_t end = tag.find(",type:");
    if (end == std::string_view::npos || end == 7)
        return {};
    std::string name(tag.substr(7, end - 7));
    // Kept only under a name that its header, written anew, reads back as.
    if (name.size() > kCfgMaxNameBytes || !CfgHeaderRoundTrips({name, "null", 0, 0}))
        return {};
    return name;
}

enum class TagKind { None, Footer, Container, Entry, Other };

struct Tag {
    TagKind kind = TagKind::None;
    std::size_t end = 0; // behind the ">"
    CfgHeader header;
};

// The tag that starts at `at` (a "<").
Tag ReadTag(std::string_view text, std::size_t at) {
    Tag tag;
    if (at >= text.size() || text[at] != '<')
        return tag;
    const std::string_view rest = text.substr(at + 1);
    const std::size_t end = FindTagEnd(rest);
    if (end == kTagUnended || end == kTagTooLong) {
        tag.kind = TagKind::Other;
        return tag;
    }
    tag.end = at + 1 + end + 1;
    const std::string_view inside = rest.substr(0, end);
    if (inside == "endobj")
        tag.kind = TagKind::Footer;
    else if (!ParseCfgHeader(inside, tag.header))
        tag.kind = TagKind::Other;
    else
        tag.kind = tag.header.len > 0 ? TagKind::Entry : TagKind::Container;
    return tag;
}

// The next tag behind `from`, skipping the line feeds between tags.
Tag NextTag(std::string_view text, std::size_t from) {
    const std::size_t at = text.find_first_not_of(" \t\r\n", from);
    return at == std::string_view::npos ? Tag{} : ReadTag(text, at);
}

struct OpenObject {
    CfgObject* object;
    std::int32_t claimed; // the child count its header gave; -1 when its header was damaged
    std::int32_t lost = 0; // children left out as damaged
    std::int32_t owed = 0; // footers of those that may still come
    bool complete() const { return claimed >= 0 && object->childobjs() + lost >= claimed; }
};

class Reader {
public:
    Reader(std::string_view text, const CfgEntryLength& entryLength) : text_(text), entryLength_(entryLength) {}

    CfgParseResult Read(std::unique_ptr<CfgObject>& root) {
        while (pos_ < text_.size() && Step()) {
        }
        if (!tree_)
            return damaged_ || !IsBlank(text_) ? CfgParseResult::Damaged : CfgParseResult::Empty;
        // Objects the end of the text closes: one lacking children its header
        // counts lost them to a cut; one that has them all lacks only footers.
        for (const OpenObject& o : open_) {
            if (o.claimed >= 0 && o.object->childobjs() < o.claimed)
                damaged_ = true;
        }
        root = std::move(tree_);
        return damaged_ ? CfgParseResult::Salvaged : CfgParseResult::Ok;
    }

private:
    // Reads the next tag; false when reading ends.
    bool Step() {
        const std::size_t lt = text_.find('<', pos_);
        if (lt == std::string_view::npos)
            return false;
        const std::string_view rest = text_.substr(lt + 1);
        const std::size_t end = FindTagEnd(rest);
        if (end == kTagUnended && IsCutFooter(rest))
            return false; // a file cut inside a footer: the objects open close with it
        if (end == kTagUnended || end == kTagTooLong)
            return Skip(lt);
        const std::string_view tag = rest.substr(0, end);
        const std::size_t behind = lt + 1 + end + 1;
        if (tag == "endobj")
            return Footer(behind);
        if (rootClosed_) {
            damaged_ = true; // a second object behind the root
            return false;
        }
        CfgHeader header;
        // A container's payload is never written, so one claiming both cannot
        // be read; no writer makes a negative length or count.
        if (!ParseCfgHeader(tag, header) || header.len < 0 || header.childobjs < 0 ||
            (header.len > 0 && header.childobjs > 0))
            return DamagedHeader(lt, tag);
        if (open_.size() >= kCfgMaxDepth)
            return Skip(lt);
        resyncing_ = false;
        if (header.len > 0)
            return ReadEntry(lt, behind, std::move(header));
        if (!open_.empty() && open_.back().complete() && open_.back().claimed > 0) {
            // Every child its header counts is there: the footer that would
            // have closed it is lost, and this object is its sibling.
            damaged_ = true;
            open_.pop_back();
            if (open_.empty())
                return false; // a second object behind the root
        }
        Push(MakeObject(std::move(header.name), std::move(header.type), 0), header.childobjs);
        pos_ = behind;
        return true;
    }

    bool Footer(std::size_t behind) {
        pos_ = behind;
        resyncing_ = false; // a footer ends whatever was skipped
        if (open_.empty()) {
            if (!rootClosed_) {
                damaged_ = true; // a footer before any object
                return false;
            }
            return true; // a stray footer behind the root
        }
        OpenObject& top = open_.back();
        if (top.owed > 0 && OwnFooterOfLost(top, behind)) {
            --top.owed;
            return true;
        }
        // A footer before the object has the children it counts, followed by
        // an entry, is stray: entries never follow a section's footer.
        if (top.claimed >= 0 && !top.complete() && NextTag(text_, behind).kind == TagKind::Entry) {
            damaged_ = true;
            return true;
        }
        open_.pop_back();
        rootClosed_ = open_.empty();
        return true;
    }

    // Whether a footer inside an object that lost a damaged child is that
    // child's own: while the object lacks children its header counts, or
    // when the object's own footer still follows.
    bool OwnFooterOfLost(const OpenObject& top, std::size_t behind) const {
        if (top.claimed < 0)
            return false;
        if (top.object->childobjs() + top.lost < top.claimed)
            return true;
        return top.object->childobjs() + top.lost == top.claimed && NextTag(text_, behind).kind == TagKind::Footer;
    }

    bool ReadEntry(std::size_t lt, std::size_t payload, CfgHeader header) {
        const std::size_t claimed = static_cast<std::size_t>(header.len);
        const std::size_t expected =
            open_.empty() || !entryLength_ ? 0 : entryLength_(*open_.back().object, header.name);
        std::size_t length = claimed;
        if (expected != 0 && claimed != expected) {
            damaged_ = true;
            if (Fits(payload, expected) && text_.substr(payload + expected).starts_with(kFooter)) {
                length = expected; // the length in the header is what is damaged
            } else if (Fits(payload, claimed) && EndsAt(payload + claimed)) {
                // Whole, but not what an entry in this place is: left out.
                ++open_.back().lost;
                pos_ = payload + claimed;
                if (text_.substr(pos_).starts_with(kFooter))
                    pos_ += kFooter.size();
                return true;
            } else {
                return Skip(lt);
            }
        } else if (!Fits(payload, claimed) || !EndsAt(payload + claimed)) {
            return Skip(lt);
        }
        auto object = MakeObject(std::move(header.name), std::move(header.type), static_cast<std::int32_t>(length));
        object->payload.resize(length + kCfgPayloadPadding);
        std::memcpy(object->payload.data(), text_.data() + payload, length);
        pos_ = payload + length;
        if (text_.substr(pos_).starts_with(kFooter))
            pos_ += kFooter.size();
        else if (pos_ < text_.size() && !kFooter.starts_with(text_.substr(pos_)))
            damaged_ = true; // its footer is lost, the next header follows
        else
            pos_ = text_.size();
        Place(std::move(object));
        return true;
    }

    bool Fits(std::size_t payload, std::size_t length) const { return length <= text_.size() - payload; }

    // Whether a payload may end at `at`: its footer follows (or the start of
    // one the end of the text cut), or, its footer lost, the next well-formed header.
    bool EndsAt(std::size_t at) const {
        const std::string_view rest = text_.substr(at);
        if (rest.starts_with(kFooter) || kFooter.starts_with(rest))
            return true;
        const Tag next = ReadTag(text_, at);
        return next.kind == TagKind::Entry || next.kind == TagKind::Container;
    }

    // A header that does not read whole. One followed by a line feed and a
    // tag had no payload: a container, whose children are read into it when
    // its name can still be read. Any other is skipped.
    bool DamagedHeader(std::size_t lt, std::string_view tag) {
        damaged_ = true;
        // A header whose ">" is damaged runs on into the next one.
        const std::size_t feed = tag.find('\n');
        const std::string_view own = tag.substr(0, feed);
        const std::size_t behind = lt + 1 + own.size() + (feed == std::string_view::npos ? 1 : 0);
        std::string name = NameOfDamaged(own);
        if (!name.empty() && text_.substr(behind).starts_with("\n<") && open_.size() < kCfgMaxDepth &&
            !rootClosed_) {
            resyncing_ = false;
            Push(MakeObject(std::move(name), "null", 0), -1);
            pos_ = behind;
            return true;
        }
        return Skip(lt);
    }

    // Damage at `lt`: reading goes on at the next tag that reads whole,
    // whatever its depth. The damaged object counts as one child lost.
    bool Skip(std::size_t lt) {
        damaged_ = true;
        if (!tree_)
            return false; // not even the first object reads
        if (!resyncing_ && !open_.empty()) {
            ++open_.back().lost;
            ++open_.back().owed;
        }
        resyncing_ = true;
        pos_ = lt + 1;
        return true;
    }

    std::unique_ptr<CfgObject> MakeObject(std::string name, std::string type, std::int32_t len) {
        auto object = std::make_unique<CfgObject>();
        object->name = std::move(name);
        object->type = std::move(type);
        object->len = len;
        return object;
    }

    // Adds the object to the innermost open one, or makes it the root.
    CfgObject* Place(std::unique_ptr<CfgObject> object) {
        CfgObject* placed = object.get();
        if (!tree_) {
            tree_ = std::move(object);
            rootClosed_ = placed->len > 0;
        } else {
            CfgObject* parent = open_.back().object;
            object->parent = parent;
            parent->children.push_back(std::move(object));
        }
        return placed;
    }

    void Push(std::unique_ptr<CfgObject> object, std::int32_t claimed) {
        open_.push_back({Place(std::move(object)), claimed});
    }

    std::string_view text_;
    const CfgEntryLength& entryLength_;
    std::size_t pos_ = 0;
    std::unique_ptr<CfgObject> tree_;
    std::vector<OpenObject> open_; // path from the root to the current object
    bool rootClosed_ = false;
    bool damaged_ = false;
    bool resyncing_ = false; // skipping damaged text: what else fails to read is the same damage
};

} // namespace

CfgParseResult ParseCfgText(std::span<const std::uint8_t> bytes, std::unique_ptr<CfgObject>& root,
                            const CfgEntryLength& entryLength) {
    root.reset();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Reader(text, entryLength).Read(root);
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
