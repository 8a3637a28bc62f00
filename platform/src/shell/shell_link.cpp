// The shell link object: IShellLinkW and IPersistFile over one link.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "shell_link_format.h"
#include "shell_objects.h"

namespace platform::shell {
namespace {

// Windows keeps a link's path within MAX_PATH and its other texts within
// an info tip's 1,024 characters.
constexpr std::size_t kMaxPathChars = MAX_PATH - 1;
// Both limits leave one character for the terminator.
constexpr std::size_t kMaxTextChars = 1023;

HRESULT CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
    if (!buffer || size <= 0)
        return E_INVALIDARG;
    // Truncates to fit: size 4 with "abcdef" yields "abc" and a terminator, still S_OK.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return S_OK;
}

HRESULT SetText(LPCWSTR text, std::u16string& field, std::size_t max) {
    // A null text clears the field; a text over the limit leaves the field unchanged.
    std::u16string value = text ? std::u16string(text) : std::u16string();
    if (value.size() > max)
        return E_INVALIDARG;
    field = std::move(value);
    return S_OK;
}

// Created holding one reference that CreateShellLink owns; both interfaces share references_, so
// the object is deleted when the total reaches zero.
class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    // IUnknown (both interfaces share one count)
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // IUnknown is answered through IShellLinkW, so every query for it returns the same
        // pointer.
        if (iid == IID_IUnknown || iid == IID_IShellLinkW)
            *object = static_cast<IShellLinkW*>(this);
        else if (iid == IID_IPersistFile)
            *object = static_cast<IPersistFile*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IShellLinkW
    HRESULT GetPath(LPWSTR file, int size, void*, DWORD) override {
        HRESULT hr = CopyOut(link_.target, file, size);
        // An empty target still writes an empty string but returns S_FALSE.
        return SUCCEEDED(hr) && link_.target.empty() ? S_FALSE : hr;
    }
    HRESULT GetDescription(LPWSTR name, int size) override { return CopyOut(link_.description, name, size); }
    HRESULT SetDescription(LPCWSTR name) override { return Change(SetText(name, link_.description, kMaxTextChars)); }
    HRESULT GetWorkingDirectory(LPWSTR dir, int size) override {
        return CopyOut(link_.workingDirectory, dir, size);
    }
    HRESULT SetWorkingDirectory(LPCWSTR dir) override {
        return Change(SetText(dir, link_.workingDirectory, kMaxPathChars));
    }
    HRESULT GetArguments(LPWSTR args, int size) override { return CopyOut(link_.arguments, args, size); }
    HRESULT SetArguments(LPCWSTR args) override { return Change(SetText(args, link_.arguments, kMaxTextChars)); }
    HRESULT GetShowCmd(int* showCmd) override {
        if (!showCmd)
            return E_POINTER;
        *showCmd = static_cast<int>(link_.showCommand);
        return S_OK;
    }
    HRESULT SetShowCmd(int showCmd) override {
        // The format keeps normal, maximised and minimised; anything else opens normally.
        link_.showCommand = showCmd == SW_SHOWMAXIMIZED || showCmd == SW_SHOWMINNOACTIVE ? showCmd : SW_SHOWNORMAL;
        dirty_ = true;
        return S_OK;
    }
    HRESULT GetIconLocation(LPWSTR iconPath, int size, int* icon) override {
        if (!icon)
            return E_POINTER;
        *icon = link_.iconIndex;
        // The index is written even when the buffer is rejected with E_INVALIDARG.
        return CopyOut(link_.iconLocation, iconPath, size);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int icon) override {
        HRESULT hr = SetText(iconPath, link_.iconLocation, kMaxPathChars);
        // The index changes only together with an accepted path.
        if (SUCCEEDED(hr))
            link_.iconIndex = icon;
        return Change(hr);
    }
    HRESULT SetPath(LPCWSTR file) override {
        std::u16string path;
        DWORD error;
        // The path is normalised before the length check, so the limit applies to the stored form.
        if (!file || !*file || !NormalizeWindowsPath(file, path, error) || path.size() > kMaxPathChars)
            return E_INVALIDARG;
        link_.target = path;
        dirty_ = true;
        return S_OK;
    }

