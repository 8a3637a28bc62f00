// The fax language resource library and help file of a printer: named
// "<driver directory>\3\7306fax<code>.dll" and ".chm", the code from the
// driver's registry value "Suffix", else from the user's language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// FaxProps and FaxWatch load the library alike but for two points: the
// monitor makes no English retry and knows Polish as "plPL".
enum class FaxResourceUser { Plugin, Monitor };

// The language code of a Windows language id (primary language in the low 10
// bits, sublanguage in the high 6); none for a language the table lacks.
std::optional<std::u16string_view> FaxLanguageCode(LANGID language, FaxResourceUser user = FaxResourceUser::Plugin);

// A code from the registry becomes part of a file path: only a plain name
// (no separator, drive or "..") is taken.
bool IsPlainLanguageCode(std::u16string_view code);

// Loads the printer's fax language library as a data file into `cell`; the
// cell holds null when none loads, and is left as it was when the driver
// directory cannot be read. The caller frees the library.
void LoadResourceDll(HMODULE* cell, HANDLE printer, FaxResourceUser user = FaxResourceUser::Plugin);
// The help file's path (its existence is not tested); FALSE only when the
// driver directory cannot be read.
BOOL GetHelpFilePath(std::u16string& path, HANDLE printer);
