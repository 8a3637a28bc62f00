#include "cover/cover_defaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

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
#include "platform/text.h"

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
    // A file may fill a field to its end.
    field.back() = '\0';
    return CoverText(field);
}

bool IsCoverStyle(int style) { return style == kCoverStandard || style == kCoverConcise || style == kCoverBusiness; }

// The three numbers at the start of the block, in file order, and what each
// may hold: the language picks a row of the label table and the style the
// layout, so neither is ever trusted.
constexpr std::size_t kNumberBytes = 4;
constexpr std::size_t kNumberCount = 3;
bool IsSound(std::size_t number, std::int32_t value) {
    switch (number) {
    case 0: return value == 0 || value == 1; // save flag
    case 1: return value == 0 || IsCoverStyle(value);
    default: return value >= 0 && value <= kCoverLanguageCount;
    }
}

std::int32_t Le32(std::span<const std::uint8_t> bytes) { return static_cast<std::int32_t>(platform::GetU32LE(bytes, 0)); }

std::optional<std::vector<std::uint8_t>> ReadCoverDefaultsFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Bytes beyond the file's own size are never looked at.
    std::vector<std::uint8_t> bytes(kCoverDefaultsFileBytes);
    std::size_t have = 0;
    DWORD got = 0;
    while (have < bytes.size() &&
           ReadFile(file, bytes.data() + have, static_cast<DWORD>(bytes.size() - have), &got, nullptr) && got > 0)
        have += got;
    CloseHandle(file);
    bytes.resize(have);
    return bytes;
}

// The copy "<file>.damaged" (".damaged.2" ...) that already holds these
// bytes, or the first such name no file has: a file that stays damaged (one
// the user may not change) is kept once, not at every run. Empty when no
// name is left.
std::u16string DamagedCopyName(const std::u16string& path, std::span<const std::uint8_t> damaged, bool& alreadyKept) {
    alreadyKept = false;
    for (int n = 1; n <= 100; ++n) {
        std::u16string copy = path + u".damaged" + (n > 1 ? u"." + platform::ToUtf16(std::to_string(n)) : u"");
        if (GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES)
            return copy;
        const auto kept = ReadCoverDefaultsFile(copy);
        if (kept && std::equal(kept->begin(), kept->end(), damaged.begin(), damaged.end())) {
            alreadyKept = true;
            return copy;
        }
    }
    return {};
}

// A damaged file this run told of but could not keep beside itself or
// write anew stays as it is: nothing writes over it before its copy is made.
// The block as loaded from it: saving that unchanged is not told of again.
bool g_damagedFileUnkept = false;
std::optional<std::vector<std::uint8_t>> g_unwrittenDamagedBlock;

} // namespace

