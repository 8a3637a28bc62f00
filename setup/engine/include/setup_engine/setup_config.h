// The installer's configuration document "SetupCFG.xml": loading it once per
// run and the five readers every other part of the installer reads it with.
//
// Paths and selectors are matched as 8-bit text, so only ASCII ones can ever
// match; values read out of the document are UTF-8 and may hold anything.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr std::size_t kConfigTextChars = 1024; // 1,023 characters and the terminator
constexpr std::size_t kMultiFuncTypeChars = 256;

// One element of a list read from the configuration.
struct ConfigEntry {
    WCHAR attribute[kConfigTextChars]; // the named attribute's value, or the selector
    WCHAR text[kConfigTextChars];      // the node's text
};
using ConfigEntryList = std::vector<ConfigEntry>;

// Loads "SetupCFG.xml" from the installer program's folder. A document that
// is missing, unreadable or not well formed ends the process with exit code
// 1 after "XMLload fail" on the debugger output.
void LoadSetupConfig();
// The loading step itself, for a given Windows path; false when the document
// did not load (the loaded document is then empty).
bool LoadSetupConfigFrom(std::u16string_view windowsPath);
// The same from the document's bytes.
bool LoadSetupConfigBytes(const void* data, std::size_t size);
bool IsSetupConfigLoaded();

// The installer program's folder with its final separator.
std::u16string InstallerFolder();

// Heading text and multifunction type, read once right after the load.
void ReadHeadingText();
void ReadMultiFuncType();
const WCHAR* HeadingText();
const WCHAR* MultiFuncType();
// True only when the multifunction type is exactly "1".
bool IsMultiFuncModel();

// --- Readers -------------------------------------------------------------------
// Each writes at most `chars` - 1 characters and a terminator.

// False, buffer untouched, when no document is loaded; else true with the
// text of the first selected node (empty when nothing is selected).
bool XmlGetText(std::u16string_view path, WCHAR* buffer, std::size_t chars);
// The text of the first selected node that has an attribute of any name
// equal to `selector`; false, buffer untouched, when none has.
bool XmlGetTextByAttr(std::u16string_view path, std::u16string_view selector, WCHAR* buffer, std::size_t chars);
// The first element along the '/'-separated path (backtracking over
// same-named elements), then every sibling after it whatever its name.
bool XmlGetElementList(std::u16string_view path, const char* attributeName, ConfigEntryList& list);
// Every selected node, as {value of the named attribute, text}.
bool XmlSelectList(std::u16string_view path, const char* attributeName, ConfigEntryList& list);
// For every selected node, one {selector, text} per attribute equal to `selector`.
bool XmlSelectTexts(std::u16string_view path, std::u16string_view selector, ConfigEntryList& list);

template <std::size_t N> bool XmlGetText(std::u16string_view path, WCHAR (&buffer)[N]) {
    return XmlGetText(path, buffer, N);
}
template <std::size_t N>
bool XmlGetTextByAttr(std::u16string_view path, std::u16string_view selector, WCHAR (&buffer)[N]) {
    return XmlGetTextByAttr(path, selector, buffer, N);
}

// --- Helpers over the document -------------------------------------------------

// The installer folder followed by the DLL_SETUP library of the language,
// "%Systembit%" replaced; the folder alone when no entry matches.
std::u16string GetSetupLangDllPath(std::u16string_view languageName);
// "/XPSTYLE" for system codes 7, 8, 12 and 14, else "/W7STYLE".
std::u16string_view GetOsStyleSegment();
