// Printer drivers, their directories and print processors.
#include <cstdio>
#include <set>

#include "files/listed_folder.h"
#include "machine/machine_db.h"
#include "platform/codepages.h"
#include "platform/handoff.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"

namespace platform::spooler {

namespace {

// Version written as "Version" in every stored driver key and reported as cVersion at every level;
// AddPrinterDriverW accepts only records whose cVersion equals it, and deleting a specific version
// succeeds only for it.
constexpr DWORD kDriverVersion = 3;

// Cuts at the last backslash or forward slash, so "C:\src\pscript.dll" gives "pscript.dll", a name
// with no separator comes back whole, and a path ending in a separator gives an empty string.
std::u16string BaseName(const std::u16string& path) {
    auto slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A driver or processor name must be non-empty and have no backslash, so it is always refused
// before being joined into a registry key path.
bool ValidKeyName(const std::u16string& name) {
    return !name.empty() && name.find(u'\\') == std::u16string::npos;
}

// One driver as stored under its key; file fields hold bare file names, which InstalledPath turns
// into paths in the version folder.
struct DriverRecord {
    std::u16string name, driverPath, dataFile, configFile, helpFile, monitor, datatype;
    std::vector<std::u16string> dependentFiles;
    std::u16string manufacturer, oemUrl, hardwareId, provider;
    ULONGLONG driverVersion = 0;

    // Driver, data and configuration files are always listed, even when empty; the help file only
    // when set; dependent files follow in stored order. Duplicates are kept, and callers fold them
    // by case.
    std::vector<std::u16string> Files() const {
        std::vector<std::u16string> files{driverPath, dataFile, configFile};
        if (!helpFile.empty())
            files.push_back(helpFile);
        files.insert(files.end(), dependentFiles.begin(), dependentFiles.end());
        return files;
    }
};

// Returns false without touching `d` when the name is invalid or the key cannot be opened; a
// missing DriverVersion value reads as 0.
bool LoadDriver(const Environment& env, const std::u16string& name, DriverRecord& d) {
    RegKey key;
    if (!ValidKeyName(name) || !RegKey::Open(DriverKey(env, name), key))
        return false;
    d.name = name;
    d.driverPath = key.StringOr(u"Driver");
    d.dataFile = key.StringOr(u"Data File");
    d.configFile = key.StringOr(u"Configuration File");
    d.helpFile = key.StringOr(u"Help File");
    d.monitor = key.StringOr(u"Monitor");
    d.datatype = key.StringOr(u"Datatype");
    d.dependentFiles = key.MultiString(u"Dependent Files");
    d.manufacturer = key.StringOr(u"Manufacturer");
    d.oemUrl = key.StringOr(u"OEM URL");
    d.hardwareId = key.StringOr(u"HardwareID");
    d.provider = key.StringOr(u"Provider");
    d.driverVersion = key.Qword(u"DriverVersion").value_or(0);
    return true;
}

// Returns the error from creating the key, or else the result of writing the values in one Set
// call; the value names match those LoadDriver reads back.
DWORD StoreDriver(const Environment& env, const DriverRecord& d) {
    RegKey key;
    LONG rc = ERROR_SUCCESS;
    if (!RegKey::Create(DriverKey(env, d.name), key, &rc))
        return static_cast<DWORD>(rc);
    return static_cast<DWORD>(key.Set(RegValueList()
                                          .String(u"Driver", d.driverPath)
                                          .String(u"Data File", d.dataFile)
                                          .String(u"Configuration File", d.configFile)
                                          .String(u"Help File", d.helpFile)
                                          .String(u"Monitor", d.monitor)
                                          .String(u"Datatype", d.datatype)
                                          .MultiString(u"Dependent Files", d.dependentFiles)
                                          .Dword(u"Version", kDriverVersion)));
}

// Where a driver file given to AddPrinterDriverW lies now: the driver
// directory itself, or its "3" folder when it was installed before.
bool LocateDriverFile(const ListedFolder& directory, const ListedFolder& installedFolder,
                      const std::u16string& file, std::string& host, bool& installed) {
    // Only the base name is looked up, and empty, "." and ".." are refused so they never name a
    // folder entry.
    std::u16string base = BaseName(file);
    if (base.empty() || base == u"." || base == u"..")
        return false;
    bool regularFile = false;
    // The driver directory wins; the entry there must be a regular file, otherwise the version
    // folder is tried.
    if (directory.Locate(base, host, regularFile) && regularFile) {
        installed = false;
        return true;
    }
    // `installed` is set before the second lookup, so it is true whenever this returns true from
    // the version folder.
    installed = true;
    return installedFolder.Locate(base, host, regularFile) && regularFile;
}

std::u16string InstalledPath(const Environment& env, const std::u16string& file) {
    return file.empty() ? std::u16string() : DriverDirectory(env) + u"\\3\\" + file;
}

// Builds the widest record first, packing only the strings the level reaches, so a measuring pass
// and a filling pass reserve the same space; `index` places the record among the fixed records.
DWORD PackDriver(RecordPacker& p, DWORD level, const Environment& env, const DriverRecord& d,
                 std::size_t index = 0) {
    DRIVER_INFO_6W info{};
    info.cVersion = kDriverVersion;
    info.pName = p.Str(d.name);
    if (level >= 2) {
        info.pEnvironment = p.Str(env.name);
        info.pDriverPath = p.Str(InstalledPath(env, d.driverPath));
        info.pDataFile = p.Str(InstalledPath(env, d.dataFile));
        info.pConfigFile = p.Str(InstalledPath(env, d.configFile));
    }
    if (level >= 3) {
        info.pHelpFile = p.Str(InstalledPath(env, d.helpFile));
        std::vector<std::u16string> dependent;
        for (const auto& f : d.dependentFiles)
            dependent.push_back(InstalledPath(env, f));
        info.pDependentFiles = p.MultiStr(dependent);
        info.pMonitorName = p.Str(d.monitor);
        info.pDefaultDataType = p.Str(d.datatype);
    }
    if (level >= 6) {
        // The list of previous names is always packed empty.
        info.pszzPreviousNames = p.MultiStr({});
        info.dwlDriverVersion = d.driverVersion;
        info.pszMfgName = p.Str(d.manufacturer);
        info.pszOEMUrl = p.Str(d.oemUrl);
        info.pszHardwareID = p.Str(d.hardwareId);
        info.pszProvider = p.Str(d.provider);
    }
    // Each level's record is the leading part of the next one.
    switch (level) {
    // Copies the leading fields of the wide record; index 2 at level 3 is written at buffer + 2 *
    // sizeof(DRIVER_INFO_3W).
    case 2: {
        DRIVER_INFO_2W out{info.cVersion,    info.pName,     info.pEnvironment,
                           info.pDriverPath, info.pDataFile, info.pConfigFile};
        p.Put(index, out);
        break;
    }
    case 3: {
        DRIVER_INFO_3W out{info.cVersion,     info.pName,           info.pEnvironment, info.pDriverPath,
                           info.pDataFile,    info.pConfigFile,     info.pHelpFile,    info.pDependentFiles,
                           info.pMonitorName, info.pDefaultDataType};
        p.Put(index, out);
        break;
    }
    // Level 6 and any other level get the whole record, so callers must first check the level with
    // DriverRecordSize.
    default:
        p.Put(index, info);
    }
    return ERROR_SUCCESS;
}

// Fixed record size per supported level; 0 marks any other level as invalid to its callers.
std::size_t DriverRecordSize(DWORD level) {
    switch (level) {
    case 2:
        return sizeof(DRIVER_INFO_2W);
    case 3:
        return sizeof(DRIVER_INFO_3W);
    case 6:
        return sizeof(DRIVER_INFO_6W);
    default:
        return 0;
    }
}

// Converts the directory to the caller's character width, including the terminator, and reports
// the needed size before checking the buffer.
DWORD CopyDirectory(const std::u16string& dir, bool wide, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!pcbNeeded)
        return RPC_X_NULL_REF_POINTER_VALUE;
    std::vector<BYTE> bytes;
    if (wide) {
        // UTF-16 bytes plus the terminator: a 35-character path needs (35 + 1) * 2 = 72 bytes.
        bytes.resize((dir.size() + 1) * 2);
        std::memcpy(bytes.data(), dir.c_str(), bytes.size());
    } else {
        std::string ansi = WideToAnsi(dir);
        bytes.assign(ansi.begin(), ansi.end());
        bytes.push_back(0);
    }
    *pcbNeeded = static_cast<DWORD>(bytes.size());
    // A null buffer is treated like one too small, so callers can pass none to learn the size from
    // *pcbNeeded.
    if (!buffer || cbBuf < bytes.size())
        return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// Shared by the driver and print processor directory calls: `printProcessor` picks the folder and
// `wide` picks UTF-16 or ANSI output; only level 1 is accepted.
DWORD DriverDirectoryOf(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, bool printProcessor, bool wide,
                        LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    if (Level != 1)
        return ERROR_INVALID_LEVEL;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    // Runs after the checks, so calls with a bad server, level or environment return without
    // writing the machine's built-in state.
    EnsureSpoolerState();
    return CopyDirectory(printProcessor ? PrintProcessorDirectory(env) : DriverDirectory(env), wide, buffer,
                         cbBuf, pcbNeeded);
}

// True when any queue's stored driver name matches, ignoring case; queues whose record fails to
// load are skipped.
bool DriverInUse(const std::u16string& driver) {
    for (const auto& name : PrinterNames()) {
        PrinterRecord r;
        if (LoadPrinter(name, r) && EqualsNoCase(r.driver, driver))
            return true;
    }
    return false;
}

// Only level 3 records are accepted; file paths are reduced to base names because the files must
// already lie in the driver directory or its version folder.
DWORD DoAddPrinterDriver(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    if (Level != 3)
        return ERROR_INVALID_LEVEL;
    if (!pDriverInfo)
        return ERROR_INVALID_PARAMETER;
    const auto& info = *reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
    Environment env;
    if (DWORD rc = ResolveEnvironment(info.pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    DriverRecord d;
    d.name = FromWide(info.pName);
    d.driverPath = BaseName(FromWide(info.pDriverPath));
    d.dataFile = BaseName(FromWide(info.pDataFile));
    d.configFile = BaseName(FromWide(info.pConfigFile));
    d.helpFile = BaseName(FromWide(info.pHelpFile));
    d.monitor = FromWide(info.pMonitorName);
    d.datatype = FromWide(info.pDefaultDataType);
    if (info.pDependentFiles) {
        // Zero-terminated names up to an empty one; bounded like any outside list.
        const WCHAR* at = info.pDependentFiles;
        // The guard caps the list at 4096 names, and each name is read with at most MAX_PATH
        // characters.
        for (int guard = 0; *at && guard < 4096; ++guard) {
            std::u16string file = FromWide(at, MAX_PATH);
            at += file.size() + 1;
            d.dependentFiles.push_back(BaseName(file));
        }
    }
    // Checked after parsing, so a malformed record is refused before the spooler state is written
    // or any folder is listed.
    if (info.cVersion != kDriverVersion || !ValidKeyName(d.name) || d.driverPath.empty() ||
        d.dataFile.empty() || d.configFile.empty())
        return ERROR_INVALID_PARAMETER;
    EnsureSpoolerState();
    // Every file must be at hand before anything moves.
    const ListedFolder directory(DriverDirectory(env));
    // Not const because each moved file is added to its listing, so a later Locate for that name
    // finds it.
    ListedFolder installedFolder(DriverDirectory(env) + u"\\3");
    std::vector<std::pair<std::string, std::u16string>> moves;
    std::set<std::u16string> seen;
    // A file found in the driver directory is queued as a host-path and name pair; one already in
    // the version folder needs no move.
    for (const auto& file : d.Files()) {
        // One file may fill several slots (driver and configuration, say); it moves once.
        if (!seen.insert(FoldCase(file)).second)
            continue;
        std::string host;
        bool installed = false;
        // The first missing file stops the call before the record is written or anything moves.
        if (!LocateDriverFile(directory, installedFolder, file, host, installed))
            return ERROR_FILE_NOT_FOUND;
        if (!installed)
            moves.emplace_back(host, file);
    }
    // The record first, committed before any file moves (a batch that holds
    // writes back gives way here): a process that dies on the way leaves
    // either no file in the version folder or a record that names its
    // files, which removing the driver takes away with them.
    bool existed = false;
    // Whether the key existed is read inside the same transaction that writes it, so it describes
    // the state the write replaced.
    DWORD rc = Change([&] {
        existed = RegKey::Exists(DriverKey(env, d.name));
        return StoreDriver(env, d);
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    BeforeHandoff();
    for (const auto& [from, file] : moves) {
        std::string to;
        bool regularFile = false;
        // The target host path comes from the version folder's listing; a failed lookup or rename
        // returns at once, and files moved earlier in the loop stay moved.
        if (!installedFolder.Locate(file, to, regularFile) || ::rename(from.c_str(), to.c_str()) != 0)
            return ERROR_ACCESS_DENIED;
        // Registers the new entry by its last host path component; with no '/' in `to`, rfind
        // gives npos, npos + 1 wraps to 0 and the whole string is used.
        installedFolder.Added(to.substr(to.rfind('/') + 1));
    }
    // Only replacing an existing driver tells the plug-in to upgrade the printers using it; a
    // first install does not.
    if (existed)
        plugin::UpgradePrinters(d.name, DriverDirectory(env) + u"\\3");
    return rc;
}

// `flags` select file removal and a version check; the key is deleted in one transaction and files
// are removed only after it commits.
DWORD DoDeletePrinterDriver(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName, DWORD flags,
                            DWORD version) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    std::u16string name = FromWide(pDriverName);
    // With DPD_DELETE_SPECIFIC_VERSION set, any version other than 3 is reported as an unknown
    // driver before anything is read.
    if ((flags & DPD_DELETE_SPECIFIC_VERSION) && version != kDriverVersion)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    EnsureSpoolerState();
    // The in-use check applies only when the target environment is the machine's own, the one
    // whose drivers queues use.
    Environment native;
    ResolveEnvironment(nullptr, native);
    DriverRecord d;
    std::vector<std::u16string> unused;
    DWORD rc = Change([&]() -> DWORD {
        if (!LoadDriver(env, name, d))
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        if (env.name == native.name && DriverInUse(d.name))
            return ERROR_PRINTER_DRIVER_IN_USE;
        // The key is removed before the shared set is built, so the deleted driver's own files
        // never count as named by another driver.
        if (LONG rc = RegKey::DeleteTree(DriverKey(env, d.name)); rc != ERROR_SUCCESS)
            return static_cast<DWORD>(rc);
        // Files other drivers of the environment still name stay.
        std::set<std::u16string> shared;
        RegKey drivers;
        if (RegKey::Open(DriversKey(env), drivers))
            for (const auto& other : drivers.SubKeys()) {
                DriverRecord o;
                if (LoadDriver(env, other, o))
                    for (const auto& f : o.Files())
                        shared.insert(FoldCase(f));
            }
        unused.clear();
        for (const auto& f : d.Files())
            if (!shared.count(FoldCase(f)))
                unused.push_back(f);
        return ERROR_SUCCESS;
    });
    // Files are removed only when the transaction succeeded and either file flag is set; removal
    // errors go to `ec` and are ignored.
    if (rc == ERROR_SUCCESS && (flags & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)))
        for (const auto& f : unused) {
            std::error_code ec;
            std::filesystem::remove(HostPath(DriverDirectory(env) + u"\\3\\" + f), ec);
        }
    return rc;
}

// The processor's file must already be a regular file in the print processor directory; only its
// base name is stored, as the "Driver" value.
DWORD DoAddPrintProcessor(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPathName,
                          LPCWSTR pPrintProcessorName) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    std::u16string name = FromWide(pPrintProcessorName), file = BaseName(FromWide(pPathName));
    if (!ValidKeyName(name) || file.empty())
        return ERROR_INVALID_PARAMETER;
    EnsureSpoolerState();
    std::error_code ec;
    auto host = HostPath(PrintProcessorDirectory(env) + u"\\" + file);
    if (host.empty() || !std::filesystem::is_regular_file(host, ec))
        return ERROR_MOD_NOT_FOUND;
    // Existence is checked inside the transaction, so of two concurrent adds of one name, one gets
    // ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED.
    return Change([&]() -> DWORD {
        if (RegKey::Exists(PrintProcessorKey(env, name)))
            return ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED;
        RegKey key;
        LONG rc = ERROR_SUCCESS;
        // When creation fails, `rc` keeps Create's error and no value is written.
        if (RegKey::Create(PrintProcessorKey(env, name), key, &rc))
            rc = key.SetString(u"Driver", file);
        return static_cast<DWORD>(rc);
    });
}

DWORD DoDeletePrintProcessor(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPrintProcessorName) {
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    std::u16string name = FromWide(pPrintProcessorName);
    if (!ValidKeyName(name))
        return ERROR_INVALID_PARAMETER;
    EnsureSpoolerState();
    // The existence check, the in-use scan and the deletion run in one transaction, so no queue
    // can start using the processor between them.
    return Change([&]() -> DWORD {
        if (!RegKey::Exists(PrintProcessorKey(env, name)))
            return ERROR_UNKNOWN_PRINTPROCESSOR;
        // A processor a queue still prints through stays.
        for (const auto& printer : PrinterNames()) {
            PrinterRecord r;
            if (LoadPrinter(printer, r) && EqualsNoCase(r.printProcessor, name))
                return ERROR_CAN_NOT_COMPLETE;
        }
        return static_cast<DWORD>(RegKey::DeleteTree(PrintProcessorKey(env, name)));
    });
}

DWORD DoEnumPrinterDrivers(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE buffer, DWORD cbBuf,
                           LPDWORD pcbNeeded, LPDWORD pcReturned) {
    // *pcReturned is zeroed first, so every failure after this check reports no records.
    if (!pcReturned)
        return RPC_X_NULL_REF_POINTER_VALUE;
    *pcReturned = 0;
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    std::size_t fixed = DriverRecordSize(Level);
    if (!fixed)
        return ERROR_INVALID_LEVEL;
    Environment env;
    if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
        return rc;
    EnsureSpoolerState();
    std::vector<DriverRecord> drivers;
    RegKey key;
    // A missing drivers key yields an empty list, which still succeeds with zero records.
    if (RegKey::Open(DriversKey(env), key))
        for (const auto& name : key.SubKeys()) {
            DriverRecord d;
            if (LoadDriver(env, name, d))
                drivers.push_back(std::move(d));
        }
    // The fixed area holds one record per driver, so five drivers at level 3 reserve 5 *
    // sizeof(DRIVER_INFO_3W) before any strings.
    DWORD rc = PackInto(buffer, cbBuf, pcbNeeded, fixed * drivers.size(), [&](RecordPacker& p) -> DWORD {
        for (std::size_t i = 0; i < drivers.size(); ++i)
            PackDriver(p, Level, env, drivers[i], i);
        return ERROR_SUCCESS;
    });
    // The count is set only when the records fit, matching the zero set on entry.
    if (rc == ERROR_SUCCESS)
        *pcReturned = static_cast<DWORD>(drivers.size());
    return rc;
}

} // namespace

namespace {

// The last queue's configuration file, kept while the machine is unchanged:
// the spooler asks for it at every call into a plug-in, and a printer event
// makes several such calls in a row.
struct KeptConfigFile {
    std::u16string printer;
    std::u16string path;
};
// Allocated once and never freed, so the kept answer stays usable until the process ends, whatever
// order statics are destroyed in.
auto& g_configFile = *new machine_db::StampedAnswer<std::shared_ptr<const KeptConfigFile>>;

// With `knownDriver`, the queue's key is never opened; either way the driver is looked up in the
// machine's own environment.
std::u16string ReadConfigFile(const std::u16string& printer, const std::u16string* knownDriver) {
    // One value of the queue and one of its driver, not their whole records.
    RegKey queue, driver;
    if (!knownDriver && !OpenPrinterKey(printer, queue))
        return {};
    Environment env;
    ResolveEnvironment(nullptr, env);
    const std::u16string name = knownDriver ? *knownDriver : queue.StringOr(u"Printer Driver");
    if (!ValidKeyName(name) || !RegKey::Open(DriverKey(env, name), driver))
        return {};
    const std::u16string configFile = driver.StringOr(u"Configuration File");
    // An empty configuration value gives an empty path rather than the bare version folder.
    return configFile.empty() ? std::u16string() : InstalledPath(env, configFile);
}

} // namespace

// The configuration file of a queue's driver, as a Windows path.
std::u16string ConfigFileOf(const std::u16string& printer, const std::u16string* driver) {
    // A kept answer for the same printer is returned whatever `driver` is passed.
    if (auto kept = g_configFile.Get().value_or(nullptr); kept && kept->printer == printer)
        return kept->path;
    // The stamp is taken before reading, so the kept answer is labeled with the state the read
    // began in.
    const machine_db::StateStamp stamp = machine_db::CurrentStateStamp();
    std::u16string path = ReadConfigFile(printer, driver);
    // Empty paths are kept too, so a queue with no known configuration file is not read again
    // while the stamp holds.
    g_configFile.Set(stamp, std::make_shared<const KeptConfigFile>(KeptConfigFile{printer, path}));
    return path;
}

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

// Each export runs its worker inside Guard, which turns exceptions into error codes, and Finish,
// which turns the code into BOOL and the last error.
BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    return Finish(Guard([&] { return DoAddPrinterDriver(pName, Level, pDriverInfo); }));
}

// The driver is the one the queue's record names, looked up in the requested environment rather
// than the machine's own.
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
    return Finish(Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        std::size_t fixed = DriverRecordSize(Level);
        if (!fixed)
            return ERROR_INVALID_LEVEL;
        Environment env;
        if (DWORD rc = ResolveEnvironment(pEnvironment, env); rc != ERROR_SUCCESS)
            return rc;
        PrinterRecord r;
        DriverRecord d;
        if (!LoadPrinter(handle->name, r))
            return ERROR_INVALID_PRINTER_NAME;
        if (!LoadDriver(env, r.driver, d))
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        return PackInto(pDriverInfo, cbBuf, pcbNeeded, fixed,
                        [&](RecordPacker& p) { return PackDriver(p, Level, env, d); });
    }));
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded) {
    return Finish(Guard([&] {
        return DriverDirectoryOf(pName, pEnvironment, Level, false, true, pDriverDirectory, cbBuf, pcbNeeded);
    }));
}

