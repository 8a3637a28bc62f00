// Writes a resource-only library: a 64-bit PE file whose one section holds
// the resource directory and data, no code and no entry point.
#include <algorithm>
#include <map>

#include "platform/bytes.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform {
namespace {

// The headers take the first 0x200 bytes of the file, and the one section sits at the first
// 0x1000-aligned address after them.
constexpr DWORD kFileAlign = 0x200;
constexpr DWORD kSectionAlign = 0x1000;
constexpr DWORD kRsrcRva = 0x1000;

// Rounds v up to a multiple of a: alignUp(0x345, 0x200) is 0x400.
std::size_t alignUp(std::size_t v, std::size_t a) { return (v + a - 1) / a * a; }

// Directory order: named entries first (by upper-case name), then numbers ascending.
struct IdOrder {
    // Names compare in folded case, so two names that differ only in case are one key in the maps
    // below.
    bool operator()(const ResourceId& a, const ResourceId& b) const {
        if (a.isName != b.isName)
            return a.isName;
        return a.isName ? FoldCase(a.name) < FoldCase(b.name) : a.number < b.number;
    }
};

using LanguageMap = std::map<WORD, const ResourceEntry*>;
using NameMap = std::map<ResourceId, LanguageMap, IdOrder>;
using TypeMap = std::map<ResourceId, NameMap, IdOrder>;

// A directory is a 16-byte header plus 8 bytes per entry, so three entries take 40 bytes.
std::size_t dirSize(std::size_t count) { return 16 + 8 * count; }

// Two zero 16-bit version fields come before the counts of named and numbered entries.
void writeDirHeader(ByteWriter& w, std::size_t named, std::size_t numbered) {
    w.u32le(0); // characteristics
    w.u32le(0); // time stamp
    w.u16le(0);
    w.u16le(0);
    w.u16le(static_cast<WORD>(named));
    w.u16le(static_cast<WORD>(numbered));
}

template <class Map> std::size_t countNamed(const Map& m) {
    return static_cast<std::size_t>(std::count_if(m.begin(), m.end(), [](auto& kv) { return kv.first.isName; }));
}

// Lays out the section as root directory, name directories, language directories, 16-byte data
// entries, string pool, then each resource's bytes aligned to 8. A first pass works out every
// offset, and the writing pass below emits the parts in the same order so those offsets hold.
std::vector<std::uint8_t> buildSection(const TypeMap& types) {
    // Offsets, in the order the parts are written.
    std::size_t offset = dirSize(types.size());
    std::map<const NameMap*, std::size_t> nameDirs;
    std::map<const LanguageMap*, std::size_t> langDirs;
    for (auto& [type, names] : types) {
        nameDirs[&names] = offset;
        offset += dirSize(names.size());
    }
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names) {
            langDirs[&langs] = offset;
            offset += dirSize(langs.size());
        }
    std::map<const ResourceEntry*, std::size_t> dataEntries;
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names)
            for (auto& [lang, entry] : langs) {
                dataEntries[entry] = offset;
                offset += 16;
            }
    std::map<std::u16string, std::size_t> strings;
    for (auto& [type, names] : types) {
        // Type names and resource names share one pool, with each distinct text stored once.
        for (const ResourceId* id : {&type}) {
            if (id->isName && !strings.count(id->name)) {
                strings[id->name] = offset;
                // Each string is a 16-bit length and its UTF-16 units with no terminator, so "AB"
                // takes 6 bytes.
                offset += 2 + 2 * id->name.size();
            }
        }
        for (auto& [name, langs] : names)
            if (name.isName && !strings.count(name.name)) {
                strings[name.name] = offset;
                offset += 2 + 2 * name.name.size();
            }
    }
    std::map<const ResourceEntry*, std::size_t> data;
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names)
            for (auto& [lang, entry] : langs) {
                offset = alignUp(offset, 8);
                data[entry] = offset;
                offset += entry->data.size();
            }

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    auto idField = [&](const ResourceId& id) {
        // A set high bit marks the id as an offset into the string pool.
        return id.isName ? static_cast<DWORD>(0x80000000u | strings[id.name]) : DWORD(id.number);
    };
    writeDirHeader(w, countNamed(types), types.size() - countNamed(types));
    for (auto& [type, names] : types) {
        w.u32le(idField(type));
        // The high bit on the offset marks a subdirectory; language entries leave it clear, so
        // they point at a data entry instead.
        w.u32le(static_cast<DWORD>(0x80000000u | nameDirs[&names]));
    }
    for (auto& [type, names] : types) {
        writeDirHeader(w, countNamed(names), names.size() - countNamed(names));
        for (auto& [name, langs] : names) {
            w.u32le(idField(name));
            w.u32le(static_cast<DWORD>(0x80000000u | langDirs[&langs]));
        }
    }
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names) {
            writeDirHeader(w, 0, langs.size());
            for (auto& [lang, entry] : langs) {
                w.u32le(lang);
                w.u32le(static_cast<DWORD>(dataEntries[entry]));
            }
        }
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names)
            for (auto& [lang, entry] : langs) {
                // A data entry holds an address in the loaded image, the section offset plus
                // 0x1000, since the section loads there.
                w.u32le(static_cast<DWORD>(kRsrcRva + data[entry]));
                w.u32le(static_cast<DWORD>(entry->data.size()));
                w.u32le(0); // code page
                w.u32le(0);
            }
    // The pool map is ordered by text, so the strings are re-sorted into offset order before
    // writing.
    std::vector<std::pair<std::size_t, std::u16string>> ordered;
    for (auto& [text, at] : strings)
        ordered.emplace_back(at, text);
    std::sort(ordered.begin(), ordered.end());
    for (auto& [at, text] : ordered) {
        w.u16le(static_cast<WORD>(text.size()));
        w.u16string(text);
    }
    for (auto& [type, names] : types)
        for (auto& [name, langs] : names)
            for (auto& [lang, entry] : langs) {
                // Mirrors the alignUp of the first pass; out started empty, so its size equals the
                // section offset.
                w.zeros(alignUp(out.size(), 8) - out.size());
                w.bytes(entry->data.data(), entry->data.size());
            }
    return out;
}

} // namespace

