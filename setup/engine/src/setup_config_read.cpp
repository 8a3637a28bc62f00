// The five readers of the configuration document.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine_state.h"
#include "platform/format.h"
#include "platform/text.h"
#include "setup_engine/setup_config.h"

namespace {

// Paths, selectors and attribute names meet the document as 8-bit text, in
// which only ASCII survives; anything else can never match.
bool ToAscii(std::u16string_view text, std::string& out) {
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x7F; }))
        return false;
    out.assign(text.begin(), text.end());
    return true;
}

// A path of plain element names ("/A/B/C", with or without the leading
// slash), the form every path of the engine takes, as its names one after
// the other, each ended by a zero; false for any other expression (a
// predicate, an axis, an attribute, a wildcard, a prefixed name or
// non-ASCII text), which goes to the XPath engine instead.
struct PlainPath {
    char names[256];
    const char* end = names;
};

bool ToPlainPath(std::u16string_view path, PlainPath& plain) {
    if (path.starts_with(u'/'))
        path.remove_prefix(1);
    if (path.size() >= sizeof plain.names)
        return false;
    char* out = plain.names;
    bool stepStart = true;
    for (char16_t c : path) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (stepStart) {
            if (!letter)
                return false;
            stepStart = false;
        } else if (c == u'/') {
            stepStart = true;
            *out++ = 0;
            continue;
        } else if (!letter && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.') {
            return false;
        }
        *out++ = static_cast<char>(c);
    }
    *out++ = 0;
    plain.end = out;
    return !stepStart; // neither empty nor ending in a slash
}

// The elements the names from `name` on select below `parent`, in document
// order (each match's subtree before its next sibling's), until `found`
// returns false.
template <class Found>
bool WalkPlain(const pugi::xml_node& parent, const char* name, const char* end, Found& found) {
    const char* next = name + std::strlen(name) + 1;
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name)) {
        if (child.type() != pugi::node_element)
            continue;
        if (next == end ? !found(pugi::xpath_node(child)) : !WalkPlain(child, next, end, found))
            return false;
    }
    return true;
}

// The nodes an expression selects in document order, evaluated by XPath;
// none for a path that is not ASCII or not a valid expression. An
// expression is compiled once for the process (the compiled form does not
// depend on the document); the kept queries are used under one lock.
pugi::xpath_node_set Evaluate(std::u16string_view path) {
    constexpr std::size_t kMaxKept = 256; // the engine's own paths; others are compiled each time
    static std::mutex lock;
    static std::unordered_map<std::string, std::unique_ptr<pugi::xpath_query>> kept;
    std::string expression;
    if (!ToAscii(path, expression))
        return {};
    std::lock_guard g(lock);
    try {
        auto it = kept.find(expression);
        std::unique_ptr<pugi::xpath_query> once;
        if (it == kept.end()) {
            once = std::make_unique<pugi::xpath_query>(expression.c_str());
            if (kept.size() < kMaxKept)
                it = kept.emplace(expression, std::move(once)).first;
        }
        const pugi::xpath_query& query = it != kept.end() ? *it->second : *once;
        pugi::xpath_node_set nodes = query.evaluate_node_set(EngineState().document);
        nodes.sort();
        return nodes;
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

// Calls `found` with each node the path selects, in document order, until
// it returns false. A plain path is walked element by element: the same
// nodes as the expression, without evaluating one.
template <class Found> void ForEachSelected(std::u16string_view path, Found found) {
    PlainPath plain;
    if (ToPlainPath(path, plain)) {
        WalkPlain(EngineState().document, plain.names, plain.end, found);
        return;
    }
    for (const pugi::xpath_node& selected : Evaluate(path))
        if (!found(selected))
            return;
}

bool IsText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The node's own value for a text node, else its first text child's; an
// attribute has no text.
std::u16string NodeText(const pugi::xpath_node& selected) {
    pugi::xml_node node = selected.node();
    if (!node)
        return {};
    if (IsText(node))
        return platform::ToUtf16(node.value());
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (IsText(child))
            return platform::ToUtf16(child.value());
    return {};
}

std::u16string AttributeValue(const pugi::xml_node& node, const char* name) {
    if (!node || !name || !*name)
        return {};
    return platform::ToUtf16(node.attribute(name).value());
}

void Append(ConfigEntryList& list, std::u16string_view attribute, std::u16string_view text) {
    ConfigEntry& entry = list.emplace_back();
    platform::CopyTruncated(attribute, entry.attribute, kConfigTextChars);
    platform::CopyTruncated(text, entry.text, kConfigTextChars);
}

// Depth first: the first element named by the names from `name` on (each
// ended by a zero, up to `end`) below `parent`.
pugi::xml_node FindAlong(const pugi::xml_node& parent, const char* name, const char* end) {
    const char* next = name + std::strlen(name) + 1;
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name)) {
        if (next == end)
            return child;
        if (pugi::xml_node found = FindAlong(child, next, end))
            return found;
    }
    return {};
}

