#include <cstring>

#include "platform/bytes.h"
#include "platform/machine_settings.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform {
namespace {

// A type or name in a ".res" header: 0xFFFF and a number, or a terminated string.
bool readResId(ByteReader& r, ResourceId& id) {
    WORD first = r.u16le();
    if (!r.ok())
        return false;
    if (first == 0xFFFF) {
        id.isName = false;
        id.number = r.u16le();
        return r.ok();
    }
    id.isName = true;
    id.name.clear();
    for (WORD c = first; c != 0; c = r.u16le()) {
        if (!r.ok())
            return false;
        id.name += static_cast<char16_t>(c);
    }
    return r.ok();
}

bool alignReader(ByteReader& r, std::size_t base, std::size_t to) {
    std::size_t rel = r.pos() - base;
    std::size_t pad = (to - rel % to) % to;
    return pad == 0 || r.skip(std::min(pad, r.remaining()));
}

} // namespace

ResourceId ResourceId::From(LPCWSTR idOrName) {
    ResourceId id;
    if (IS_INTRESOURCE(idOrName)) {
        id.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(idOrName));
        return id;
    }
    std::u16string_view text(idOrName, WideLength(idOrName));
    // "#123" names the number 123, as Windows reads it.
    if (text.size() > 1 && text[0] == u'#') {
        DWORD value = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            digits = digits && c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (digits && value <= 0xFFFF) {
            id.number = static_cast<WORD>(value);
            return id;
        }
    }
    id.isName = true;
    id.name = text;
    return id;
}

bool ResourceId::matches(const ResourceId& other) const {
    if (isName != other.isName)
        return false;
    return isName ? EqualsNoCase(name, other.name) : number == other.number;
}

const ResourceEntry* ResourceTable::Find(const ResourceId& type, const ResourceId& name, WORD language) const {
    if (language == 0xFFFF)
        language = GetMachineSettings().userLanguage;
    const ResourceEntry* neutral = nullptr;
    const ResourceEntry* primary = nullptr;
    const ResourceEntry* any = nullptr;
    for (const auto& e : entries) {
        if (!e.type.matches(type) || !e.name.matches(name))
            continue;
        if (e.language == language)
            return &e;
        if (!neutral && PRIMARYLANGID(e.language) == 0)
            neutral = &e;
        if (!primary && PRIMARYLANGID(e.language) == PRIMARYLANGID(language))
            primary = &e;
        if (!any)
            any = &e;
    }
    return neutral ? neutral : primary ? primary : any;
}

bool ReadResFile(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error) {
    ByteReader r(bytes);
    ResourceTable out;
    error = ERROR_INVALID_DATA;
    while (!r.atEnd()) {
        std::size_t start = r.pos();
        DWORD dataSize = r.u32le();
        DWORD headerSize = r.u32le();
        if (!r.ok() || headerSize < 16 || headerSize > r.remaining() + 8 || dataSize > bytes.size())
            return false;
        ByteReader header(bytes.subspan(start, headerSize));
        header.skip(8);
        ResourceEntry entry;
        if (!readResId(header, entry.type) || !readResId(header, entry.name))
            return false;
        alignReader(header, 0, 4);
        header.skip(4 + 2); // data version, memory flags
        entry.language = header.u16le();
        if (!header.ok())
            return false;
        if (!r.seek(start + headerSize))
            return false;
        auto data = r.view(dataSize);
        if (!r.ok())
            return false;
        entry.data.assign(data.begin(), data.end());
        alignReader(r, 0, 4);
        // The leading empty entry marks the file as 32-bit; it holds no resource.
        if (!(entry.type.isName == false && entry.type.number == 0))
            out.entries.push_back(std::move(entry));
    }
    table = std::move(out);
    return true;
}

namespace {

struct PeImage {
    std::span<const std::uint8_t> bytes;
    struct Section {
        DWORD rva, virtualSize, rawOffset, rawSize;
    };
    std::vector<Section> sections;

