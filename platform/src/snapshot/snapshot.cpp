/*
 * Captures the machine's state for later comparison. Every registry key with its values is read
 * inside one read transaction, and every file and folder under the machine root's fs folder is
 * recorded with its mode, size and content hash. Keys and files go into maps keyed by case-folded
 * path, so entries that differ only in case collapse into one. Read failures do not stop the walk;
 * they leave an error code in the snapshot, and so does an allocation failure.
 */
#include "platform/snapshot.h"

#include <fstream>
#include <sys/stat.h>

#include "machine/machine_db.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "registry/registry_store.h"

namespace platform {
namespace {

using registry::KeyId;

// Walks the key tree depth first, recording each subkey under its backslash-joined path. Parent
// u"Software" with subkey u"App" gives u"Software\\App", while a root-level key, with an empty
// parentPath, keeps just its own name.
void addKeys(registry::Connection& c, KeyId parent, const std::u16string& parentPath, MachineSnapshot& snapshot) {
    for (const auto& sub : registry::Subkeys(c, parent)) {
        std::u16string path = parentPath.empty() ? sub.name : parentPath + u"\\" + sub.name;
        RegistryKeyState key{path, {}};
        for (auto& v : registry::Values(c, sub.id))
            key.values.push_back(RegistryValueState{std::move(v.name), v.type, std::move(v.data)});
        snapshot.keys[FoldCase(path)] = std::move(key);
        addKeys(c, sub.id, path, snapshot);
    }
}

// FNV-1a, 64 bits: enough to tell a changed file from an unchanged one.
bool hashFile(const std::filesystem::path& path, std::uint64_t& hash) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // FNV-1a 64-bit offset basis; the multiplier below is its prime. Each byte is xored in first,
    // then multiplied.
    hash = 14695981039346656037ull;
    char buffer[65536];
    // Loops while a full buffer was read or a final short read returned bytes, so a trailing
    // partial chunk is hashed too. Only a bad stream counts as failure; end of file does not.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    return !in.bad();
}

void addFiles(MachineSnapshot& snapshot) {
    std::error_code ec;
    auto fs = MachineRoot() / "fs";
    if (!std::filesystem::exists(fs, ec))
        return;
    // Drive folders themselves come and go as drives are first used; what they hold counts.
    for (std::filesystem::recursive_directory_iterator it(fs, ec), end; !ec && it != end; it.increment(ec)) {
        // Depth 0 entries are the drive folders directly under fs.
        if (it.depth() == 0)
            continue;
        struct stat st {};
        // lstat records a symbolic link as itself rather than its target. An entry that fails is
        // skipped and marks the snapshot incomplete.
        if (::lstat(it->path().c_str(), &st) != 0) {
            snapshot.error = ERROR_READ_FAULT;
            continue;
        }
        FileState file;
        file.path = WindowsPathOf(it->path());
        file.directory = S_ISDIR(st.st_mode);
        file.mode = st.st_mode;
        // Only regular files get a size and a hash; other entries keep the FileState defaults.
        if (S_ISREG(st.st_mode)) {
            file.size = static_cast<std::uint64_t>(st.st_size);
            if (!hashFile(it->path(), file.hash))
                snapshot.error = ERROR_READ_FAULT;
        }
        snapshot.files[FoldCase(file.path)] = std::move(file);
    }
    if (ec)
        snapshot.error = ERROR_READ_FAULT;
}

} // namespace

MachineSnapshot TakeMachineSnapshot() {
    MachineSnapshot snapshot;
    try {
        DWORD error = machine_db::Transact(machine_db::Access::Read, [&](machine_db::Connection& c) -> DWORD {
            // keys starts empty on each run of the callback.
            snapshot.keys.clear();
            addKeys(c, registry::kHiveLevel, u"", snapshot);
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            snapshot.error = error;
        // Files are gathered after the registry transaction returns, even when it failed.
        addFiles(snapshot);
    } catch (const std::bad_alloc&) {
        snapshot.error = ERROR_OUTOFMEMORY;
    }
    return snapshot;
}

} // namespace platform
