#include "setup_engine/self_delete.h"

#include <string>

#include "uninstall/deletion_guard.h"
#include "system/install_support.h"
#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/uninstall_steps.h"

namespace {

constexpr int kNameAttempts = 64;

std::u16string DoublePercent(std::u16string_view path) {
    std::u16string out;
    for (char16_t c : path) {
        out += c;
        if (c == u'%')
            out += c;
    }
    return out;
}

std::u16string Quoted(std::u16string_view path) { return u"\"" + DoublePercent(path) + u"\""; }

// A batch name that differs per process and per attempt.
std::u16string BatchName(int attempt) {
    return u"DelSelf" + platform::ToUtf16(std::to_string(GetCurrentProcessId())) + u"_" +
           platform::ToUtf16(std::to_string(GetTickCount())) + u"_" + platform::ToUtf16(std::to_string(attempt)) +
           u".bat";
}

bool WriteNewFile(const std::u16string& path, const std::string& bytes, bool& existed) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    existed = file == INVALID_HANDLE_VALUE && (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (!ok)
        DeleteFileW(path.c_str());
    return ok;
}

} // namespace

std::u16string SystemProductFolder() {
    std::u16string folder, system;
    const std::u16string joined = ProductFolder(SystemFolder());
    if (joined.empty() || !PlainFolderPath(joined, folder) || !PlainFolderPath(SystemFolder(), system) ||
        !IsInside(folder, system))
        return {};
    return folder;
}

bool RemoveSystemProductFolder() {
    const std::u16string folder = SystemProductFolder();
    if (folder.empty())
        return false;
    DeleteFolderTree(folder);
    RemoveEmptyParentDirs(folder, SystemFolder());
    return true;
}

bool SelfDeleteBatchText(std::u16string_view programPath, std::u16string_view batchPath, std::string& text,
                         const std::vector<std::u16string>& emptyFolders) {
    const std::u16string program = Quoted(programPath);
    std::u16string wide = u":pepeat \n del " + program + u" \n if exist " + program + u" goto pepeat \n";
    for (const std::u16string& folder : emptyFolders)
        wide += u" rd " + Quoted(folder) + u" \n";
    wide += u" del " + Quoted(batchPath);
    const int chars = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), chars, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost)
        return false;
    text.assign(static_cast<std::size_t>(bytes), '\0');
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), chars, text.data(), bytes, nullptr,
                               &lost) == bytes &&
           !lost;
}

std::u16string CreateSelfDeleteBatch(std::u16string_view folder, std::u16string_view programPath,
                                     const std::vector<std::u16string>& emptyFolders) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::u16string path = JoinPath(folder, BatchName(attempt));
        std::string text;
        if (!SelfDeleteBatchText(programPath, path, text, emptyFolders))
            return {};
        bool existed = false;
        if (WriteNewFile(path, text, existed))
            return path;
        if (!existed)
            return {};
    }
    return {};
}

std::vector<std::u16string> ProgramFoldersToRemove(std::u16string_view programPath) {
    const std::u16string product = SystemProductFolder();
    std::u16string folder, system;
    const std::size_t cut = programPath.rfind(u'\\');
    if (product.empty() || cut == std::u16string_view::npos || !PlainFolderPath(programPath.substr(0, cut), folder) ||
        !PlainFolderPath(SystemFolder(), system) || (!IsInside(folder, product) && !platform::EqualsNoCase(folder, product)))
        return {};
    std::vector<std::u16string> folders;
    while (IsInside(folder, system)) {
        folders.push_back(folder);
        folder.resize(folder.rfind(u'\\'));
    }
    return folders;
}

bool WriteSelfDeleteBatch() {
    WCHAR program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::u16string folder = WindowsFolder();
    if (folder.empty())
        return false;
    // A read-only program file would keep the batch's loop from ever ending.
    const DWORD attributes = GetFileAttributesW(program);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        ((attributes & FILE_ATTRIBUTE_READONLY) &&
         !SetFileAttributesW(program, attributes & ~FILE_ATTRIBUTE_READONLY)))
        return false;
    const std::u16string batch = CreateSelfDeleteBatch(folder, program, ProgramFoldersToRemove(program));
    if (batch.empty())
        return false;
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", batch.c_str(), nullptr, nullptr, SW_HIDE)) > 32;
}