BOOL GetPrinterDriverDirectoryA(LPCSTR pName, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded) {
    return Finish(Guard([&] {
        // Null arguments stay null rather than becoming empty strings; the converted strings live
        // until DriverDirectoryOf returns, so their c_str pointers stay valid.
        std::u16string name = pName ? AnsiToWide(pName) : std::u16string();
        std::u16string env = pEnvironment ? AnsiToWide(pEnvironment) : std::u16string();
        // `wide` is false, so the directory is written back as an ANSI string with its size
        // counted in bytes.
        return DriverDirectoryOf(pName ? name.c_str() : nullptr, pEnvironment ? env.c_str() : nullptr, Level,
                                 false, false, pDriverDirectory, cbBuf, pcbNeeded);
    }));
}

BOOL DeletePrinterDriverExW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName, DWORD dwDeleteFlag,
                            DWORD dwVersionFlag) {
    return Finish(Guard([&] {
        return DoDeletePrinterDriver(pName, pEnvironment, pDriverName, dwDeleteFlag, dwVersionFlag);
    }));
}

BOOL AddPrintProcessorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPathName, LPCWSTR pPrintProcessorName) {
    return Finish(
        Guard([&] { return DoAddPrintProcessor(pName, pEnvironment, pPathName, pPrintProcessorName); }));
}

BOOL DeletePrintProcessorW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pPrintProcessorName) {
    return Finish(Guard([&] { return DoDeletePrintProcessor(pName, pEnvironment, pPrintProcessorName); }));
}

BOOL EnumPrinterDriversW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return Finish(Guard([&] {
        return DoEnumPrinterDrivers(pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
    }));
}

// Same checks and size protocol as the driver directory call, returning the print processor folder
// instead.
BOOL GetPrintProcessorDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                 DWORD cbBuf, LPDWORD pcbNeeded) {
    return Finish(Guard([&] {
        return DriverDirectoryOf(pName, pEnvironment, Level, true, true, pPrintProcessorInfo, cbBuf,
                                 pcbNeeded);
    }));
}
