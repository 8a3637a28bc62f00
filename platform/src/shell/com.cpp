// COM per thread, the task allocator, and item lists of known folders.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/known_folders.h"
#include "platform/shell.h"
#include "shell_objects.h"

// An item list of this machine is the path of a folder, zero-terminated.
struct ITEMIDLIST {};

namespace {

// Count of CoInitializeEx calls not yet undone on this thread; CoCreateInstance needs it above
// zero.
thread_local int t_comInits = 0;

class TaskAllocator final : public IMalloc {
public:
    // With fixed reference counts, a returned pointer needs no AddRef.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (!(iid == IID_IUnknown || iid == IID_IMalloc)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    // One allocator for the process; it is never freed.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, SIZE_T size) override { return std::realloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
};

} // namespace

// The first call on a thread returns S_OK and later ones S_FALSE; the concurrency flags are
// ignored.
HRESULT CoInitializeEx(LPVOID, DWORD) { return t_comInits++ == 0 ? S_OK : S_FALSE; }
HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, 0); }

void CoUninitialize() {
    // Extra calls leave the count at zero.
    if (t_comInits > 0)
        --t_comInits;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (t_comInits == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The shell link is the only known class, created in this process with no aggregation.
    if (classId == CLSID_ShellLink)
        return platform::shell::CreateShellLink(iid, object);
    return REGDB_E_CLASSNOTREG;
}

// A zero-size request still gets a one-byte block, so success never returns a null pointer.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(LPVOID block) { std::free(block); }

HRESULT SHGetMalloc(IMalloc** malloc) {
    static TaskAllocator allocator;
    if (!malloc)
        return E_INVALIDARG;
    *malloc = &allocator;
    return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* idList) {
    if (!idList)
        return E_INVALIDARG;
    *idList = nullptr;
    std::u16string path;
    // Flag bits such as CSIDL_FLAG_CREATE are stripped before the folder is looked up.
    if (!platform::KnownFolderPath(csidl & ~CSIDL_FLAG_MASK, path))
        return E_INVALIDARG;
    // The list holds the path and its terminator; the caller frees it with ILFree.
    auto* list = static_cast<ITEMIDLIST*>(CoTaskMemAlloc((path.size() + 1) * sizeof(WCHAR)));
    if (!list)
        return E_OUTOFMEMORY;
    std::memcpy(static_cast<void*>(list), path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    *idList = list;
    return S_OK;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST idList, LPWSTR path) {
    if (!idList || !path)
        return FALSE;
    std::u16string text(reinterpret_cast<const WCHAR*>(idList));
    // The caller's buffer is taken to hold MAX_PATH characters; a longer path yields an empty
    // string and FALSE.
    if (text.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::memcpy(path, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

void ILFree(LPITEMIDLIST idList) { CoTaskMemFree(idList); }