void ResetCoverSettings() {
    ClearBlock();
    g_damagedFileUnkept = false;
    g_unwrittenDamagedBlock.reset();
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

std::optional<std::vector<std::uint8_t>> SoundCoverDefaults(std::span<const std::uint8_t> bytes, bool& damaged) {
    damaged = false;
    const std::size_t signatureHave = std::min(bytes.size(), kCoverSignatureBytes);
    if (signatureHave > 0 && std::memcmp(bytes.data(), kSignature, signatureHave) != 0)
        return std::nullopt;
    std::vector<std::uint8_t> sound(kCoverDefaultsFileBytes, 0);
    std::memcpy(sound.data(), kSignature, kCoverSignatureBytes);
    const std::span<std::uint8_t> out = std::span(sound).subspan(kCoverSignatureBytes);
    const std::span<const std::uint8_t> block =
        bytes.subspan(signatureHave).first(std::min(bytes.size() - signatureHave, kCoverBlockBytes));
    // What a field of the block holds as far as the file reaches.
    auto present = [&](std::size_t offset, std::size_t size) {
        return offset < block.size() ? block.subspan(offset, std::min(size, block.size() - offset))
                                     : std::span<const std::uint8_t>();
    };

    bool flagDamaged = false;
    bool anythingSet = false;
    for (std::size_t i = 0; i < kNumberCount; ++i) {
        const auto field = present(i * kNumberBytes, kNumberBytes);
        if (field.size() == kNumberBytes && IsSound(i, Le32(field))) {
            std::copy(field.begin(), field.end(), out.begin() + static_cast<std::ptrdiff_t>(i * kNumberBytes));
            anythingSet = anythingSet || (i > 0 && Le32(field) != 0);
            continue;
        }
        damaged = true;
        flagDamaged = flagDamaged || i == 0;
    }
    std::size_t offset = kNumberCount * kNumberBytes;
    for (const TextField& text : kTextFields) {
        const auto field = present(offset, text.bytes);
        // A text is whole once its terminator is read: a field the cut went
        // through, or one filled to its end, falls back to empty.
        const bool whole = std::find(field.begin(), field.end(), 0) != field.end();
        if (whole) {
            std::copy(field.begin(), field.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
            anythingSet = anythingSet || field[0] != 0;
        } else {
            damaged = true;
        }
        offset += text.bytes;
    }
    // The block is all zero when the flag was off at writing: a damaged flag
    // beside settings that read whole was on, or they would be lost at the
    // end of the run.
    if (flagDamaged && anythingSet)
        out[0] = 1;
    return sound;
}

bool DecodeCoverDefaults(std::span<const std::uint8_t> bytes, bool* damaged) {
    bool leftOut = false;
    const auto sound = SoundCoverDefaults(bytes, leftOut);
    if (!sound)
        return false;
    if (damaged)
        *damaged = leftOut;
    platform::ByteReader r(std::span<const std::uint8_t>(*sound).subspan(kCoverSignatureBytes));
    g_nCoverSaveDefault = r.i32le();
    g_nCoverStyle = r.i32le();
    g_nCoverLanguage = r.i32le();
    for (const TextField& field : kTextFields)
        *field.text = ReadText(r, field.bytes);
    return true;
}

bool LoadCoverDefaults() {
    const std::u16string path = FaxFolderPath(kCoverDefaultsFileName);
    const auto bytes = ReadCoverDefaultsFile(path);
    if (!bytes)
        return false;
    bool damaged = false;
    if (!DecodeCoverDefaults(*bytes, &damaged)) {
        FaxTrace(u"LoadCoverDefaults: not a cover defaults file: " + path);
        return false;
    }
    if (damaged)
        FaxTrace(u"LoadCoverDefaults: damaged fields left out: " + path);
    return damaged;
}

void TellOfDamagedCoverDefaults() {
    ShowMessageTip(IDS_COVER_DEFAULTS_DAMAGED, IDS_CAPTION_SEND_FAX, FALSE);
    const std::u16string path = FaxFolderPath(kCoverDefaultsFileName);
    const auto bytes = ReadCoverDefaultsFile(path);
    bool damaged = false;
    const auto sound = bytes ? SoundCoverDefaults(*bytes, damaged) : std::nullopt;
    if (!sound || !damaged)
        return;
    bool alreadyKept = false;
    const std::u16string copy = DamagedCopyName(path, *bytes, alreadyKept);
    if (!alreadyKept && (copy.empty() || !CopyFileW(path.c_str(), copy.c_str(), TRUE))) {
        FaxTrace(u"TellOfDamagedCoverDefaults: the damaged file could not be kept, so it stays: " + path);
        g_damagedFileUnkept = true;
        g_unwrittenDamagedBlock = EncodeCoverDefaults();
        return;
    }
    if (!WriteWholeFile(path, *sound)) {
        FaxTrace(u"TellOfDamagedCoverDefaults: the file could not be written anew: " + path);
        g_unwrittenDamagedBlock = EncodeCoverDefaults();
    } else
        FaxTrace(u"TellOfDamagedCoverDefaults: written anew with its sound fields, the damaged file kept as " + copy);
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
    const std::vector<std::uint8_t> block = EncodeCoverDefaults();
    if (g_damagedFileUnkept || !WriteWholeFile(path, block)) {
        FaxTrace(u"SaveCoverDefaults failed: " + path);
        // The user heard of this file at the start of the run and changed
        // nothing since: one message per run.
        if (g_unwrittenDamagedBlock != block)
            ShowMessageTip(IDS_SAVE_PHONEBOOK_FAILED, IDS_CAPTION_SEND_FAX, FALSE);
    }
}
