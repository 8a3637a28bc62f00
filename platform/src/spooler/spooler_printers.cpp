// Queues: opening, adding, deleting and their settings.
#include <optional>

#include "machine/machine_db.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"

namespace platform::spooler {

namespace {

constexpr std::size_t kMaxPrinterName = 220;
constexpr INT kPrinterEventInitialize = 3;
constexpr INT kPrinterEventDelete = 4;

// A backslash would split the queue's registry path. A comma would cut the name short in the
// user's "Device" value, which DefaultDeviceName reads only up to the first comma.
bool ValidPrinterName(const std::u16string& name) {
    return !name.empty() && name.size() <= kMaxPrinterName &&
           name.find_first_of(u"\\,") == std::u16string::npos;
}

// Generic rights asked at open become the spooler's own.
ACCESS_MASK MapAccess(ACCESS_MASK asked, bool server) {
    // Zero asks for the usual rights: enumeration on a non-queue handle, use on a queue. Specific
    // bits pass through, and generic bits are replaced. Example: GENERIC_ALL |
    // PRINTER_ACCESS_ADMINISTER on a queue gives PRINTER_ALL_ACCESS | PRINTER_ACCESS_ADMINISTER,
    // and GENERIC_READ gives PRINTER_ACCESS_USE.
    ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    ACCESS_MASK use = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
    if (asked == 0)
        return use;
    ACCESS_MASK out = asked & ~(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
    if (asked & GENERIC_ALL)
        out |= all;
    if (asked & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE))
        out |= use;
    return out;
}

// "\\THIS-PC\name" names a local object; other servers are unknown here.
bool StripServer(std::u16string& name) {
    // A name without a leading double backslash has no server part and is left as is.
    // "\\THIS-PC\Laser" checks "\\THIS-PC" and leaves "Laser". "\\THIS-PC" alone leaves the empty
    // name, which opens the server.
    if (name.size() < 2 || name.compare(0, 2, u"\\\\") != 0)
        return true;
    auto slash = name.find(u'\\', 2);
    std::u16string server = name.substr(0, slash);
    if (!IsLocalServer(server.c_str()))
        return false;
    name = slash == std::u16string::npos ? std::u16string() : name.substr(slash + 1);
    return true;
}

// The user's "Device" value here holds the default printer as "name,winspool,port".
const char16_t* kDefaultPrinterKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// The queue name the user's default device names, as written there.
std::u16string DefaultDeviceName() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDefaultPrinterKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[512] = {};
    // The 512-character buffer starts zeroed and two bytes are held back from the size given, so
    // the text always ends in a null even when the stored value has none. WideLength then bounds
    // it by the bytes actually read.
    DWORD size = sizeof text - 2, type = 0;
    LONG rc = RegQueryValueExW(key, u"Device", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    // A failed read or a value that is not REG_SZ means no default, as does a missing key above.
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return {};
    std::u16string device(text, WideLength(text, size / 2));
    return device.substr(0, device.find(u','));
}

std::u16string DefaultPrinterName() {
    std::u16string stored;
    // The device name is resolved to a queue through FindStoredPrinterName. A default naming no
    // existing queue gives the empty name, so callers treat it as no default at all.
    return FindStoredPrinterName(DefaultDeviceName(), stored) ? stored : std::u16string();
}

// Whether the default printer is the queue stored under `keyName` as
// `stored`. A default that names this very key is its record, read already.
bool IsDefaultPrinter(const std::u16string& keyName, const std::u16string& stored) {
    std::u16string device = DefaultDeviceName();
    // When the device names this very key, the record already read answers without another lookup.
    if (!device.empty() && EqualsNoCase(device, keyName))
        return true;
    std::u16string found;
    // Otherwise the queue the device resolves to is compared with this one's stored name.
    return EqualsNoCase(FindStoredPrinterName(device, found) ? found : std::u16string(), stored);
}

DWORD WriteDefaultPrinter(const std::u16string& name) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kDefaultPrinterKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    // An empty name clears the default, and a value already gone counts as success.
    if (name.empty()) {
        rc = RegDeleteValueW(key, u"Device");
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        // The size in bytes includes the terminating null. "Laser" becomes "Laser,winspool,Ne00:"
        // of 20 characters, so 42 bytes are written.
        std::u16string device = name + u",winspool,Ne00:";
        rc = RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                            static_cast<DWORD>((device.size() + 1) * 2));
    }
    RegCloseKey(key);
    return static_cast<DWORD>(rc);
}

