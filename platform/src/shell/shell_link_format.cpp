/*
 * Writes and reads shell link files as byte vectors through ByteWriter and ByteReader. EncodeLink
 * lays out the fixed header, then a flag bit and a section for each non-empty LinkData text, in
 * flag order; the target becomes a link info block built by LinkInfo. DecodeLink checks the size
 * cap, the header size and the class identifier, then reads the header fields and skips an ID
 * list. It hands a link info block to ReadLinkInfo and then reads the counted strings in the same
 * flag order. The encoder never sets HasLinkTargetIDList or HasRelativePath, but the decoder
 * accepts both.
 */
#include "shell_link_format.h"

#include "platform/bytes.h"

namespace platform::shell {
namespace {

// The header EncodeLink writes is exactly this long: 4+16+4+4+8*3+4+4+4+2+2+4+4 = 76 bytes.
// DecodeLink rejects any input whose first u32 differs.
constexpr std::uint32_t kHeaderSize = 0x4C;
// Written unchanged after the header size, and compared byte for byte against the decoded header's
// sixteen bytes.
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The optional string sections after the link info come in the order of these bits, and both
// EncodeLink and DecodeLink's text lambda walk them in that order.
enum LinkFlags : std::uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

// LinkInfo flag for a volume ID and local base path; when it is clear, ReadLinkInfo succeeds and
// leaves the target untouched.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
// Nine u32 fields, including the two Unicode offsets. Because the volume ID follows the header
// directly, this is also the offset the volume ID starts at.
constexpr std::uint32_t kLinkInfoHeaderWithUnicode = 0x24;
constexpr std::uint32_t kDriveFixed = 3;

void CountedString(ByteWriter& w, const std::u16string& text) {
    w.u16le(static_cast<std::uint16_t>(text.size()));
    w.u16string(text);
}

// Keeps 7-bit units and turns every unit at or above 0x80 into '?'. The ANSI copy therefore has
// exactly one byte per UTF-16 unit, which the offsets in LinkInfo rely on; u"C:\\é" gives "C:\\?".
std::string Ansi(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The link info block: the target as a local path on a fixed volume, in
// the ANSI and the UTF-16 form.
std::vector<std::uint8_t> LinkInfo(const std::u16string& target) {
    // Four u32 fields plus the one label byte make 17 bytes, the VolumeIDSize written first; the
    // label offset 0x10 points at that zero byte.
    std::vector<std::uint8_t> volume;
    ByteWriter v(volume);
    v.u32le(0x11);         // VolumeIDSize
    v.u32le(kDriveFixed);  // DriveType
    v.u32le(0x5A455255);   // DriveSerialNumber
    v.u32le(0x10);         // VolumeLabelOffset
    v.u8(0);               // empty label

    std::string ansi = Ansi(target);
    std::uint32_t volumeAt = kLinkInfoHeaderWithUnicode;
    // Traced for target u"C:\\a" (4 units): volumeAt 36, baseAt 36+17=53, suffixAt 53+5=58,
    // baseUnicodeAt 59, suffixUnicodeAt 59+10=69, size 71.
    std::uint32_t baseAt = volumeAt + static_cast<std::uint32_t>(volume.size());
    std::uint32_t suffixAt = baseAt + static_cast<std::uint32_t>(ansi.size() + 1);
    std::uint32_t baseUnicodeAt = suffixAt + 1;
    std::uint32_t suffixUnicodeAt = baseUnicodeAt + static_cast<std::uint32_t>((target.size() + 1) * 2);
    std::uint32_t size = suffixUnicodeAt + 2;

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    // The nine u32 header fields take 36 bytes, so each offset computed above lands exactly where
    // the writes below put its part.
    w.u32le(size);
    w.u32le(kLinkInfoHeaderWithUnicode);
    w.u32le(kVolumeIdAndLocalBasePath);
    w.u32le(volumeAt);
    w.u32le(baseAt);
    w.u32le(0); // CommonNetworkRelativeLinkOffset
    w.u32le(suffixAt);
    w.u32le(baseUnicodeAt);
    w.u32le(suffixUnicodeAt);
    w.bytes(volume);
    w.ascii(ansi);
    w.u8(0);
    w.u8(0); // empty common path suffix
    w.u16string(target);
    w.u16le(0);
    w.u16le(0); // empty common path suffix, UTF-16
    return out;
}

// A zero-terminated text at `offset` of a block.
bool AnsiAt(std::span<const std::uint8_t> block, std::size_t offset, std::u16string& out) {
    out.clear();
    // Each byte widens to one UTF-16 unit. An offset past the end, or a missing terminator,
    // returns false, so offsets read from the file stay inside block.
    for (std::size_t i = offset; i < block.size(); ++i) {
        if (block[i] == 0)
            return true;
        out += static_cast<char16_t>(block[i]);
    }
    return false;
}

// Reads little-endian UTF-16 units from offset until a zero unit. It returns false if the block
// ends first, including when offset is past the end or only one byte is left.
bool Utf16At(std::span<const std::uint8_t> block, std::size_t offset, std::u16string& out) {
    out.clear();
    for (std::size_t i = offset; i + 1 < block.size(); i += 2) {
        char16_t c = static_cast<char16_t>(block[i] | block[i + 1] << 8);
        if (c == 0)
            return true;
        out += c;
    }
    return false;
}

// Reads the link info block at r's position into link.target, leaving r just past the block. The
// target is the base path joined with the common path suffix. Both come from the Unicode offsets
// when the header is long enough to hold them, otherwise from the ANSI offsets.
bool ReadLinkInfo(ByteReader& r, LinkData& link) {
    std::size_t start = r.pos();
    std::uint32_t size = r.u32le();
    // size counts its own four bytes, so size - 4 is compared with what remains after reading it.
    // 0x1C is the smallest header: seven u32 fields.
    if (!r.ok() || size < 0x1C || size - 4 > r.remaining())
        return false;
    // Rewinds so that view takes the whole block, size field included, because the offsets inside
    // are relative to the block's start.
    r.seek(start);
    auto block = r.view(size);
    ByteReader h(block);
    h.skip(4);
    std::uint32_t headerSize = h.u32le(), flags = h.u32le();
    h.u32le(); // VolumeIDOffset
    std::uint32_t baseAt = h.u32le();
    h.u32le(); // CommonNetworkRelativeLinkOffset
    std::uint32_t suffixAt = h.u32le();
    if (!h.ok() || headerSize < 0x1C || headerSize > size)
        return false;
    if (!(flags & kVolumeIdAndLocalBasePath))
        return true; // a network target: no local path to report
    std::u16string base, suffix;
    // The Unicode offsets are the eighth and ninth header fields, so they are read only when
    // headerSize reaches 0x24.
    if (headerSize >= kLinkInfoHeaderWithUnicode) {
        std::uint32_t baseUnicodeAt = h.u32le(), suffixUnicodeAt = h.u32le();
        if (!h.ok() || !Utf16At(block, baseUnicodeAt, base) || !Utf16At(block, suffixUnicodeAt, suffix))
            return false;
    } else if (!AnsiAt(block, baseAt, base) || !AnsiAt(block, suffixAt, suffix)) {
        return false;
    }
    // For base u"C:\\a" and an empty suffix, the target is u"C:\\a".
    link.target = base + suffix;
    return true;
}

} // namespace

// IsUnicode is always set, so every counted string is UTF-16. A section is written only for a
// non-empty field, so an empty target writes no link info and decodes back as empty.
std::vector<std::uint8_t> EncodeLink(const LinkData& link) {
    std::uint32_t flags = IsUnicode;
    if (!link.target.empty())
        flags |= HasLinkInfo;
    if (!link.description.empty())
        flags |= HasName;
    if (!link.workingDirectory.empty())
        flags |= HasWorkingDir;
    if (!link.arguments.empty())
        flags |= HasArguments;
    if (!link.iconLocation.empty())
        flags |= HasIconLocation;

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u32le(kHeaderSize);
    w.bytes(kLinkClsid, sizeof kLinkClsid);
    w.u32le(flags);
    w.u32le(link.fileAttributes);
    w.u64le(link.creationTime);
    w.u64le(link.accessTime);
    w.u64le(link.writeTime);
    w.u32le(link.fileSize);
    w.i32le(link.iconIndex);
    w.u32le(link.showCommand);
    // Hot key and reserved fields are written as zeros; DecodeLink skips these 12 bytes unread.
    w.u16le(0); // HotKey
    w.u16le(0); // Reserved1
    w.u32le(0); // Reserved2
    w.u32le(0); // Reserved3
    if (flags & HasLinkInfo)
        w.bytes(LinkInfo(link.target));
    if (flags & HasName)
        CountedString(w, link.description);
    if (flags & HasWorkingDir)
        CountedString(w, link.workingDirectory);
    if (flags & HasArguments)
        CountedString(w, link.arguments);
    if (flags & HasIconLocation)
        CountedString(w, link.iconLocation);
    // Four zero bytes end the link; DecodeLink stops before reading them.
    w.u32le(0); // TerminalBlock
    return out;
}

bool DecodeLink(const std::vector<std::uint8_t>& bytes, LinkData& out) {
    // out is assigned only after every section has parsed, so a failed decode leaves it as it was.
    if (bytes.size() > kMaxLinkBytes)
        return false;
    ByteReader r(bytes);
    if (r.u32le() != kHeaderSize)
        return false;
    auto clsid = r.view(16);
    if (!r.ok() || !std::equal(clsid.begin(), clsid.end(), kLinkClsid))
        return false;
    LinkData link;
    std::uint32_t flags = r.u32le();
    link.fileAttributes = r.u32le();
    link.creationTime = r.u64le();
    link.accessTime = r.u64le();
    link.writeTime = r.u64le();
    link.fileSize = r.u32le();
    link.iconIndex = r.i32le();
    link.showCommand = r.u32le();
    // Skips the hot key and the three reserved fields, 2+2+4+4 bytes. The single ok check after it
    // covers all the fixed header reads above.
    r.skip(12);
    if (!r.ok())
        return false;
    // An ID list is only skipped: its u16 size says how many bytes follow, and nothing of it is
    // kept.
    if (flags & HasLinkTargetIDList) {
        std::uint16_t size = r.u16le();
        if (!r.ok() || !r.skip(size))
            return false;
    }
    if ((flags & HasLinkInfo) && !ReadLinkInfo(r, link))
        return false;
    // Reads one counted string when its flag is set: a u16 count, then count UTF-16 units under
    // IsUnicode, or count bytes widened one by one otherwise. The Unicode branch checks count*2
    // against what remains before reading.
    auto text = [&](std::uint32_t flag, std::u16string& field) {
        if (!(flags & flag))
            return true;
        std::uint16_t count = r.u16le();
        if (flags & IsUnicode) {
            if (static_cast<std::size_t>(count) * 2 > r.remaining())
                return false;
            field = r.u16string(count);
        } else {
            auto raw = r.view(count);
            field.assign(raw.begin(), raw.end());
        }
        return r.ok();
    };
    // The relative path has to be consumed to reach the later strings, but it is then dropped.
    std::u16string relative;
    if (!text(HasName, link.description) || !text(HasRelativePath, relative) ||
        !text(HasWorkingDir, link.workingDirectory) || !text(HasArguments, link.arguments) ||
        !text(HasIconLocation, link.iconLocation))
        return false;
    out = std::move(link);
    return true;
}

} // namespace platform::shell
