/*
 * Implements the Win32 resource calls over the table that ModuleResources returns for a module. An
 * HRSRC is the address of a ResourceEntry in that table, and the HGLOBAL from LoadResource is the
 * address of that entry's bytes, which LockResource hands back unchanged. Each call that takes an
 * HRSRC checks it with entryOf before use. LoadStringW builds on FindResourceW to pick the block
 * that holds a string.
 */
#include <algorithm>

#include "platform/bytes.h"
#include "platform/resources.h"

namespace {

using platform::ResourceEntry;
using platform::ResourceId;

// The entry behind a resource handle, when it belongs to the module's table.
const ResourceEntry* entryOf(const platform::ResourceTable& table, HRSRC resource) {
    // A linear search by address, so a handle that is not in this module's table is rejected
    // rather than read.
    auto* entry = reinterpret_cast<const ResourceEntry*>(resource);
    for (const auto& e : table.entries)
        if (&e == entry)
            return entry;
    return nullptr;
}

HRSRC find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    auto table = platform::ModuleResources(module);
    if (!table) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (!type || !name) {
        SetLastError(!type ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    ResourceId typeId = ResourceId::From(type);
    const ResourceEntry* entry = table->Find(typeId, ResourceId::From(name), language);
    if (!entry) {
        // When nothing matches, the error separates a type the table lacks from a name missing
        // within a type it has.
        bool anyOfType = std::any_of(table->entries.begin(), table->entries.end(),
                                     [&](const ResourceEntry& e) { return e.type.matches(typeId); });
        SetLastError(anyOfType ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
}

} // namespace

// FindResourceW takes the name before the type; they are swapped here into find's order.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return find(module, type, name, 0xFFFF); }

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    return find(module, type, name, language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    // An entry with no bytes still gets a non-null address, so the caller can tell success from
    // failure.
    static const std::uint8_t empty = 0;
    auto table = platform::ModuleResources(module);
    const ResourceEntry* entry = table ? entryOf(*table, resource) : nullptr;
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<std::uint8_t*>(entry->data.empty() ? &empty : entry->data.data());
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    auto table = platform::ModuleResources(module);
    const ResourceEntry* entry = table ? entryOf(*table, resource) : nullptr;
    if (!entry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

BOOL FreeResource(HGLOBAL) { return FALSE; } // resources live as long as their module

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferChars) {
    if (!buffer || bufferChars < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strings come in blocks of 16: block id/16+1 holds string id%16.
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    if (!block)
        return 0; // the buffer is left as it was
    auto table = platform::ModuleResources(module);
    const ResourceEntry* entry = entryOf(*table, block);
    platform::ByteReader r(entry->data);
    // Each string in a block is a 16-bit length followed by that many UTF-16 units, with no
    // terminator; id 35 reads block 3 and skips its first 3 strings.
    for (UINT k = 0; k < (id & 15); ++k)
        r.skip(std::size_t(r.u16le()) * 2);
    std::size_t length = r.u16le();
    if (!r.ok() || length * 2 > r.remaining()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const auto* text = reinterpret_cast<const WCHAR*>(entry->data.data() + r.pos());
    // With a zero buffer size, buffer receives a pointer to the unterminated text and the full
    // length is returned.
    if (bufferChars == 0) {
        // The caller gets a pointer into the resource itself.
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return static_cast<int>(length);
    }
    // Room is kept for the terminator: a 10-unit string copied into a 5-char buffer yields 4
    // chars.
    std::size_t copy = std::min<std::size_t>(length, static_cast<std::size_t>(bufferChars) - 1);
    std::u16string value = r.u16string(copy);
    std::copy(value.begin(), value.end(), buffer);
    buffer[copy] = 0;
    // An empty string, or a buffer of one char, returns 0 with this error set.
    if (copy == 0)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return static_cast<int>(copy);
}