DWORD StorePrinter(const PrinterRecord& r) {
    RegKey key;
    LONG rc = ERROR_SUCCESS;
    if (!RegKey::Create(PrinterKey(r.name), key, &rc))
        return static_cast<DWORD>(rc);
    // All settings go out in one Set of a value list.
    RegValueList values;
    values.String(u"Name", r.name)
        .String(u"Share Name", r.share)
        .String(u"Port", r.port)
        .String(u"Printer Driver", r.driver)
        .String(u"Description", r.comment)
        .String(u"Location", r.location)
        .String(u"Separator File", r.sepFile)
        .String(u"Print Processor", r.printProcessor)
        .String(u"Datatype", r.datatype)
        .String(u"Parameters", r.parameters)
        .Dword(u"Attributes", r.attributes)
        .Dword(u"Priority", r.priority)
        .Dword(u"Default Priority", r.defaultPriority)
        .Dword(u"StartTime", r.startTime)
        .Dword(u"UntilTime", r.untilTime)
        .Dword(u"Status", r.status);
    // The device mode is written only when present. An empty one leaves no "Default DevMode", and
    // the driver's default is then asked for when the queue is shown.
    if (!r.devmode.empty())
        values.Raw(u"Default DevMode", REG_BINARY, r.devmode.data(), static_cast<DWORD>(r.devmode.size()));
    if ((rc = key.Set(values)) != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    RegKey data;
    // The queue gets its printer data key from the start.
    return RegKey::Create(JoinKey(PrinterKey(r.name), kPrinterDataKey), data, &rc) ? ERROR_SUCCESS
                                                                                   : static_cast<DWORD>(rc);
}

// What a queue's records show beyond its stored settings, worked out on
// first use and kept for the packer's second pass (it measures, then
// fills): the driver's default device mode costs a call into its plug-in.
struct PrinterShown {
    // Empty optionals mean "not worked out yet", unlike an empty device mode or zero jobs. So the
    // packer's second pass never calls the plug-in or counts jobs again.
    std::optional<std::vector<BYTE>> devmode;
    std::optional<DWORD> jobs;
};

// The queue's default device mode: the stored one, else the driver's own.
const std::vector<BYTE>& DefaultDevMode(const PrinterRecord& r, PrinterShown& shown) {
    // The returned reference lives in `r` or `shown`, so both must outlive the packing. A failed
    // driver call keeps an empty vector, so the driver is not asked again for this record.
    if (!r.devmode.empty())
        return r.devmode;
    if (!shown.devmode) {
        std::vector<BYTE> devmode;
        if (!plugin::DriverDefaultDevMode(r.name, devmode))
            devmode.clear();
        shown.devmode = std::move(devmode);
    }
    return *shown.devmode;
}

DWORD Jobs(const PrinterRecord& r, PrinterShown& shown) {
    if (!shown.jobs)
        shown.jobs = JobCount(r.name);
    return *shown.jobs;
}

DWORD PackPrinter(RecordPacker& p, std::size_t index, DWORD level, const PrinterRecord& r,
                  PrinterShown& shown, bool isDefault) {
    // The default flag is never stored (DoAddPrinter strips it). It is added here only for the
    // queue the caller found to be the default.
    DWORD attributes = r.attributes | (isDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0);
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // Level 1's description joins name, driver and location with commas: "Laser,Generic,Hall".
        info.pDescription = p.Str(r.name + u"," + r.driver + u"," + r.location);
        info.pName = p.Str(r.name);
        info.pComment = p.Str(r.comment);
        p.Put(index, info);
        return ERROR_SUCCESS;
    }
    case 2: {
        PRINTER_INFO_2W info{};
        info.pPrinterName = p.Str(r.name);
        info.pShareName = p.Str(r.share);
        info.pPortName = p.Str(r.port);
        info.pDriverName = p.Str(r.driver);
        info.pComment = p.Str(r.comment);
        info.pLocation = p.Str(r.location);
        // This may call into the queue's plug-in, but only on the first pass and only when no
        // device mode is stored.
        info.pDevMode = p.DevMode(DefaultDevMode(r, shown));
        info.pSepFile = p.Str(r.sepFile);
        info.pPrintProcessor = p.Str(r.printProcessor);
        info.pDatatype = p.Str(r.datatype);
        info.pParameters = p.Str(r.parameters);
        info.Attributes = attributes;
        info.Priority = r.priority;
        info.DefaultPriority = r.defaultPriority;
        info.StartTime = r.startTime;
        info.UntilTime = r.untilTime;
        info.Status = r.status;
        info.cJobs = Jobs(r, shown);
        p.Put(index, info);
        return ERROR_SUCCESS;
    }
    case 4: {
        PRINTER_INFO_4W info{};
        info.pPrinterName = p.Str(r.name);
        info.Attributes = attributes;
        p.Put(index, info);
        return ERROR_SUCCESS;
    }
    case 8: {
        PRINTER_INFO_8W info{};
        info.pDevMode = p.DevMode(DefaultDevMode(r, shown));
        p.Put(index, info);
        return ERROR_SUCCESS;
    }
    default:
        return ERROR_INVALID_LEVEL;
    }
}

