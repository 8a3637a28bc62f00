// FindFirstFile/FindNextFile: a search takes a snapshot of the matching
// entries of one folder, sorted by name, and hands them out one by one.
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "files_internal.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform::files {
namespace {

class FindObject : public KernelObject {
  public:
    std::vector<WIN32_FIND_DATAW> entries;
    std::size_t next = 0;
};

bool isSep(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Windows wildcards over folded names: '*' any run, '?' any one character.
bool matches(std::u16string_view pattern, std::u16string_view name) {
    std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

FILETIME fileTimeOf(const struct timespec& t) {
    // 100-nanosecond intervals since 1601-01-01.
    ULONGLONG ticks = (static_cast<ULONGLONG>(t.tv_sec) + 11644473600ull) * 10000000ull +
                      static_cast<ULONGLONG>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

WIN32_FIND_DATAW findDataOf(std::u16string_view name, const struct stat& st) {
    WIN32_FIND_DATAW data{};
    data.dwFileAttributes = AttributesOf(st);
    data.ftCreationTime = fileTimeOf(st.st_ctim);
    data.ftLastAccessTime = fileTimeOf(st.st_atim);
    data.ftLastWriteTime = fileTimeOf(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
    std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), n, data.cFileName);
    return data;
}

bool badPatternChar(char16_t c) {
    return c < 32 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u':';
}

// A name without wildcards that the path rules keep as written (no trailing
// dot or blank, not "." or ".."): it can match one entry only.
bool isPlainName(std::u16string_view leaf) {
    return leaf.find_first_of(u"*?") == std::u16string_view::npos && leaf.back() != u'.' &&
           leaf.back() != u' ';
}

// The one entry a plain name matches, found by resolving it in the folder
// rather than by listing the folder; false when there is none (the full
// search then tells why).
bool findPlainName(const std::u16string& folder, std::u16string_view leaf, WIN32_FIND_DATAW& entry) {
    std::u16string path = folder;
    if (path.back() != u'\\')
        path += u'\\';
    path += leaf;
    ResolvedText found;
    DWORD error;
    if (!ResolveNormalized(path, found.host, error, &found.st, &found.exists) || !found.exists)
        return false;
    entry = findDataOf(platform::ToUtf16(std::string_view(found.host).substr(found.host.rfind('/') + 1)),
                       found.st);
    return true;
}

} // namespace
} // namespace platform::files

using namespace platform::files;

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW findData) {
    if (!pattern)
        return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (!findData)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::u16string text = Arg(pattern);
    std::size_t cut = text.size();
    while (cut > 0 && !isSep(text[cut - 1]) && !(cut == 2 && text[1] == u':'))
        --cut;
    std::u16string folder = cut ? text.substr(0, cut) : u".";
    const std::u16string_view given = std::u16string_view(text).substr(cut);
    // Folding changes no wildcard, dot, blank or refused character: the
    // checks and a plain name's look-up take the name as given.
    if (given.empty())
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (std::any_of(given.begin(), given.end(), badPatternChar))
        return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);

    std::u16string normalized;
    DWORD error;
    if (!platform::NormalizeWindowsPath(folder, normalized, error))
        return Fail(error, INVALID_HANDLE_VALUE);
    auto search = std::make_shared<FindObject>();
    if (isPlainName(given)) {
        WIN32_FIND_DATAW entry;
        if (findPlainName(normalized, given, entry)) {
            search->entries.push_back(entry);
            *findData = search->entries[search->next++];
            return platform::InsertHandle(std::move(search));
        }
    }
    std::u16string leaf = platform::FoldCase(given);
    if (leaf == u"*.*")
        leaf = u"*"; // every name, with or without an extension
    // The folder opened as written is the usual case; else the resolver
    // finds it (another case) or tells why there is none.
    ResolvedText dirFound;
    int dir = OpenFolderAsWritten(normalized, dirFound.host);
    if (dir >= 0) {
        dirFound.exists = ::fstat(dir, &dirFound.st) == 0;
    } else if (!ResolveNormalized(normalized, dirFound.host, error, &dirFound.st, &dirFound.exists)) {
        return Fail(error, INVALID_HANDLE_VALUE);
    }
    const struct stat& st = dirFound.st;
    if (!dirFound.exists || !S_ISDIR(st.st_mode)) {
        if (dir >= 0)
            ::close(dir);
        return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    }
    if (dir < 0)
        dir = ::open(dirFound.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;
    // Every folder but a drive's root lists itself and its parent.
    if (normalized.size() > 3) {
        for (std::u16string_view dots : {u".", u".."})
            if (matches(leaf, dots))
                search->entries.push_back(findDataOf(dots, st));
    }
    if (dir >= 0) {
        ListFolder(dir, [&](const char* name, unsigned char) {
            if ((name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0))
                return true;
            std::u16string wide = platform::ToUtf16(name);
            std::u16string folded = platform::FoldCase(wide);
            if (!matches(leaf, folded))
                return true;
            struct stat entrySt;
            // Links are no part of the machine's file system.
            if (::fstatat(dir, name, &entrySt, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(entrySt.st_mode))
                return true;
            found.emplace_back(folded, findDataOf(wide, entrySt));
            return true;
        });
        ::close(dir);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found)
        search->entries.push_back(f.second);
    if (search->entries.empty())
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    *findData = search->entries[search->next++];
    return platform::InsertHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
    auto search = platform::LookupHandleAs<FindObject>(find);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!findData)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES, FALSE);
    *findData = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!platform::LookupHandleAs<FindObject>(find) || !platform::RemoveHandle(find))
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
