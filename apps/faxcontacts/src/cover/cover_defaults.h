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
#include <optional>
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
// The file's bytes as they should be: every field that reads whole as it
// stands, every other at its default (`damaged` tells whether there was
// one). A field is damaged when the file ends before it or inside it (a text
// only when its terminator is not yet read: a full field is taken as it
// stands), or when it holds a value the settings dialog never sets: a save
// flag other than 0 or 1, a style other than 15 to 17, a language outside 1
// to 14 (a style or language of 0 means not set). A damaged save flag beside
// settings that read whole was on, since an unticked box writes a zero
// block. None for a file that does not begin with the signature, or with a
// part of it when it is that short (another program's file).
std::optional<std::vector<std::uint8_t>> SoundCoverDefaults(std::span<const std::uint8_t> bytes, bool& damaged);
// Takes the settings from a file's sound bytes; every text ends with a
// terminator, whatever the file holds. A file without the signature changes
// nothing (false).
bool DecodeCoverDefaults(std::span<const std::uint8_t> bytes, bool* damaged = nullptr);

// Reads the file from the fax work folder; a missing, unreadable or
// unsigned file leaves the settings as they are. True when the file was
// damaged: its damaged fields are left out.
bool LoadCoverDefaults();
// After a damaged file was read, when the window is up: the user is told
// (message 160, caption 165), and only then is the file written with its
// sound fields, the damaged file kept beside it as "phonebook.dat.damaged"
// (".damaged.2" ...), so that it is told once.
void TellOfDamagedCoverDefaults();
// Whether the file can hold the run's texts as they are: every character
// has its form in the ANSI code page.
bool CoverTextsFitTheFile();
// Writes the file; with the save flag off the block is zeroed first, in
// memory too. Texts the file cannot hold are never stored as question marks:
// the file then keeps the last default (the settings dialog told the user).
// When the file cannot be written the user is told and the settings stay in
// memory.
void SaveCoverDefaults();
