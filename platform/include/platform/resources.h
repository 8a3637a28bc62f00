// Resources of a module (string tables, dialog templates, bitmaps...) in
// their Windows binary form. The platform reads three containers:
//   - a compiled resource file (".res", what windres -O res writes),
//   - a resource-only library: a PE file with a resource section,
//   - a Linux shared object or program carrying a ".res" image in its ELF
//     section ".rsrc" (libraries and programs with code).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/win_errors.h"
#include "platform/win_types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
// The string `id` (tables of 16 per block). A missing string returns 0 and
// leaves the buffer as it was; `bufferChars` 0 stores a read-only pointer
// to the string (not terminated) into the buffer and returns its length.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferChars);

namespace platform {

// A resource type or name: a number, or a name (compared without case).
struct ResourceId {
    bool isName = false;
    WORD number = 0;
    std::u16string name;

    static ResourceId From(LPCWSTR idOrName); // MAKEINTRESOURCEW or "#123" or a name
    bool matches(const ResourceId& other) const;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = 0;
    std::vector<std::uint8_t> data;
};

// Every resource of one module.
struct ResourceTable {
    std::vector<ResourceEntry> entries;

    // The best match for a language: exact, then neutral (0) or same primary
    // language, then the first one. `language` 0xFFFF takes the user's UI language.
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, WORD language = 0xFFFF) const;
};

// Each returns false with `error` (ERROR_BAD_FORMAT, ERROR_INVALID_DATA,
// ERROR_RESOURCE_DATA_NOT_FOUND) on malformed input, reading nothing out of bounds.
bool ReadResFile(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error);
bool ReadPeResources(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error);
bool ReadElfResources(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error);
// The same from a file read piece by piece: `readAt` fills `out` with `size`
// bytes at `offset` (both within `fileSize`), so only the headers and the
// resource section are read, not the whole library.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& out)>;
bool ReadElfResourcesAt(std::uint64_t fileSize, const ReadAt& readAt, ResourceTable& table, DWORD& error);
// Any of the three, told apart by their first bytes.
bool ReadResourceContainer(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error);

// A resource-only library (a PE file holding only a resource section).
std::vector<std::uint8_t> WriteResourceLibrary(const ResourceTable& table);

// The resources of a loaded module (null: the program's own); null when the
// handle is unknown. Owned by the module until it is freed.
std::shared_ptr<const ResourceTable> ModuleResources(HMODULE module);

// --- Dialog templates, parsed for the window layer -----------------------------
struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    ResourceId windowClass; // number: the predefined classes (0x80 button, 0x81 edit...)
    ResourceId title;       // number: a resource id (an icon or bitmap of a static)
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false; // DIALOGEX
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    ResourceId menu;        // empty name and number 0: none
    ResourceId windowClass; // empty name and number 0: the dialog class
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<DialogItemTemplate> items;
};

bool ParseDialogTemplate(std::span<const std::uint8_t> bytes, DialogTemplate& dialog, DWORD& error);
// The dialog resource `name` of a module, parsed.
bool LoadDialogTemplate(HMODULE module, LPCWSTR name, DialogTemplate& dialog, DWORD& error);

} // namespace platform
