/*
 * Lists a folder once at construction and answers name look-ups from that snapshot. The
 * constructor resolves the Windows folder to a host path and records each entry's name, and
 * whether it is a regular file or a link. Locate maps a Windows leaf name to a host path against
 * those entries. Added updates the snapshot after the caller creates a file there; nothing rereads
 * the folder.
 */
#include "files/listed_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/files_internal.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

ListedFolder::ListedFolder(std::u16string windowsPath) : windows_(std::move(windowsPath)) {
    // The folder as written is the usual case, opened in one look-up.
    std::u16string normalized;
    DWORD normalError = 0;
    int dir = NormalizeWindowsPath(windows_, normalized, normalError)
                  ? files::OpenFolderAsWritten(normalized, host_)
                  : -1;
    resolved_ = dir >= 0;
    // True when the path needs no normalizing and has no final backslash. Locate can then join a
    // plain leaf onto windows_ directly.
    normalForm_ = normalized == windows_ && windows_.back() != u'\\';
    if (!resolved_) {
        DWORD error = 0;
        std::filesystem::path host;
        // The full resolver is the fallback. A folder that resolves but cannot be opened stays
        // resolved with no entries, so Locate still builds host paths.
        resolved_ = ResolveWindowsPath(windows_, host, error);
        if (!resolved_)
            return;
        host_ = host.native();
        dir = ::open(host_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return; // a folder not made yet holds nothing
    }
    files::ListFolder(dir, [&](const char* name, unsigned char type) {
        Entry e{name, type == DT_REG, type == DT_LNK};
        // When the listing leaves the type unknown, fstatat without following links decides it, so
        // a link is still seen as a link.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                e.regularFile = S_ISREG(st.st_mode);
                e.link = S_ISLNK(st.st_mode);
            }
        }
        entries_.push_back(std::move(e));
        return true;
    });
    ::close(dir);
}

bool ListedFolder::Locate(const std::u16string& name, std::string& host, bool& regularFile) const {
    regularFile = false;
    if (!resolved_)
        return false;
    // The name as the path resolver takes it (trailing dots and blanks go,
    // bad characters and lengths are refused); it must stay in the folder.
    // A plain name needs no normalizing of the whole path.
    std::u16string_view leaf;
    std::u16string normal;
    if (!normalForm_ || !files::PlainLeafName(name, leaf) ||
        windows_.size() + 1 + leaf.size() >= files::kMaxLongPath) {
        DWORD error = 0;
        const std::u16string prefix = windows_ + u"\\";
        // The name must normalize to exactly one component directly under the folder; e.g. "..\x"
        // under "C:\Data" becomes "C:\x" and is refused.
        if (!NormalizeWindowsPath(prefix + name, normal, error) || normal.size() <= prefix.size() ||
            normal.compare(0, prefix.size(), prefix) != 0 ||
            normal.find(u'\\', prefix.size()) != std::u16string::npos)
            return false;
        leaf = std::u16string_view(normal).substr(prefix.size());
    }
    const std::string written = ToUtf8(leaf);
    const Entry* found = nullptr;
    // An exact byte match wins; only without one is a case-insensitive match taken. A link found
    // either way is refused.
    for (const auto& e : entries_)
        if (e.name == written) {
            found = &e;
            break;
        }
    if (!found)
        for (const auto& e : entries_)
            if (files::SameNameNoCase(e.name.c_str(), leaf)) {
                found = &e;
                break;
            }
    if (found && found->link)
        return false;
    host = host_;
    host += '/';
    // An unlisted name still yields a host path in its own spelling, with regularFile false.
    host += found ? found->name : written;
    regularFile = found && found->regularFile;
    return true;
}

std::vector<std::string> ListedFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& e : entries_)
        names.push_back(e.name);
    return names;
}

// Marks the name as a regular, non-link file, updating an existing entry instead of adding a
// duplicate.
void ListedFolder::Added(const std::string& hostName) {
    for (auto& e : entries_)
        if (e.name == hostName) {
            e.regularFile = true;
            e.link = false;
            return;
        }
    entries_.push_back({hostName, true, false});
}

} // namespace platform
