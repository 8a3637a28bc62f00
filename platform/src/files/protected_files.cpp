#include "platform/protected_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "machine/machine_db.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

const bool g_schema =
    (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS protected_folders (path TEXT PRIMARY KEY)"), true);

// The key of a Windows path: folded, backslashes only, no final separator.
std::string KeyOf(std::u16string path) {
    std::replace(path.begin(), path.end(), u'/', u'\\');
    while (path.size() > 3 && path.back() == u'\\')
        path.pop_back();
    return ToUtf8(FoldCase(path));
}

} // namespace

DWORD ProtectMachineFolders() {
    std::vector<std::string> folders;
    std::error_code ec;
    const std::filesystem::path drives = MachineRoot() / "fs";
    for (std::filesystem::recursive_directory_iterator it(drives, ec), end; !ec && it != end; it.increment(ec))
        if (it.depth() > 0 && it->is_directory(ec) && !it->is_symlink(ec))
            folders.push_back(KeyOf(WindowsPathOf(it->path())));
    if (ec)
        return ERROR_READ_FAULT;
    return machine_db::Transact(machine_db::Access::Write, [&](machine_db::Connection& c) -> DWORD {
        for (const std::string& folder : folders)
            c.Exec("INSERT OR IGNORE INTO protected_folders (path) VALUES (?)", {machine_db::Text{folder}});
        return ERROR_SUCCESS;
    });
}

} // namespace platform

using namespace platform;

extern "C" BOOL SfcIsFileProtected(HANDLE, LPCWSTR protFileName) {
    if (!protFileName || !*protFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool found = false;
    const std::string key = KeyOf(protFileName);
    const DWORD rc = machine_db::Transact(machine_db::Access::Read, [&](machine_db::Connection& c) -> DWORD {
        machine_db::Query q(c, "SELECT 1 FROM protected_folders WHERE path = ?", {machine_db::Text{key}});
        found = q.Next();
        return ERROR_SUCCESS;
    });
    SetLastError(rc == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : rc);
    return found ? TRUE : FALSE;
}