// Zero marks an unsupported level, and callers turn it into ERROR_INVALID_LEVEL.
std::size_t PrinterRecordSize(DWORD level) {
    switch (level) {
    case 1:
        return sizeof(PRINTER_INFO_1W);
    case 2:
        return sizeof(PRINTER_INFO_2W);
    case 4:
        return sizeof(PRINTER_INFO_4W);
    case 8:
        return sizeof(PRINTER_INFO_8W);
    default:
        return 0;
    }
}

DWORD DoOpenPrinter(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    // *phPrinter is nulled first, and a handle is inserted only after every check and any Xcv open
    // succeeded, so each failure leaves it null.
    if (!phPrinter)
        return ERROR_INVALID_PARAMETER;
    *phPrinter = nullptr;
    EnsureSpoolerState();
    auto handle = std::make_shared<PrinterHandle>();
    std::u16string name = FromWide(pPrinterName);
    if (!StripServer(name))
        return ERROR_INVALID_PRINTER_NAME;
    // Both prefixes include a trailing space: ",XcvPort LPT1:" names port "LPT1:", and
    // ",XcvMonitor Standard" names monitor "Standard".
    const std::u16string xcvMonitor = u",XcvMonitor ", xcvPort = u",XcvPort ";
    RegKey monitorKey; // opened once here, read again by the monitor's Xcv open
    if (name.empty()) {
        handle->kind = HandleKind::Server;
    } else if (name.compare(0, xcvMonitor.size(), xcvMonitor) == 0) {
        handle->kind = HandleKind::XcvMonitor;
        handle->name = name.substr(xcvMonitor.size());
        // The monitor's key opens here once and is handed to OpenXcv below. A name with a
        // backslash is refused because it would reach into another key.
        if (handle->name.empty() || handle->name.find(u'\\') != std::u16string::npos ||
            !RegKey::Open(MonitorKey(handle->name), monitorKey))
            return ERROR_INVALID_PRINTER_NAME;
    } else if (name.compare(0, xcvPort.size(), xcvPort) == 0) {
        handle->kind = HandleKind::XcvPort;
        PortEntry port;
        // The handle keeps the port's name as FindPort reports it, not as the caller spelled it.
        if (!FindPort(name.substr(xcvPort.size()), port))
            return ERROR_INVALID_PRINTER_NAME;
        handle->name = port.name;
    } else {
        // The queue's own printer event keeps its record: the name as stored.
        std::optional<KeptQueue> kept;
        // During this queue's own event, the kept record gives the name as stored without reading
        // the registry.
        if (plugin::EventKept* event = plugin::RunningEvent(name))
            kept = event->queue.Get();
        if (kept)
            handle->name = std::move(kept->record.name);
        else if (!FindStoredPrinterName(name, handle->name))
            return ERROR_INVALID_PRINTER_NAME;
    }
    // Every kind other than a queue maps its rights with the server's sets, Xcv handles included.
    handle->access = MapAccess(pDefault ? pDefault->DesiredAccess : 0, handle->kind != HandleKind::Printer);
    if (pDefault && pDefault->pDevMode) {
        handle->devmode = CopyDevMode(pDefault->pDevMode);
        // A device mode that CopyDevMode returns empty is refused rather than ignored.
        if (handle->devmode.empty())
            return ERROR_INVALID_PARAMETER;
    }
    if (pDefault && pDefault->pDatatype)
        handle->datatype = FromWide(pDefault->pDatatype);
    // The monitor key is open only for an Xcv monitor handle. An Xcv port handle passes null.
    if (handle->kind == HandleKind::XcvMonitor || handle->kind == HandleKind::XcvPort)
        if (DWORD rc = OpenXcv(*handle, monitorKey.get() ? &monitorKey : nullptr); rc != ERROR_SUCCESS)
            return rc;
    *phPrinter = InsertPrinterHandle(handle);
    return ERROR_SUCCESS;
}