    // The file bytes behind [rva, rva+size), or an empty span when they do not lie in the file.
    std::span<const std::uint8_t> at(DWORD rva, DWORD size) const {
        for (const auto& s : sections) {
            if (rva < s.rva || rva - s.rva >= std::max(s.virtualSize, s.rawSize))
                continue;
            std::uint64_t off = std::uint64_t(s.rawOffset) + (rva - s.rva);
            if (std::uint64_t(rva - s.rva) + size > s.rawSize || off + size > bytes.size())
                return {};
            return bytes.subspan(static_cast<std::size_t>(off), size);
        }
        return {};
    }
};

bool readDirName(std::span<const std::uint8_t> rsrc, DWORD nameField, ResourceId& id) {
    if (!(nameField & 0x80000000u)) {
        id.isName = false;
        id.number = static_cast<WORD>(nameField);
        return true;
    }
    ByteReader r(rsrc);
    if (!r.seek(nameField & 0x7FFFFFFFu))
        return false;
    WORD length = r.u16le();
    id.isName = true;
    id.name = r.u16string(length);
    return r.ok();
}

// Directories may share subdirectories and data; a crafted file could make
// a small section stand for a huge table. Honest files visit each entry once.
struct ReadBudget {
    std::size_t entries;
    std::size_t dataBytes;
};

// The three levels of a resource directory: type, name, language.
bool readDirectory(const PeImage& pe, std::span<const std::uint8_t> rsrc, DWORD offset, int level,
                   ResourceEntry& partial, ResourceTable& out, ReadBudget& budget) {
    ByteReader r(rsrc);
    if (!r.seek(offset) || !r.skip(12))
        return false;
    std::size_t count = std::size_t(r.u16le()) + r.u16le();
    if (!r.ok() || count * 8 > r.remaining())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (budget.entries == 0)
            return false;
        --budget.entries;
        DWORD nameField = r.u32le();
        DWORD target = r.u32le();
        bool isDirectory = (target & 0x80000000u) != 0;
        target &= 0x7FFFFFFFu;
        // Every subdirectory lies after its parent, so a crafted loop cannot recur forever.
        if (!r.ok() || (isDirectory != (level < 2)) || target <= offset)
            return false;
        if (level == 0) {
            if (!readDirName(rsrc, nameField, partial.type))
                return false;
        } else if (level == 1) {
            if (!readDirName(rsrc, nameField, partial.name))
                return false;
        } else {
            partial.language = static_cast<WORD>(nameField);
        }
        if (isDirectory) {
            if (!readDirectory(pe, rsrc, target, level + 1, partial, out, budget))
                return false;
            continue;
        }
        ByteReader d(rsrc);
        if (!d.seek(target))
            return false;
        DWORD rva = d.u32le();
        DWORD size = d.u32le();
        if (!d.ok())
            return false;
        auto data = pe.at(rva, size);
        if (data.size() != size || (size && data.empty()) || size > budget.dataBytes)
            return false;
        budget.dataBytes -= size;
        ResourceEntry entry = partial;
        entry.data.assign(data.begin(), data.end());
        out.entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

bool ReadPeResources(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error) {
    error = ERROR_BAD_FORMAT;
    ByteReader r(bytes);
    if (r.u16le() != 0x5A4D || !r.seek(0x3C))
        return false;
    DWORD peOffset = r.u32le();
    if (!r.ok() || !r.seek(peOffset) || r.u32le() != 0x00004550)
        return false;
    r.skip(2);
    WORD sectionCount = r.u16le();
    r.skip(12);
    WORD optionalSize = r.u16le();
    r.skip(2);
    std::size_t optionalStart = r.pos();
    WORD magic = r.u16le();
    if (!r.ok() || (magic != 0x10B && magic != 0x20B))
        return false;
    std::size_t dirCountAt = optionalStart + (magic == 0x20B ? 108 : 92);
    if (!r.seek(dirCountAt))
        return false;
    DWORD dirCount = r.u32le();
    if (!r.ok() || dirCount < 3 || dirCountAt + 4 + 8 * std::size_t(3) > optionalStart + optionalSize)
        return false;
    r.skip(16);
    DWORD rsrcRva = r.u32le();
    DWORD rsrcSize = r.u32le();
    PeImage pe{bytes, {}};
    if (!r.ok() || !r.seek(optionalStart + optionalSize))
        return false;
    for (WORD i = 0; i < sectionCount; ++i) {
        r.skip(8);
        PeImage::Section s;
        s.virtualSize = r.u32le();
        s.rva = r.u32le();
        s.rawSize = r.u32le();
        s.rawOffset = r.u32le();
        r.skip(16);
        if (!r.ok())
            return false;
        pe.sections.push_back(s);
    }
    ResourceTable out;
    if (rsrcRva == 0 || rsrcSize == 0) { // a library without resources
        table = std::move(out);
        return true;
    }
    auto rsrc = pe.at(rsrcRva, rsrcSize);
    error = ERROR_INVALID_DATA;
    ResourceEntry partial;
    ReadBudget budget{rsrc.size() / 8, bytes.size()};
    if (rsrc.empty() || !readDirectory(pe, rsrc, 0, 0, partial, out, budget))
        return false;
    table = std::move(out);
    return true;
}

bool ReadElfResourcesAt(std::uint64_t fileSize, const ReadAt& readAt, ResourceTable& table, DWORD& error) {
    error = ERROR_BAD_FORMAT;
    // 64-bit little-endian objects only: the ones this build makes.
    std::vector<std::uint8_t> header;
    if (fileSize < 64 || !readAt(0, 64, header) || std::memcmp(header.data(), "\x7f" "ELF", 4) != 0 ||
        header[4] != 2 || header[5] != 1)
        return false;
    std::uint64_t shoff = GetU32LE(header, 0x28) | (std::uint64_t(GetU32LE(header, 0x2C)) << 32);
    WORD shentsize = GetU16LE(header, 0x3A);
    WORD shnum = GetU16LE(header, 0x3C);
    WORD shstrndx = GetU16LE(header, 0x3E);
    if (shentsize < 64 || shstrndx >= shnum || shoff > fileSize || std::uint64_t(shnum) * shentsize > fileSize - shoff)
        return false;
    std::vector<std::uint8_t> headers;
    if (!readAt(shoff, std::size_t(shnum) * shentsize, headers))
        return false;
    auto section = [&](WORD i, std::uint64_t& offset, std::uint64_t& size, DWORD& name, DWORD& type) {
        std::size_t at = std::size_t(i) * shentsize;
        name = GetU32LE(headers, at);
        type = GetU32LE(headers, at + 4);
        offset = GetU32LE(headers, at + 24) | (std::uint64_t(GetU32LE(headers, at + 28)) << 32);
        size = GetU32LE(headers, at + 32) | (std::uint64_t(GetU32LE(headers, at + 36)) << 32);
        return type != 8 /* no bits */ && offset <= fileSize && size <= fileSize - offset;
    };
    std::uint64_t strOff, strSize, off, size;
    DWORD nameAt, type;
    std::vector<std::uint8_t> names;
    if (!section(shstrndx, strOff, strSize, nameAt, type) ||
        !readAt(strOff, static_cast<std::size_t>(strSize), names))
        return false;
    for (WORD i = 0; i < shnum; ++i) {
        if (!section(i, off, size, nameAt, type) || nameAt >= names.size())
            continue;
        std::string_view rest(reinterpret_cast<const char*>(names.data()) + nameAt, names.size() - nameAt);
        if (rest.substr(0, rest.find('\0')) != ".rsrc")
            continue;
        std::vector<std::uint8_t> resources;
        return readAt(off, static_cast<std::size_t>(size), resources) && ReadResFile(resources, table, error);
    }
    table = ResourceTable{}; // code without resources
    return true;
}

bool ReadElfResources(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error) {
    // The callers checked every range against the size.
    return ReadElfResourcesAt(
        bytes.size(),
        [&](std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& out) {
            auto part = bytes.subspan(static_cast<std::size_t>(offset), size);
            out.assign(part.begin(), part.end());
            return true;
        },
        table, error);
}

bool ReadResourceContainer(std::span<const std::uint8_t> bytes, ResourceTable& table, DWORD& error) {
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        return ReadPeResources(bytes, table, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7f" "ELF", 4) == 0)
        return ReadElfResources(bytes, table, error);
    static const std::uint8_t resStart[8] = {0, 0, 0, 0, 0x20, 0, 0, 0};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), resStart, 8) == 0)
        return ReadResFile(bytes, table, error);
    error = ERROR_BAD_FORMAT;
    return false;
}

} // namespace platform
