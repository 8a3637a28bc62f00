// The hand-over to the fax driver: the job information file "%dINFO" (and
// the cover file "%dCover") in the user's fax work folder.
//
//   0        20  "000000-FAXINFO-00001", no terminator
//   20        1  N, the number of fax numbers (0 to 99)
//   21     32 N  the numbers in ANSI, NUL-terminated unless 32 bytes long
//   21+32N    1  cover flag: 1 when the cover file was written
//   22+32N   32  cover file name "%dCover" in ANSI, or empty
//
// An empty file tells the driver that the user cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

inline constexpr std::size_t kMaxInfoNumbers = 99;
inline constexpr std::size_t kInfoSlotBytes = 32;

// What the main window hands over when Send is pressed.
struct HandOverChoice {
    std::vector<std::u16string> recipientNumbers; // fax-number column, in list order
    std::u16string numberBoxText;                 // taken when the list is empty
    bool useCover = false;
};

// Writes the cover page to the given path; false when it could not.
using CoverRenderer = std::function<bool(const std::u16string& path)>;

// The file's bytes; none for more than 99 numbers.
std::optional<std::vector<std::uint8_t>> EncodeFaxInfo(const std::vector<std::u16string>& numbers, bool cover,
                                                       std::u16string_view coverName);

std::u16string InfoFileName(int jobNumber);
std::u16string CoverFileName(int jobNumber);
// In g_strFaxFolder.
std::u16string FaxFolderPath(const std::u16string& fileName);

// Creates or empties the file and writes all of `bytes`; a file that could
// not be written whole is removed.
bool WriteWholeFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes);

// The fax work folder "<application data>\DUREVE\Fax\" into g_strFaxFolder,
// both folders created; a message when the application-data folder is unknown.
void InitFaxFolder(HWND owner);

// Send: renders the cover when asked, writes the information file and ends
// `dialog` with IDOK. When a file cannot be written the user is told and the
// window stays open; FALSE then.
BOOL WriteInfoFileToUI(HWND dialog, const HandOverChoice& choice, const CoverRenderer& renderCover);
// Cancel: the empty information file.
BOOL WriteNullFileToUI();