DWORD DoAddPrinter(LPCWSTR pName, DWORD Level, LPBYTE pPrinter, HANDLE& out) {
    out = nullptr;
    if (!IsLocalServer(pName))
        return ERROR_INVALID_NAME;
    // Only level 2 is accepted for adding a queue.
    if (Level != 2)
        return ERROR_INVALID_LEVEL;
    if (!pPrinter)
        return ERROR_INVALID_PARAMETER;
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    PrinterRecord r;
    r.name = FromWide(info.pPrinterName);
    if (!ValidPrinterName(r.name))
        return ERROR_INVALID_PRINTER_NAME;
    r.share = FromWide(info.pShareName);
    r.port = FromWide(info.pPortName);
    r.driver = FromWide(info.pDriverName);
    r.comment = FromWide(info.pComment);
    r.location = FromWide(info.pLocation);
    r.sepFile = FromWide(info.pSepFile);
    r.printProcessor = FromWide(info.pPrintProcessor);
    // A missing datatype becomes "RAW". A priority of 0 becomes 1.
    r.datatype = info.pDatatype ? FromWide(info.pDatatype) : u"RAW";
    r.parameters = FromWide(info.pParameters);
    // The default flag given by the caller is dropped and the local flag is always set. Whether
    // the queue is default comes from the user's Device value.
    r.attributes = (info.Attributes & ~PRINTER_ATTRIBUTE_DEFAULT) | PRINTER_ATTRIBUTE_LOCAL;
    r.priority = info.Priority ? info.Priority : 1;
    r.defaultPriority = info.DefaultPriority;
    r.startTime = info.StartTime;
    r.untilTime = info.UntilTime;
    if (info.pDevMode) {
        r.devmode = CopyDevMode(info.pDevMode);
        if (r.devmode.empty())
            return ERROR_INVALID_PARAMETER;
    }
    Environment env;
    ResolveEnvironment(nullptr, env);
    bool isDefault = false;
    // Checks run in order: duplicate name, driver, port, print processor. The first failure wins,
    // and nothing is stored before all of them pass.
    DWORD rc = Change([&]() -> DWORD {
        if (PrinterExists(r.name))
            return ERROR_PRINTER_ALREADY_EXISTS;
        if (r.driver.empty() || r.driver.find(u'\\') != std::u16string::npos ||
            !RegKey::Exists(DriverKey(env, r.driver)))
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        PortEntry port;
        if (!FindPort(r.port, port))
            return ERROR_UNKNOWN_PORT;
        // The record keeps the port's name as FindPort reports it.
        r.port = port.name;
        if (r.printProcessor.empty() || r.printProcessor.find(u'\\') != std::u16string::npos ||
            !RegKey::Exists(PrintProcessorKey(env, r.printProcessor)))
            return ERROR_UNKNOWN_PRINTPROCESSOR;
        if (DWORD stored = StorePrinter(r); stored != ERROR_SUCCESS)
            return stored;
        // The first queue of a machine becomes its default printer.
        std::u16string defaultName = DefaultPrinterName();
        // Example: with no default yet, a new queue "Laser" becomes the default and the Device
        // value is written. With "Office" already default, "Laser" is not.
        isDefault = defaultName.empty() || EqualsNoCase(defaultName, r.name);
        return defaultName.empty() ? WriteDefaultPrinter(r.name) : ERROR_SUCCESS;
    });
    // The printer event and the open run only after the queue is stored and Change returned
    // success.
    if (rc != ERROR_SUCCESS)
        return rc;
    // The event's plug-in reads the queue first thing: it is the record just
    // written (as LoadPrinter would read it back), kept until anything changes.
    // The first read after a write moves the mark of the database's state (it
    // drops what was kept from before): the mark is taken after one.
    machine_db::Transact(machine_db::Access::Read,
                         [](machine_db::Connection&) { return DWORD{ERROR_SUCCESS}; });
    // The kept queue carries the default flag worked out above and no job count yet.
    const KeptQueue added{r, isDefault, std::nullopt};
    // The event's result is ignored, so a plug-in that is missing or refuses does not undo the
    // add.
    plugin::PrinterEvent(r.name, kPrinterEventInitialize, &added, machine_db::CurrentStateStamp());
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // The new queue is opened with full access, and a failed open is the call's result even though
    // the queue stays stored.
    return DoOpenPrinter(r.name.c_str(), &out, &defaults);
}

} // namespace

