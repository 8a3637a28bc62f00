#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "machine/machine_db.h"
#include "platform/libraries.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "processes/process_internal.h"

namespace platform {
namespace {

struct Module {
    std::u16string windowsPath;
    std::filesystem::path host;
    void* code = nullptr; // dlopen handle; null for resource-only and data-file loads
    bool dataFile = false;
    bool program = false;
    int references = 1;
    // One of Windows' own libraries, played by the platform: its known name.
    // It stays loaded once loaded, as those do on Windows.
    const char16_t* systemName = nullptr;
    // A file of the machine that lies where one of those would and bears its
    // name: its calls can be taken away as theirs can.
    bool systemFile = false;
    std::shared_ptr<const ResourceTable> resources; // read on first use
};

// The loader lock: recursive, since an entry point may load other libraries.
std::recursive_mutex g_lock;
std::map<ULONG_PTR, std::unique_ptr<Module>> g_modules;

Module& programModule() {
    static Module* program = [] {
        auto m = std::make_unique<Module>();
        m->program = true;
        std::error_code ec;
        m->host = std::filesystem::read_symlink("/proc/self/exe", ec);
        Module* raw = m.get();
        g_modules.emplace(reinterpret_cast<ULONG_PTR>(raw), std::move(m));
        return raw;
    }();
    return *program;
}

// Data-file handles carry the low bit, as on Windows, so they never pass for code.
HMODULE handleOf(Module* m) {
    return reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(m) | (m->dataFile ? 1 : 0));
}

Module* lookup(HMODULE handle) {
    if (!handle)
        return &programModule();
    auto it = g_modules.find(reinterpret_cast<ULONG_PTR>(handle) & ~ULONG_PTR(1));
    return it == g_modules.end() ? nullptr : it->second.get();
}

// A file open for reading by offset; closed when it goes.
class OpenFile {
  public:
    explicit OpenFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    // Exactly `size` bytes at `offset`, or false.
    bool readAt(std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& out) const {
        out.resize(size);
        for (std::size_t done = 0; done < size;) {
            ssize_t got = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    // The whole file, up to where it ends now.
    bool readAll(std::vector<std::uint8_t>& out) const {
        out.resize(static_cast<std::size_t>(size()));
        std::size_t done = 0;
        while (ok() && done < out.size()) {
            ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
            if (got < 0)
                return false;
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        out.resize(done);
        return ok();
    }

  private:
    int fd_;
};

// The whole file in one read: libraries built with the sanitizers run to
// tens of megabytes.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    return OpenFile(path).readAll(bytes);
}

// Whether the bytes start as a PE file does.
bool isPe(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

DllEntryProc entryOf(void* code) {
    void* entry = ::dlsym(code, "DllMain");
    if (!entry)
        entry = ::dlsym(code, "DllEntryPoint");
    return reinterpret_cast<DllEntryProc>(entry);
}

Module* findLoaded(const std::filesystem::path& host, bool dataFile) {
    // Host paths come from the one resolver, spelled alike: compared as text.
    for (auto& [key, m] : g_modules)
        if (!m->program && m->dataFile == dataFile && m->host.native() == host.native())
            return m.get();
    return nullptr;
}

// Libraries of Windows itself that programs load by name to look up a call
// at run time: the platform plays them all, so they load as the platform's
// own shared object and GetProcAddress finds the calls it exports by name.
constexpr const char16_t* kSystemLibraries[] = {
    u"kernel32.dll", u"advapi32.dll", u"setupapi.dll", u"newdev.dll",   u"cfgmgr32.dll",
    u"shell32.dll",  u"ole32.dll",    u"psapi.dll",    u"winspool.drv", u"wlanapi.dll"};

const bool g_schema = (machine_db::AddSchema("CREATE TABLE IF NOT EXISTS system_library_removals ("
                                             " library TEXT NOT NULL," // folded file name
                                             " proc TEXT NOT NULL,"    // empty: the whole library
                                             " PRIMARY KEY (library, proc))"),
                       true);

// The removals, kept between reads while the machine's database stays
// unchanged: programs look up calls one by one.
using Removals = std::set<std::pair<std::string, std::string>>;
auto& g_removals = *new machine_db::StampedAnswer<std::shared_ptr<const Removals>>;

// Whether a test took the library (`proc` empty) or one of its calls away.
bool isRemoved(std::u16string_view library, std::string_view proc) {
    std::shared_ptr<const Removals> removals = g_removals.Get().value_or(nullptr);
    if (!removals) {
        machine_db::StateStamp stamp = machine_db::CurrentStateStamp();
        auto read = std::make_shared<Removals>();
        DWORD error = machine_db::Transact(machine_db::Access::Read, [&](machine_db::Connection& c) -> DWORD {
            read->clear(); // a transaction may run again
            machine_db::Query q(c, "SELECT library, proc FROM system_library_removals");
            while (q.Next())
                read->emplace(q.TextAt(0), q.TextAt(1));
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            return false;
        g_removals.Set(stamp, read);
        removals = std::move(read);
    }
    return removals->count({FoldedUtf8(library), std::string(proc)}) > 0;
}

// The system library a bare file name, or a path in the system folder,
// names; null for any other.
const char16_t* systemLibrary(std::u16string_view fileName) {
    constexpr std::u16string_view kSystemFolder = u"C:\\Windows\\System32\\";
    if (fileName.size() > kSystemFolder.size() &&
        EqualsNoCase(fileName.substr(0, kSystemFolder.size()), kSystemFolder))
        fileName.remove_prefix(kSystemFolder.size());
    if (fileName.find_first_of(u"\\/") != std::u16string_view::npos)
        return nullptr;
    // A name without an extension means a ".dll".
    constexpr std::u16string_view kDll = u".dll";
    const bool bare = fileName.find(u'.') == std::u16string_view::npos;
    for (const char16_t* known : kSystemLibraries) {
        const std::u16string_view name = known;
        if (bare ? name.size() == fileName.size() + kDll.size() && name.ends_with(kDll) &&
                       EqualsNoCase(name.substr(0, fileName.size()), fileName)
                 : EqualsNoCase(name, fileName))
            return known;
    }
    return nullptr;
}

std::u16string systemLibraryPath(const char16_t* name) {
    return std::u16string(u"C:\\Windows\\System32\\") + name;
}

// The Windows path of a file that resolving the normalized `path` found at
// `host`: `path` itself when every name on the way lies on disk as written
// (the usual case, told by the host path alone), else the names as they lie
// on disk.
std::u16string onDiskPath(const std::u16string& path, const std::filesystem::path& host) {
    if (path.size() > 3 && path[0] >= u'A' && path[0] <= u'Z' && path[1] == u':' && path[2] == u'\\') {
        std::string tail = "/fs/";
        tail += static_cast<char>(path[0] - u'A' + 'a');
        tail += '/';
        std::string rest = ToUtf8(std::u16string_view(path).substr(3));
        std::replace(rest.begin(), rest.end(), '\\', '/');
        tail += rest;
        if (host.native().ends_with(tail))
            return path;
    }
    return WindowsPathOf(host);
}

// The system libraries loaded so far, by their known names.
std::map<const char16_t*, Module*> g_systemModules;

bool systemLoaded(const char16_t* name) {
    std::lock_guard g(g_lock);
    return g_systemModules.count(name) > 0;
}

// A system library already loaded: a reference more, no search.
HMODULE loadedSystemLibrary(const char16_t* name) {
    std::lock_guard g(g_lock);
    auto it = g_systemModules.find(name);
    if (it == g_systemModules.end())
        return nullptr;
    ++it->second->references;
    return handleOf(it->second);
}

HMODULE loadSystemLibrary(const char16_t* name) {
    if (HMODULE loaded = loadedSystemLibrary(name))
        return loaded;
    std::u16string windowsPath = systemLibraryPath(name);
    std::lock_guard g(g_lock);
    for (auto& [key, m] : g_modules)
        if (!m->program && !m->dataFile && m->windowsPath == windowsPath) {
            ++m->references;
            return handleOf(m.get());
        }
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&systemLibraryPath), &info) || !info.dli_fname) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto m = std::make_unique<Module>();
    m->windowsPath = windowsPath;
    m->host = info.dli_fname;
    m->systemName = name;
    m->code = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL);
    if (!m->code) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Module* raw = m.get();
    g_modules.emplace(reinterpret_cast<ULONG_PTR>(raw), std::move(m));
    g_systemModules.emplace(name, raw);
    return handleOf(raw);
}

HMODULE load(LPCWSTR fileName, DWORD flags) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool dataFile = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                              LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    const char16_t* system = dataFile ? nullptr : systemLibrary(fileName);
    // A library already loaded under that name is the one a load gets, as
    // on Windows: Windows' own are not searched for again.
    if (system && systemLoaded(system)) {
        if (isRemoved(system, "")) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return loadedSystemLibrary(system);
    }
    std::u16string path;
    std::filesystem::path host;
    DWORD error = 0;
    if (!detail::SearchMachineFile(fileName, u".dll", path, error, &host)) {
        if (system) {
            if (isRemoved(system, "")) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            return loadSystemLibrary(system);
        }
        SetLastError(error == ERROR_FILE_NOT_FOUND ? ERROR_MOD_NOT_FOUND : error);
        return nullptr;
    }
    std::lock_guard g(g_lock);
    if (Module* loaded = findLoaded(host, dataFile)) {
        ++loaded->references;
        return handleOf(loaded);
    }
    auto m = std::make_unique<Module>();
    // The name as it lies on disk, as the loader reports it.
    m->windowsPath = onDiskPath(path, host);
    if (m->windowsPath.empty())
        m->windowsPath = path;
    m->systemFile = systemLibrary(m->windowsPath) != nullptr;
    m->host = std::move(host);
    m->dataFile = dataFile;
    if (dataFile) {
        std::vector<std::uint8_t> bytes;
        auto table = std::make_shared<ResourceTable>();
        if (!readFile(m->host, bytes) || !ReadResourceContainer(bytes, *table, error)) {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        m->resources = std::move(table);
    } else if ((m->code = ::dlopen(m->host.c_str(), RTLD_NOW | RTLD_LOCAL))) {
        // Code, the common case: the system loader checks the file itself,
        // and only a file it refuses is looked at here.
    } else if (std::vector<std::uint8_t> bytes; readFile(m->host, bytes) && isPe(bytes)) {
        // A PE file can only be a resource-only library here: it must have no entry point.
        auto table = std::make_shared<ResourceTable>();
        if (!ReadPeResources(bytes, *table, error)) {
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
        m->resources = std::move(table);
    } else {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    Module* raw = m.get();
    g_modules.emplace(reinterpret_cast<ULONG_PTR>(raw), std::move(m));
    HMODULE handle = handleOf(raw);
    if (raw->code) {
        if (DllEntryProc entry = entryOf(raw->code); entry && !entry(handle, DLL_PROCESS_ATTACH, nullptr)) {
            // A refused attach is followed by the detach call, and the library goes away.
            entry(handle, DLL_PROCESS_DETACH, nullptr);
            ::dlclose(raw->code);
            g_modules.erase(reinterpret_cast<ULONG_PTR>(raw));
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return handle;
}

} // namespace

bool SetSystemLibraryRemoved(std::u16string_view library, std::string_view proc, bool removed) {
    std::string key = FoldedUtf8(library);
    return machine_db::Transact(machine_db::Access::Write, [&](machine_db::Connection& c) -> DWORD {
               if (removed)
                   c.Exec("INSERT OR IGNORE INTO system_library_removals (library, proc) VALUES (?, ?)",
                          {machine_db::Text{key}, machine_db::Text{proc}});
               else
                   c.Exec("DELETE FROM system_library_removals WHERE library = ? AND proc = ?",
                          {machine_db::Text{key}, machine_db::Text{proc}});
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

std::shared_ptr<const ResourceTable> ModuleResources(HMODULE module) {
    std::lock_guard g(g_lock);
    Module* m = lookup(module);
    if (!m)
        return nullptr;
    if (!m->resources) {
        // Code carries its resources in the ELF section ".rsrc": only the
        // headers and that section are read, not the whole library.
        auto table = std::make_shared<ResourceTable>();
        DWORD error;
        OpenFile file(m->host);
        auto readAt = [&](std::uint64_t offset, std::size_t size, std::vector<std::uint8_t>& out) {
            return file.readAt(offset, size, out);
        };
        if (!file.ok() || !ReadElfResourcesAt(file.size(), readAt, *table, error))
            table = std::make_shared<ResourceTable>();
        m->resources = std::move(table);
    }
    return m->resources;
}

} // namespace platform

using namespace platform;

HMODULE LoadLibraryW(LPCWSTR fileName) {
    return load(fileName, 0);
}
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
    return load(fileName, flags);
}

BOOL FreeLibrary(HMODULE module) {
    std::lock_guard g(g_lock);
    Module* m = module ? lookup(module) : nullptr;
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->program || (m->systemName && m->references == 0))
        return TRUE;
    if (--m->references > 0 || m->systemName)
        return TRUE;
    if (m->code) {
        if (DllEntryProc entry = entryOf(m->code))
            entry(module, DLL_PROCESS_DETACH, nullptr);
        ::dlclose(m->code);
    }
    g_modules.erase(reinterpret_cast<ULONG_PTR>(m));
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    std::lock_guard g(g_lock);
    Module* m = lookup(module);
    if (!m || m->dataFile) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Exports by ordinal do not exist for shared objects.
    if (!procName || IS_INTRESOURCE(procName) || (!m->code && !m->program)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (m->systemName) {
        if (isRemoved(m->systemName, procName)) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    } else if (m->code && m->systemFile) {
        std::u16string_view path = m->windowsPath;
        std::u16string_view base = path.substr(path.find_last_of(u'\\') + 1);
        if (isRemoved(base, procName)) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    void* code = m->code;
    void* self = m->program ? ::dlopen(nullptr, RTLD_NOW) : nullptr;
    void* symbol = ::dlsym(m->program ? self : code, procName);
    if (self)
        ::dlclose(self);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    std::lock_guard g(g_lock);
    if (!moduleName)
        return handleOf(&programModule());
    std::u16string name(moduleName);
    auto slash = name.find_last_of(u"\\/");
    bool withFolder = slash != std::u16string::npos;
    std::u16string file = withFolder ? name.substr(slash + 1) : name;
    if (file.find(u'.') == std::u16string::npos)
        name += u".dll";
    std::u16string wanted;
    DWORD error;
    if (withFolder && !NormalizeWindowsPath(name, wanted, error))
        wanted.clear();
    for (auto& [key, m] : g_modules) {
        if (m->dataFile || m->program)
            continue;
        std::u16string_view path = m->windowsPath;
        std::u16string_view base = path.substr(path.find_last_of(u'\\') + 1);
        if (withFolder ? EqualsNoCase(path, wanted) : EqualsNoCase(base, name))
            return handleOf(m.get());
    }
    // Windows' own libraries are always loaded in a process.
    if (const char16_t* system = withFolder ? nullptr : systemLibrary(name)) {
        HMODULE module = loadSystemLibrary(system);
        if (Module* m = lookup(module); m && m->references > 1)
            --m->references;
        return module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    std::u16string path;
    {
        std::lock_guard g(g_lock);
        Module* m = lookup(module);
        if (!m || m->dataFile) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = m->program ? CurrentProgramPath() : m->windowsPath;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Too small a buffer gets the truncated, terminated path and the size back.
    if (path.size() >= size) {
        std::copy_n(path.begin(), size - 1, fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(path.begin(), path.end(), fileName);
    fileName[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}
