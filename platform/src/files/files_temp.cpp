// Temporary file names, the temporary folder, full path names and the
// current directory.
#include <atomic>
#include <random>

#include "files_internal.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/known_folders.h"
#include "platform/paths.h"

using namespace platform::files;

namespace {

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }

// Upper-case hexadecimal without leading zeros, e.g. 0x1A gives "1A" and 0 gives "0".
std::u16string hex(UINT value) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out;
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return out;
}

// Where a search for a free number starts; differs between processes.
UINT nextStart() {
    // Seeded once from random_device, so processes usually start at different numbers. fetch_add
    // gives each call in this process the next value, across threads too.
    static std::atomic<UINT> counter{std::random_device{}()};
    return counter.fetch_add(1);
}

} // namespace

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
    if (!pathName || !tempFileName)
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::filesystem::path host;
    DWORD error;
    struct stat st;
    if (!Resolve(pathName, host, error) || !Stat(host, st) || !S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY, 0u);
    // The name is built from the caller's own text, not from the resolved host path, so a Windows
    // path is returned.
    std::u16string base = Arg(pathName);
    if (!base.empty() && !isSep(base.back()))
        base += u'\\';
    base += Arg(prefix).substr(0, 3); // Windows keeps only three characters of the prefix

    auto nameFor = [&](UINT number) { return base + hex(number) + u".TMP"; };
    // 0xFFFF gives the longest suffix, four hex digits, so if it fits every numbered name fits;
    // e.g. base "C:\T\abc" gives "C:\T\abcFFFF.TMP".
    if (nameFor(0xFFFF).size() >= MAX_PATH)
        return Fail(ERROR_BUFFER_OVERFLOW, 0u);
    // Only the low 16 bits count, so 0x10000 acts like 0 and a file gets created.
    unique &= 0xFFFF;
    if (unique) {
        // A caller-chosen number: the name only, nothing is created.
        CopyOut(nameFor(unique), tempFileName, MAX_PATH);
        return unique;
    }
    const UINT start = nextStart();
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Maps the counter onto 1..0xFFFF and skips 0; e.g. start 0xFFFE tries 0xFFFF first, then
        // 1.
        UINT number = (start + i) % 0xFFFF + 1;
        std::u16string name = nameFor(number);
        // CREATE_NEW makes the file only if the name is free. A taken name fails with
        // ERROR_FILE_EXISTS and the search moves on.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            CopyOut(name, tempFileName, MAX_PATH);
            return number;
        }
        // Any other failure ends the search and keeps that error as the last error.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return 0;
    }
    return Fail(ERROR_FILE_EXISTS, 0u);
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    if (!pathName || !tempFileName)
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string path = Arg(pathName);
    std::u16string pfx = Arg(prefix);
    WCHAR wide[MAX_PATH];
    // A null prefix is passed on as null, not as an empty string.
    UINT number = GetTempFileNameW(path.c_str(), prefix ? pfx.c_str() : nullptr, unique, wide);
    if (!number)
        return 0;
    std::string ansi = platform::WideToAnsi(wide);
    if (ansi.size() >= MAX_PATH) {
        // A file exists only if the wide call picked the number itself, so only then is it removed
        // before failing.
        if (!unique)
            DeleteFileW(wide);
        return Fail(ERROR_BUFFER_OVERFLOW, 0u);
    }
    CopyOut(ansi, tempFileName, MAX_PATH);
    return number;
}

namespace {

// TMP, else TEMP, else the user's profile, else the Windows folder; with a final backslash.
std::u16string tempPath() {
    std::u16string value;
    if (!platform::GetWindowsEnvironmentVariable(u"TMP", value) &&
        !platform::GetWindowsEnvironmentVariable(u"TEMP", value) &&
        !platform::GetWindowsEnvironmentVariable(u"USERPROFILE", value))
        value = u"C:\\Windows";
    std::u16string normalized;
    DWORD error;
    // A value that does not normalize is kept as it stands.
    if (platform::NormalizeWindowsPath(value, normalized, error))
        value = normalized;
    // A backslash is appended only when missing, e.g. "C:\Windows" becomes "C:\Windows\".
    if (value.empty() || !isSep(value.back()))
        value += u'\\';
    return value;
}

} // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) { return CopyOut(tempPath(), buffer, bufferLength); }

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    return CopyOut(platform::WideToAnsi(tempPath()), buffer, bufferLength);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (!fileName)
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    std::u16string name = Arg(fileName);
    if (name.empty())
        return Fail(ERROR_INVALID_NAME, 0u);
    std::u16string full;
    DWORD error;
    if (!platform::NormalizeWindowsPath(name, full, error))
        return Fail(error, 0u);
    // A final separator is kept, as Windows does.
    if (isSep(name.back()) && full.back() != u'\\')
        full += u'\\';
    DWORD result = CopyOut(full, buffer, bufferLength);
    // filePart is set only when the path fit in buffer. It is null if the path ends in a
    // backslash; otherwise it points past the last backslash, e.g. at "b.txt" in "C:\a\b.txt".
    if (filePart && result < bufferLength)
        *filePart = full.back() == u'\\' ? nullptr : buffer + full.find_last_of(u'\\') + 1;
    return result;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    return CopyOut(platform::CurrentDirectory(), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    if (!pathName)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD error;
    if (!platform::SetCurrentDirectoryPath(Arg(pathName), error))
        return Fail(error, FALSE);
    return TRUE;
}
