/*
 * Turns two machine snapshots into readable lines of what changed. Notices about incomplete
 * snapshots come first. Then come registry keys present on only one side, with every value added,
 * removed or changed, and finally files and folders added, removed or changed. joinMaps walks the
 * before map and then the entries found only after, so within each pass lines follow the order of
 * the case-folded keys. A path whose case alone changed shows up as a name change, not as a
 * removal plus an addition.
 */
#include "platform/snapshot.h"

#include <cstdio>

#include "platform/registry.h"
#include "platform/text.h"

namespace platform {
namespace {

// Unknown types print as their number, so type 42 gives "type 42".
std::string typeName(DWORD type) {
    switch (type) {
    case REG_NONE:
        return "REG_NONE";
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "type " + std::to_string(type);
    }
}

std::string describe(const RegistryValueState& v) {
    return typeName(v.type) + ", " + std::to_string(v.data.size()) + " bytes";
}

std::string valueLine(const char* what, const RegistryValueState& v, const std::u16string& key) {
    return std::string(what) + " value \"" + ToUtf8(v.name) + "\" in " + ToUtf8(key);
}

// A mode of 33188 gives "100644".
std::string octal(std::uint32_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "%o", mode);
    return text;
}

using ValuesByName = std::map<std::u16string, const RegistryValueState*>;

// A null key, meaning the side where the key is absent, gives an empty map, so every value on the
// other side reports as added or removed.
ValuesByName byName(const RegistryKeyState* key) {
    ValuesByName values;
    if (key)
        for (const auto& v : key->values)
            values[FoldCase(v.name)] = &v;
    return values;
}

// Either side may be missing (an added or removed key).
void diffValues(const RegistryKeyState* a, const RegistryKeyState* b, std::vector<std::string>& out) {
    // joinMaps never passes two nulls, so at least one side exists. When both do, the after side's
    // path is shown.
    const std::u16string& path = b ? b->path : a->path;
    auto before = byName(a);
    auto after = byName(b);
    for (const auto& [name, v] : before)
        if (!after.count(name))
            out.push_back(valueLine("removed", *v, path) + " (" + describe(*v) + ")");
    for (const auto& [name, v] : after) {
        auto it = before.find(name);
        if (it == before.end()) {
            out.push_back(valueLine("added", *v, path) + " (" + describe(*v) + ")");
        } else if (it->second->type != v->type || it->second->data != v->data) {
            out.push_back(valueLine("changed", *v, path) + " (" + describe(*it->second) + " -> " + describe(*v) +
                          ")");
        }
    }
}

// Calls visit once for each key found in either map, passing nullptr for a missing side. a's keys
// come first in a's order, then b's keys that a lacks.
template <class Map, class Visit> void joinMaps(const Map& a, const Map& b, Visit visit) {
    for (const auto& [key, item] : a) {
        auto it = b.find(key);
        visit(&item, it == b.end() ? nullptr : &it->second);
    }
    for (const auto& [key, item] : b)
        if (!a.count(key))
            visit(nullptr, &item);
}

std::string fileKind(const FileState& f) { return f.directory ? "folder" : "file"; }

void diffFile(const FileState* a, const FileState* b, std::vector<std::string>& out) {
    if (!b) {
        out.push_back("removed " + fileKind(*a) + " " + ToUtf8(a->path));
        return;
    }
    if (!a) {
        out.push_back("added " + fileKind(*b) + " " + ToUtf8(b->path) +
                      (b->directory ? "" : " (" + std::to_string(b->size) + " bytes)"));
        return;
    }
    // Gathers every differing attribute into one line. Content is reported only when the sizes
    // match. A file grown from 3 to 5 bytes with the same mode gives "changed file C:\\x (size 3
    // -> 5)".
    std::vector<std::string> changes;
    // Entries were matched by folded path, so paths here can differ only in case; the old spelling
    // is shown.
    if (a->path != b->path)
        changes.push_back("name " + ToUtf8(a->path));
    if (a->directory != b->directory)
        changes.push_back("kind " + fileKind(*a) + " -> " + fileKind(*b));
    if (a->size != b->size)
        changes.push_back("size " + std::to_string(a->size) + " -> " + std::to_string(b->size));
    else if (a->hash != b->hash)
        changes.push_back("content");
    if (a->mode != b->mode)
        changes.push_back("mode " + octal(a->mode) + " -> " + octal(b->mode));
    if (changes.empty())
        return;
    std::string line = "changed " + fileKind(*b) + " " + ToUtf8(b->path) + " (";
    for (std::size_t i = 0; i < changes.size(); ++i)
        line += (i ? ", " : "") + changes[i];
    out.push_back(line + ")");
}

} // namespace

std::vector<std::string> DiffMachineSnapshots(const MachineSnapshot& before, const MachineSnapshot& after) {
    std::vector<std::string> out;
    if (before.error)
        out.push_back("first snapshot incomplete: error " + std::to_string(before.error));
    if (after.error)
        out.push_back("second snapshot incomplete: error " + std::to_string(after.error));
    joinMaps(before.keys, after.keys, [&](const RegistryKeyState* a, const RegistryKeyState* b) {
        if (!a)
            out.push_back("added key " + ToUtf8(b->path));
        else if (!b)
            out.push_back("removed key " + ToUtf8(a->path));
        // Also runs for added and removed keys, so each of their values gets its own line after
        // the key line.
        diffValues(a, b, out);
    });
    joinMaps(before.files, after.files, [&](const FileState* a, const FileState* b) { diffFile(a, b, out); });
    return out;
}

} // namespace platform
