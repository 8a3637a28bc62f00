// Finding, adding, deleting and listing the children of a CfgFileLib object.
#include "cfgfile/cfg_file_lib.h"

#include <algorithm>
#include <cstring>

#include "cfgfile/cfg_text.h"
#include "platform/text.h"

namespace printprops {
namespace {

// A wide name as the file stores it; false when it has no UTF-8 form of at most 127 bytes.
bool NameToUtf8(LPCWSTR name, std::string& utf8) {
    if (!name)
        return false;
    utf8 = platform::ToUtf8(std::u16string_view(name, platform::WideLength(name)));
    return utf8.size() <= kCfgMaxNameBytes;
}

std::vector<std::unique_ptr<CfgObject>>::iterator FindIn(CfgObject& parent, std::string_view name) {
    return std::find_if(parent.children.begin(), parent.children.end(),
                        [&](const auto& child) { return child->name == name; });
}

} // namespace

CfgObject* CCfgFileLib::FindChild(CfgObject* parent, std::string_view name) {
    if (!parent)
        return nullptr;
    auto it = FindIn(*parent, name.substr(0, kCfgMaxNameBytes));
    return it == parent->children.end() ? nullptr : it->get();
}

CfgObject* CCfgFileLib::FindChild(CfgObject* parent, LPCWSTR name) {
    std::string utf8;
    return NameToUtf8(name, utf8) ? FindChild(parent, std::string_view(utf8)) : nullptr;
}

CfgObject* CCfgFileLib::AddChild(CfgObject* parent, LPCWSTR name, std::string_view type, const void* payload,
                                 std::int32_t length) {
    std::string utf8;
    // A parent with a payload cannot hold children: its payload would swallow them at the next load.
    if (!parent || parent->len > 0 || !NameToUtf8(name, utf8) || type.size() > kCfgMaxNameBytes || length < 0 ||
        (length > 0 && !payload))
        return nullptr;
    // A name that would not read back as itself would damage the file at the next load.
    if (!CfgHeaderRoundTrips({utf8, std::string(type), length, 0}))
        return nullptr;

    auto child = std::make_unique<CfgObject>();
    child->name = std::move(utf8);
    child->type = std::string(type);
    child->len = length;
    if (length > 0) {
        child->payload.resize(static_cast<std::size_t>(length) + kCfgPayloadPadding);
        std::memcpy(child->payload.data(), payload, static_cast<std::size_t>(length));
    }
    child->parent = parent;
    parent->children.push_back(std::move(child));
    return parent->children.back().get();
}

bool CCfgFileLib::DeleteChild(CfgObject* parent, std::string_view name) {
    if (!parent)
        return false;
    auto it = FindIn(*parent, name.substr(0, kCfgMaxNameBytes));
    if (it == parent->children.end())
        return false;
    parent->children.erase(it);
    return true;
}

bool CCfgFileLib::DeleteChild(CfgObject* parent, LPCWSTR name) {
    std::string utf8;
    return NameToUtf8(name, utf8) && DeleteChild(parent, std::string_view(utf8));
}

int ListChildNames(const CfgObject* parent, WCHAR* const* names, int capacity, int nameChars) {
    if (!parent || !names || capacity <= 0 || nameChars <= 0)
        return 0;
    int count = 0;
    for (const auto& child : parent->children) {
        if (count == capacity)
            break;
        std::u16string wide = platform::ToUtf16(child->name);
        // Cut to the caller's buffer, never between the halves of a surrogate pair.
        std::size_t keep = std::min(wide.size(), static_cast<std::size_t>(nameChars - 1));
        if (keep > 0 && keep < wide.size() && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF)
            --keep;
        std::copy_n(wide.data(), keep, names[count]);
        names[count][keep] = 0;
        ++count;
    }
    return count;
}

} // namespace printprops
