#include "cover/cover_defaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ansi_text.h"
#include "cover/cover_language.h"
#include "cover/cover_page.h"
#include "faxcontacts_resource_ids.h"
#include "fax_trace.h"
#include "hand_over.h"
#include "windows/message_tip.h"
#include "platform/bytes.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/handles.h"

int g_nCoverSaveDefault = 0;
int g_nCoverStyle = 0;
int g_nCoverLanguage = 0;
std::u16string g_strCoverTo;
std::u16string g_strCoverFrom;
std::u16string g_strCoverSubject;
std::u16string g_strCoverNote;
SYSTEMTIME g_stCoverDate = {};

namespace {

constexpr char kSignature[] = "000000-PHONEBOOK-0010";
static_assert(sizeof kSignature - 1 == kCoverSignatureBytes);

struct TextField {
    std::u16string* text;
    std::size_t bytes; // in the file
};

const TextField kTextFields[] = {{&g_strCoverTo, kCoverTextBytes},
                                 {&g_strCoverFrom, kCoverTextBytes},
                                 {&g_strCoverSubject, kCoverTextBytes},
                                 {&g_strCoverNote, kCoverNoteBytes}};

void ClearBlock() {
    g_nCoverSaveDefault = 0;
    g_nCoverStyle = 0;
    g_nCoverLanguage = 0;
    for (const TextField& field : kTextFields)
        field.text->clear();
}

std::size_t TextLength(std::span<const char> field) {
    return static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin());
}

void WriteBlock(platform::ByteWriter& w) {
    w.i32le(g_nCoverSaveDefault);
    w.i32le(g_nCoverStyle);
    w.i32le(g_nCoverLanguage);
    for (const TextField& field : kTextFields) {
        std::vector<char> ansi(field.bytes);
        StoreCoverText(ansi, *field.text);
        w.bytes(ansi.data(), ansi.size());
    }
}

std::u16string ReadText(platform::ByteReader& r, std::size_t bytes) {
    std::vector<char> field(bytes);
    r.bytes(field.data(), field.size());
    // A crafted file may fill a field to its end.
    field.back() = '\0';
    return CoverText(field);
}

bool IsCoverStyle(int style) { return style == kCoverStandard || style == kCoverConcise || style == kCoverBusiness; }

} // namespace

void ResetCoverSettings() {
    ClearBlock();
    g_stCoverDate = {};
}

void StoreCoverText(std::span<char> field, std::u16string_view text) {
    std::fill(field.begin(), field.end(), '\0');
    if (field.empty())
        return;
    std::string ansi = platform::WideToAnsi(text);
    // Cut whole characters until the text and its terminator fit.
    while (ansi.size() > field.size() - 1 && !text.empty()) {
        text.remove_suffix(1);
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.remove_suffix(1); // never half a surrogate pair
        ansi = platform::WideToAnsi(text);
    }
    std::memcpy(field.data(), ansi.data(), std::min(ansi.size(), field.size() - 1));
}

std::u16string CoverText(std::span<const char> field) {
    return platform::AnsiToWide(std::string_view(field.data(), TextLength(field)));
}

std::vector<std::uint8_t> EncodeCoverDefaults() {
    std::vector<std::uint8_t> out;
    out.reserve(kCoverDefaultsFileBytes);
    platform::ByteWriter w(out);
    w.ascii(std::string_view(kSignature, kCoverSignatureBytes));
    WriteBlock(w);
    return out;
}

bool DecodeCoverDefaults(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kCoverSignatureBytes ||
        std::memcmp(bytes.data(), kSignature, kCoverSignatureBytes) != 0)
        return false;
    // A short file overlays only the beginning of the block as it stands.
    std::vector<std::uint8_t> block;
    platform::ByteWriter w(block);
    WriteBlock(w);
    std::size_t have = std::min(bytes.size() - kCoverSignatureBytes, kCoverBlockBytes);
    std::memcpy(block.data(), bytes.data() + kCoverSignatureBytes, have);

    platform::ByteReader r(block);
    g_nCoverSaveDefault = r.i32le();
    g_nCoverStyle = r.i32le();
    g_nCoverLanguage = r.i32le();
    // The language picks a row of the label table and the style the layout:
    // never trust either; an unknown value falls back to the default.
    if (g_nCoverSaveDefault != 0 && g_nCoverSaveDefault != 1)
        g_nCoverSaveDefault = 0;
    if (!IsCoverStyle(g_nCoverStyle))
        g_nCoverStyle = 0;
    if (g_nCoverLanguage < 1 || g_nCoverLanguage > kCoverLanguageCount)
        g_nCoverLanguage = 0;
    for (const TextField& field : kTextFields)
        *field.text = ReadText(r, field.bytes);
    return true;
}

void LoadCoverDefaults() {
    std::u16string path = FaxFolderPath(kCoverDefaultsFileName);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // Bytes beyond the file's own size are never looked at.
    std::vector<std::uint8_t> bytes(kCoverDefaultsFileBytes);
    std::size_t have = 0;
    DWORD got = 0;
    while (have < bytes.size() &&
           ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &got, nullptr) && got > 0)
        have += got;
    CloseHandle(file);
    bytes.resize(have);
    if (!DecodeCoverDefaults(bytes))
        FaxTrace(u"LoadCoverDefaults: not a cover defaults file: " + path);
}

bool CoverTextsFitTheFile() {
    return std::all_of(std::begin(kTextFields), std::end(kTextFields),
                       [](const TextField& field) { return AnsiHoldsAll(*field.text); });
}

void SaveCoverDefaults() {
    std::u16string path = FaxFolderPath(kCoverDefaultsFileName);
    if (g_nCoverSaveDefault == 0) {
        ClearBlock();
    } else if (!CoverTextsFitTheFile()) {
        FaxTrace(u"SaveCoverDefaults: texts beyond the code page, the last default kept: " + path);
        return;
    }
    if (!WriteWholeFile(path, EncodeCoverDefaults())) {
        FaxTrace(u"SaveCoverDefaults failed: " + path);
        ShowMessageTip(IDS_SAVE_PHONEBOOK_FAILED, IDS_CAPTION_SEND_FAX, FALSE);
    }
}