    // IPersistFile
    HRESULT GetClassID(CLSID* classId) override {
        if (!classId)
            return E_POINTER;
        *classId = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR fileName, DWORD) override {
        std::filesystem::path host;
        DWORD error;
        // The Windows name is resolved to a host path, and that is what gets read.
        if (!fileName || !ResolveWindowsPath(fileName, host, error))
            return E_INVALIDARG;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(host, ec))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        // Files larger than kMaxLinkBytes are refused before any reading.
        if (std::filesystem::file_size(host, ec) > kMaxLinkBytes)
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        std::ifstream in(host, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LinkData read;
        // A decode failure leaves the current link, file name and dirty flag untouched.
        if (!DecodeLink(bytes, read))
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        link_ = std::move(read);
        // The name is kept as given, for Save and GetCurFile.
        file_ = fileName;
        dirty_ = false;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR fileName, BOOL remember) override {
        // A null name saves to the current file, and fails when there is none.
        std::u16string name = fileName ? std::u16string(fileName) : file_;
        if (name.empty())
            return E_INVALIDARG;
        // Target metadata goes into a copy, so link_ and the dirty flag are not changed by it.
        LinkData link = link_;
        // The target's attributes, times and size go into the header when it exists.
        WIN32_FIND_DATAW target{};
        HANDLE find = link.target.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(link.target.c_str(), &target);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            link.fileAttributes = target.dwFileAttributes;
            link.creationTime = FileTimeValue(target.ftCreationTime);
            link.accessTime = FileTimeValue(target.ftLastAccessTime);
            link.writeTime = FileTimeValue(target.ftLastWriteTime);
            // Only the low 32 bits of the target's size are stored.
            link.fileSize = target.nFileSizeLow;
        }
        auto bytes = EncodeLink(link);
        HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        // The error is read before CloseHandle can change it; a short write with no error reports
        // ERROR_WRITE_FAULT.
        DWORD error = GetLastError();
        CloseHandle(f);
        if (!ok || written != bytes.size())
            return HRESULT_FROM_WIN32(ok ? ERROR_WRITE_FAULT : error);
        // Saving to the current file always clears the dirty flag; saving elsewhere does so only
        // when remember is set.
        if (remember || !fileName) {
            file_ = name;
            dirty_ = false;
        }
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* fileName) override {
        if (!fileName)
            return E_POINTER;
        // Always allocates, an empty string when no file is known, which returns S_FALSE; the
        // caller frees it with CoTaskMemFree.
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((file_.size() + 1) * 2));
        if (!copy)
            return E_OUTOFMEMORY;
        std::copy(file_.begin(), file_.end(), copy);
        copy[file_.size()] = 0;
        *fileName = copy;
        return file_.empty() ? S_FALSE : S_OK;
    }

private:
    static std::uint64_t FileTimeValue(const FILETIME& t) {
        // Joins the two halves into one 64-bit count.
        return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    }
    // Marks the link changed only when the setter succeeded.
    HRESULT Change(HRESULT hr) {
        if (SUCCEEDED(hr))
            dirty_ = true;
        return hr;
    }

    std::atomic<ULONG> references_{1};
    LinkData link_;
    std::u16string file_;
    bool dirty_ = false;
};

} // namespace

HRESULT CreateShellLink(REFIID iid, void** object) {
    // QueryInterface adds the caller's reference, then Release drops the creator's; when the
    // interface is refused the count reaches zero and the object is deleted.
    auto* link = new ShellLink();
    HRESULT hr = link->QueryInterface(iid, object);
    link->Release();
    return hr;
}

} // namespace platform::shell
