// The cover settings of a run and the cover defaults file "phonebook.dat"
// in the fax work folder that carries them to the next run (ANSI texts,
// integers little-endian):
//
//   0      21  "000000-PHONEBOOK-0010", no terminator
//   21      4  save flag: 1 keep these settings, 0 the block is all zero
//   25      4  style 15, 16 or 17; 0 not set
//   29      4  cover language 1 to 14; 0 not set
//   33    258  To text, NUL-terminated, zero behind the terminator
//   291   258  From text
//   549   258  Subject text
//   807  1502  Note text, line breaks as CR LF
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/records.h"

inline constexpr std::size_t kCoverSignatureBytes = 21;
inline constexpr std::size_t kCoverTextBytes = 258;
inline constexpr std::size_t kCoverNoteBytes = 1502;
inline constexpr std::size_t kCoverBlockBytes = 3 * 4 + 3 * kCoverTextBytes + kCoverNoteBytes; // 2288
inline constexpr std::size_t kCoverDefaultsFileBytes = kCoverSignatureBytes + kCoverBlockBytes; // 2309
inline constexpr char16_t kCoverDefaultsFileName[] = u"phonebook.dat";

extern int g_nCoverSaveDefault;
extern int g_nCoverStyle;
extern int g_nCoverLanguage;
// The run's texts as typed; only the file holds them in the ANSI code page,
// so a text in any script reaches the cover page whole.
extern std::u16string g_strCoverTo;
extern std::u16string g_strCoverFrom;
extern std::u16string g_strCoverSubject;
extern std::u16string g_strCoverNote;
extern SYSTEMTIME g_stCoverDate; // never stored in the file

// All zero, as a fresh process starts.
void ResetCoverSettings();

// A text field of the file: `text` in the ANSI code page, cut at a whole
// character so that the terminator always fits, the rest of the field zero.
void StoreCoverText(std::span<char> field, std::u16string_view text);
// The field's text up to its terminator (or its end).
std::u16string CoverText(std::span<const char> field);

// The file as the settings stand; texts end at their terminator, the rest
// of each field is zero, so no older text shows through.
std::vector<std::uint8_t> EncodeCoverDefaults();
// Takes the settings from a file's bytes. A file without the signature
// changes nothing (false). A short file fills only the beginning of the
// block. Every field is checked as the settings dialog would set it: a save
// flag other than 0 or 1, a style other than 15 to 17 and a language outside
// 1 to 14 become 0 (not set), and every text field ends with a terminator,
// whatever the file holds.
bool DecodeCoverDefaults(std::span<const std::uint8_t> bytes);

// Reads the file from the fax work folder; a missing, unreadable or
// unsigned file leaves the settings as they are.
void LoadCoverDefaults();
// Whether the file can hold the run's texts as they are: every character
// has its form in the ANSI code page.
bool CoverTextsFitTheFile();
// Writes the file; with the save flag off the block is zeroed first, in
// memory too. Texts the file cannot hold are never stored as question marks:
// the file then keeps the last default (the settings dialog told the user).
// When the file cannot be written the user is told and the settings stay in
// memory.
void SaveCoverDefaults();