std::vector<std::uint8_t> WriteResourceLibrary(const ResourceTable& table) {
    TypeMap types;
    for (const auto& e : table.entries)
        types[e.type][e.name][e.language] = &e;
    std::vector<std::uint8_t> section = buildSection(types);
    DWORD rawSize = static_cast<DWORD>(alignUp(section.size(), kFileAlign));
    DWORD virtualSize = static_cast<DWORD>(section.size());
    // A 0x345-byte section gives a raw size of 0x400 and an image size of 0x2000.
    DWORD imageSize = static_cast<DWORD>(kRsrcRva + alignUp(section.size(), kSectionAlign));

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.ascii("MZ");
    // Zeros up to 0x3C, where the offset of the PE header is stored; 0x40 points just past that
    // field.
    w.zeros(0x3C - 2);
    w.u32le(0x40); // where the PE header starts
    w.ascii(std::string_view("PE\0\0", 4));
    // File header.
    w.u16le(0x8664); // x64
    w.u16le(1);      // one section
    w.u32le(0);      // time stamp: builds are reproducible
    w.u32le(0);
    w.u32le(0);
    // 112 bytes of PE32+ fields plus 16 data directories of 8 bytes each.
    w.u16le(240);    // size of the optional header
    w.u16le(0x2022); // executable image, large addresses, DLL
    // Optional header (PE32+).
    w.u16le(0x20B);
    w.u8(0);
    w.u8(0);
    w.u32le(0);           // size of code
    w.u32le(rawSize);     // size of initialized data
    w.u32le(0);           // size of uninitialized data
    w.u32le(0);           // entry point: none, resources only
    w.u32le(0);           // base of code
    w.u64le(0x180000000); // image base
    w.u32le(kSectionAlign);
    w.u32le(kFileAlign);
    w.u16le(6); // OS version
    w.u16le(0);
    w.u16le(0); // image version
    w.u16le(0);
    w.u16le(6); // subsystem version
    w.u16le(0);
    w.u32le(0);
    w.u32le(imageSize);
    w.u32le(kFileAlign); // size of headers
    w.u32le(0);          // checksum
    w.u16le(2);          // Windows GUI subsystem
    w.u16le(0x0140);     // dynamic base, NX compatible
    w.u64le(0x100000);   // stack reserve
    w.u64le(0x1000);
    w.u64le(0x100000); // heap reserve
    w.u64le(0x1000);
    w.u32le(0);
    w.u32le(16); // data directories
    for (int i = 0; i < 16; ++i) {
        // Directory 2 is the resource table, and it covers the whole section.
        w.u32le(i == 2 ? kRsrcRva : 0);
        w.u32le(i == 2 ? virtualSize : 0);
    }
    // Section table.
    w.ascii(std::string_view(".rsrc\0\0\0", 8));
    w.u32le(virtualSize);
    w.u32le(kRsrcRva);
    w.u32le(rawSize);
    // The section's raw data starts right after the headers, at 0x200.
    w.u32le(kFileAlign);
    w.u32le(0);
    w.u32le(0);
    w.u16le(0);
    w.u16le(0);
    w.u32le(0x40000040); // initialized data, readable
    // The headers end at 0x170, so this pads them out to 0x200.
    w.zeros(kFileAlign - out.size());
    w.bytes(section.data(), section.size());
    // Pads the section out to its raw size.
    w.zeros(rawSize - section.size());
    return out;
}

} // namespace platform