// Calls `found` with each selected node that has an attribute of any name
// equal to `selector`, once per such attribute, until it returns false.
template <class Found> void ForEachMatch(std::u16string_view path, const std::string& selector, Found found) {
    ForEachSelected(path, [&](const pugi::xpath_node& selected) {
        for (const pugi::xml_attribute& attribute : selected.node().attributes())
            if (selector == attribute.value() && !found(selected))
                return false;
        return true;
    });
}

} // namespace

bool XmlGetText(std::u16string_view path, WCHAR* buffer, std::size_t chars) {
    if (!IsSetupConfigLoaded())
        return false;
    std::u16string text;
    ForEachSelected(path, [&](const pugi::xpath_node& first) {
        text = NodeText(first);
        return false;
    });
    platform::CopyTruncated(text, buffer, chars);
    return true;
}

bool XmlGetTextByAttr(std::u16string_view path, std::u16string_view selector, WCHAR* buffer, std::size_t chars) {
    std::string wanted;
    if (!IsSetupConfigLoaded() || !ToAscii(selector, wanted))
        return false;
    bool matched = false;
    ForEachMatch(path, wanted, [&](const pugi::xpath_node& selected) {
        platform::CopyTruncated(NodeText(selected), buffer, chars);
        matched = true;
        return false;
    });
    return matched;
}

bool XmlGetElementList(std::u16string_view path, const char* attributeName, ConfigEntryList& list) {
    if (!IsSetupConfigLoaded())
        return false;
    list.clear();
    // The path's steps, each ended by a zero in place of its slash.
    std::string names;
    if (!ToAscii(path.starts_with(u'/') ? path.substr(1) : path, names))
        return true;
    std::replace(names.begin(), names.end(), '/', '\0');
    const pugi::xml_node first =
        FindAlong(EngineState().document, names.c_str(), names.c_str() + names.size() + 1);
    std::size_t count = 0;
    for (pugi::xml_node node = first; node; node = node.next_sibling())
        count += node.type() == pugi::node_element;
    list.reserve(count); // entries are large: made in place, never moved
    for (pugi::xml_node node = first; node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element)
            Append(list, AttributeValue(node, attributeName), NodeText(node));
    }
    return true;
}

bool XmlSelectList(std::u16string_view path, const char* attributeName, ConfigEntryList& list) {
    if (!IsSetupConfigLoaded())
        return false;
    list.clear();
    ForEachSelected(path, [&](const pugi::xpath_node& selected) {
        Append(list, AttributeValue(selected.node(), attributeName), NodeText(selected));
        return true;
    });
    return true;
}

bool XmlSelectTexts(std::u16string_view path, std::u16string_view selector, ConfigEntryList& list) {
    if (!IsSetupConfigLoaded())
        return false;
    list.clear();
    std::string wanted;
    if (!ToAscii(selector, wanted))
        return true;
    ForEachMatch(path, wanted, [&](const pugi::xpath_node& selected) {
        Append(list, selector, NodeText(selected));
        return true;
    });
    return true;
}