bool LoadPrinter(const std::u16string& name, PrinterRecord& r) {
    // The queue's own printer event keeps its record while nothing changes:
    // the spooler's calls the plug-in makes meanwhile read that one.
    if (plugin::EventKept* event = plugin::RunningEvent(name))
        if (std::optional<KeptQueue> kept = event->queue.Get()) {
            // Returned without touching the registry, so a queue deleted meanwhile still loads
            // until the kept answer stops serving.
            r = std::move(kept->record);
            return true;
        }
    RegKey key;
    if (!OpenPrinterKey(name, key))
        return false;
    const RegValues v = key.Read({u"Name", u"Share Name", u"Port", u"Printer Driver", u"Description",
                                  u"Location", u"Separator File", u"Print Processor", u"Datatype",
                                  u"Parameters", u"Attributes", u"Priority", u"Default Priority",
                                  u"StartTime", u"UntilTime", u"Status", u"Default DevMode"});
    // Missing values fall back: the name to the name asked for, priority to 1, other strings to
    // empty and numbers to 0.
    r.name = v.StringOr(u"Name", name);
    r.share = v.StringOr(u"Share Name");
    r.port = v.StringOr(u"Port");
    r.driver = v.StringOr(u"Printer Driver");
    r.comment = v.StringOr(u"Description");
    r.location = v.StringOr(u"Location");
    r.sepFile = v.StringOr(u"Separator File");
    r.printProcessor = v.StringOr(u"Print Processor");
    r.datatype = v.StringOr(u"Datatype");
    r.parameters = v.StringOr(u"Parameters");
    r.attributes = v.DwordOr(u"Attributes");
    r.priority = v.DwordOr(u"Priority", 1);
    r.defaultPriority = v.DwordOr(u"Default Priority");
    r.startTime = v.DwordOr(u"StartTime");
    r.untilTime = v.DwordOr(u"UntilTime");
    r.status = v.DwordOr(u"Status");
    DWORD type = 0;
    // A stored device mode that is not REG_BINARY is dropped, as if none were stored.
    if (!v.Raw(u"Default DevMode", type, r.devmode) || type != REG_BINARY)
        r.devmode.clear();
    return true;
}

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    return Finish(Guard([&] { return DoOpenPrinter(pPrinterName, phPrinter, pDefault); }));
}

