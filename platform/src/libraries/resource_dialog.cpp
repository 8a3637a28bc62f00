/*
 * Parses a dialog template resource, in the classic or the extended layout, into a DialogTemplate
 * with its items. The ByteReader is checked with r.ok() after groups of reads, relying on it to
 * record any read past the end. LoadDialogTemplate finds the RT_DIALOG entry in a module's table
 * and passes its bytes to ParseDialogTemplate.
 */
#include "platform/bytes.h"
#include "platform/resources.h"

namespace platform {
namespace {

constexpr DWORD kSetFont = 0x40; // DS_SETFONT

bool align4(ByteReader& r) {
    // Padding is counted from the start of the template: position 22 skips 2 bytes and position 24
    // skips none; near the end, only the remaining bytes are skipped.
    std::size_t pad = (4 - r.pos() % 4) % 4;
    return pad == 0 || r.skip(std::min(pad, r.remaining()));
}

bool readString(ByteReader& r, std::u16string& text) {
    text.clear();
    // A string that runs off the end stops the loop and leaves r.ok() false, which is returned.
    for (WORD c = r.u16le(); c != 0; c = r.u16le()) {
        if (!r.ok())
            return false;
        text += static_cast<char16_t>(c);
    }
    return r.ok();
}

// A number (0xFFFF and the number), nothing (0) or a string.
bool readNumberOrString(ByteReader& r, ResourceId& id) {
    id = ResourceId{};
    if (r.remaining() < 2)
        return false;
    std::size_t at = r.pos();
    // 0xFFFF is followed by a 16-bit number, and 0 means no value; any other first word is the
    // first unit of a string, so the reader steps back to it.
    WORD mark = r.u16le();
    if (mark == 0xFFFF) {
        id.number = r.u16le();
        return r.ok();
    }
    if (mark == 0)
        return true;
    r.seek(at);
    id.isName = true;
    return readString(r, id.name);
}

} // namespace

bool ParseDialogTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& dialog, DWORD& error) {
    error = ERROR_INVALID_DATA;
    ByteReader r(bytes);
    DialogTemplate d;
    std::size_t count = 0;
    // The extended layout starts with version 1 and signature 0xFFFF, then puts the help id and
    // the extended style before the style, which the classic layout lists first.
    if (bytes.size() >= 4 && GetU16LE(bytes, 0) == 1 && GetU16LE(bytes, 2) == 0xFFFF) {
        d.extended = true;
        r.skip(4);
        d.helpId = r.u32le();
        d.exStyle = r.u32le();
        d.style = r.u32le();
    } else {
        d.style = r.u32le();
        d.exStyle = r.u32le();
    }
    count = r.u16le();
    d.x = r.i16le();
    d.y = r.i16le();
    d.cx = r.i16le();
    d.cy = r.i16le();
    if (!r.ok() || !readNumberOrString(r, d.menu) || !readNumberOrString(r, d.windowClass) ||
        !readString(r, d.title))
        return false;
    if (d.style & kSetFont) {
        d.hasFont = true;
        d.pointSize = r.u16le();
        if (d.extended) {
            d.weight = r.u16le();
            d.italic = r.u8();
            d.charset = r.u8();
        }
        if (!readString(r, d.typeface))
            return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        DialogItemTemplate item;
        align4(r);
        if (d.extended) {
            item.helpId = r.u32le();
            item.exStyle = r.u32le();
            item.style = r.u32le();
        } else {
            item.style = r.u32le();
            item.exStyle = r.u32le();
        }
        item.x = r.i16le();
        item.y = r.i16le();
        item.cx = r.i16le();
        item.cy = r.i16le();
        // Item ids are 32 bits in the extended layout and 16 bits in the classic one.
        item.id = d.extended ? r.u32le() : r.u16le();
        if (!r.ok() || !readNumberOrString(r, item.windowClass) || !readNumberOrString(r, item.title))
            return false;
        WORD extra = r.u16le();
        // The creation data of a classic template counts its own size word.
        if (!d.extended && extra >= 2)
            extra -= 2;
        auto data = r.view(extra);
        if (!r.ok())
            return false;
        item.creationData.assign(data.begin(), data.end());
        d.items.push_back(std::move(item));
    }
    // dialog is left untouched unless the header and every item parsed.
    dialog = std::move(d);
    return true;
}

bool LoadDialogTemplate(HMODULE module, LPCWSTR name, DialogTemplate& dialog, DWORD& error) {
    auto table = ModuleResources(module);
    if (!table) {
        error = ERROR_INVALID_HANDLE;
        return false;
    }
    const ResourceEntry* entry = table->Find(ResourceId::From(RT_DIALOG), ResourceId::From(name));
    if (!entry) {
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return false;
    }
    return ParseDialogTemplate(entry->data, dialog, error);
}

} // namespace platform