BOOL ClosePrinter(HANDLE hPrinter) {
    return Finish(Guard([&]() -> DWORD {
        auto handle = LookupPrinterHandle(hPrinter);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        // An open document's job is ended first, so closing the handle never leaves the job open.
        if (handle->jobId)
            EndDocPrinter(hPrinter); // a document left open ends with its handle
        TakePrinterHandle(hPrinter);
        return ERROR_SUCCESS;
    }));
}

HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter) {
    HANDLE out = nullptr;
    // The handle is returned only on success. Finish still records the code on failure.
    DWORD rc = Guard([&] { return DoAddPrinter(pName, Level, pPrinter, out); });
    Finish(rc);
    return rc == ERROR_SUCCESS ? out : nullptr;
}

BOOL DeletePrinter(HANDLE hPrinter) {
    std::u16string name;
    DWORD rc = Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        // Either administer rights or DELETE allows the deletion.
        if (!(handle->access & (PRINTER_ACCESS_ADMINISTER | DELETE)))
            return ERROR_ACCESS_DENIED;
        name = handle->name;
        // The delete event runs before the key goes, so the plug-in can still read the queue. Its
        // result is ignored.
        plugin::PrinterEvent(name, kPrinterEventDelete);
        return Change([&]() -> DWORD {
            // Read before deleting, as the default resolves only to queues that still exist.
            bool wasDefault = EqualsNoCase(DefaultPrinterName(), name);
            if (LONG rc = RegKey::DeleteTree(PrinterKey(name)); rc != ERROR_SUCCESS)
                return static_cast<DWORD>(rc);
            return wasDefault ? WriteDefaultPrinter({}) : ERROR_SUCCESS;
        });
    });
    if (rc == ERROR_SUCCESS)
        DeleteJobsOf(name);
    return Finish(rc);
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    return Finish(Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle = LookupPrinterHandle(hPrinter);
        // Only queue handles answer. Server and Xcv handles give ERROR_INVALID_HANDLE.
        if (!handle || handle->kind != HandleKind::Printer)
            return ERROR_INVALID_HANDLE;
        plugin::EventKept* event = plugin::RunningEvent(handle->name);
        // The stamp is taken before the record is read, so a change made afterwards makes the kept
        // answer stale rather than hiding behind it.
        const machine_db::StateStamp stamp =
            event ? machine_db::CurrentStateStamp() : machine_db::StateStamp{};
        std::optional<KeptQueue> kept;
        if (event)
            kept = event->queue.Get();
        if (!kept) {
            // Reading the record tells whether the queue still exists.
            kept.emplace();
            if (!LoadPrinter(handle->name, kept->record))
                return ERROR_INVALID_PRINTER_NAME;
            kept->isDefault = IsDefaultPrinter(handle->name, kept->record.name);
            // Kept before packing: the driver asked for its default reads the queue too.
            if (event)
                event->queue.Set(stamp, *kept);
        }
        std::size_t fixed = PrinterRecordSize(Level);
        if (!fixed)
            return ERROR_INVALID_LEVEL;
        PrinterShown shown;
        // The job count kept by the event is carried in and written back. A second call during the
        // event packs without counting jobs again.
        shown.jobs = kept->jobs;
        DWORD rc = PackInto(pPrinter, cbBuf, pcbNeeded, fixed, [&](RecordPacker& p) {
            return PackPrinter(p, 0, Level, kept->record, shown, kept->isDefault);
        });
        if (event) {
            kept->jobs = shown.jobs;
            event->queue.Set(stamp, std::move(*kept));
        }
        return rc;
    }));
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    return Finish(Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        // Only level 8 (the default device mode) can be set, and only with command 0.
        if (Level != 8)
            return ERROR_INVALID_LEVEL;
        if (Command != 0 || !pPrinter)
            return ERROR_INVALID_PARAMETER;
        if (!(handle->access & PRINTER_ACCESS_ADMINISTER))
            return ERROR_ACCESS_DENIED;
        std::vector<BYTE> devmode = CopyDevMode(reinterpret_cast<PRINTER_INFO_8W*>(pPrinter)->pDevMode);
        if (devmode.empty())
            return ERROR_INVALID_PARAMETER;
        return Change([&]() -> DWORD {
            RegKey key;
            LONG rc = ERROR_SUCCESS;
            // Open, not Create: a queue whose key has gone fails with Open's code instead of
            // gaining a new key.
            if (RegKey::Open(PrinterKey(handle->name), key, &rc))
                rc = key.SetRaw(u"Default DevMode", REG_BINARY, devmode.data(),
                                static_cast<DWORD>(devmode.size()));
            return static_cast<DWORD>(rc);
        });
    }));
}

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
    return Finish(Guard([&]() -> DWORD {
        if (!pcReturned)
            return RPC_X_NULL_REF_POINTER_VALUE;
        *pcReturned = 0;
        // Level 8 is not enumerated: fixed becomes 0, so it fails as an invalid level.
        std::size_t fixed = Level == 8 ? 0 : PrinterRecordSize(Level);
        if (!fixed)
            return ERROR_INVALID_LEVEL;
        EnsureSpoolerState();
        std::vector<PrinterRecord> records;
        std::u16string defaultName = DefaultPrinterName();
        // This machine has only local queues; connections to other servers are none.
        if ((Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) && IsLocalServer(Name)) {
            for (const auto& name : PrinterNames()) {
                PrinterRecord r;
                // A queue whose record cannot be read is skipped rather than failing the listing.
                if (LoadPrinter(name, r))
                    records.push_back(std::move(r));
            }
        } else if ((Flags & PRINTER_ENUM_DEFAULT) && !defaultName.empty()) {
            PrinterRecord r;
            if (LoadPrinter(defaultName, r))
                records.push_back(std::move(r));
        }
        // One PrinterShown per record, so each driver default and job count is worked out once
        // across both packing passes.
        std::vector<PrinterShown> shown(records.size());
        DWORD rc = PackInto(pPrinterEnum, cbBuf, pcbNeeded, fixed * records.size(), [&](RecordPacker& p) {
            // The first record that fails to pack stops the packing and becomes the result.
            for (std::size_t i = 0; i < records.size(); ++i)
                if (DWORD rc = PackPrinter(p, i, Level, records[i], shown[i],
                                           EqualsNoCase(records[i].name, defaultName));
                    rc != ERROR_SUCCESS)
                    return rc;
            return static_cast<DWORD>(ERROR_SUCCESS);
        });
        if (rc == ERROR_SUCCESS)
            *pcReturned = static_cast<DWORD>(records.size());
        return rc;
    }));
}

BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
    return Finish(Guard([&]() -> DWORD {
        if (!pcchBuffer)
            return ERROR_INVALID_PARAMETER;
        std::u16string name = DefaultPrinterName();
        if (name.empty())
            return ERROR_FILE_NOT_FOUND;
        // The count is in characters and includes the null: "Laser" needs 6.
        DWORD needed = static_cast<DWORD>(name.size() + 1);
        // A null buffer or a short count gets the needed size back with ERROR_INSUFFICIENT_BUFFER.
        if (!pszBuffer || *pcchBuffer < needed) {
            *pcchBuffer = needed;
            return ERROR_INSUFFICIENT_BUFFER;
        }
        // `needed` covers the terminating null, so it is copied too.
        std::copy(name.c_str(), name.c_str() + needed, pszBuffer);
        *pcchBuffer = needed;
        return ERROR_SUCCESS;
    }));
}

BOOL SetDefaultPrinterW(LPCWSTR pszPrinter) {
    return Finish(Guard([&]() -> DWORD {
        std::u16string name = FromWide(pszPrinter);
        // A local server prefix is stripped first. A remote server or an unknown queue gives
        // ERROR_INVALID_PRINTER_NAME.
        if (!StripServer(name) || !PrinterExists(name))
            return ERROR_INVALID_PRINTER_NAME;
        // The name written goes through StoredPrinterName rather than being taken as the caller
        // spelled it.
        return Change([&] { return WriteDefaultPrinter(StoredPrinterName(name)); });
    }));
}
