// Driver packages in the system: INF copies (oemN.inf with their .pnf) and
// driver installs on Plug and Play devices.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "device_tree.h"
#include "files/listed_folder.h"
#include "inf_file.h"
#include "machine/machine_db.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform::devices {
namespace {

constexpr const char16_t* kInfFolder = u"C:\\Windows\\INF";

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::u16string OemPath(unsigned n) {
    return std::u16string(kInfFolder) + u"\\oem" + ToUtf16(std::to_string(n)) + u".inf";
}

// The numbers of the oemN.inf files there are.
std::vector<unsigned> OemNumbers(const ListedFolder& infs) {
    std::vector<unsigned> out;
    for (const auto& entry : infs.Names()) {
        std::u16string name = LowerCase(ToUtf16(entry));
        if (name.size() < 8 || name.compare(0, 3, u"oem") != 0 ||
            name.compare(name.size() - 4, 4, u".inf") != 0)
            continue;
        std::u16string digits = name.substr(3, name.size() - 7);
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            continue;
        out.push_back(static_cast<unsigned>(std::stoul(ToUtf8(digits))));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Writes a file of the INF folder (made first when the machine has none).
bool WriteInfFolderFile(const ListedFolder& infs, const std::u16string& path,
                        const std::vector<BYTE>& bytes) {
    std::string host;
    bool regularFile = false;
    if (!infs.Locate(path.substr(path.rfind(u'\\') + 1), host, regularFile))
        return false;
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(host.c_str(), kFlags, 0666);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
        fd = ::open(host.c_str(), kFlags, 0666);
    }
    if (fd < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && written;
}

// The precompiled companion of an INF: where the package came from and a
// digest of its text, laid out field by field.
std::vector<BYTE> PnfBytes(const std::u16string& source, DWORD mediaType, const std::vector<BYTE>& inf) {
    std::uint64_t digest = 1469598103934665603ull; // FNV-1a
    for (BYTE b : inf)
        digest = (digest ^ b) * 1099511628211ull;
    std::vector<BYTE> out;
    ByteWriter w(out);
    w.ascii("PNF0");
    w.u16le(1); // layout version
    w.u16le(static_cast<std::uint16_t>(mediaType));
    w.u32le(static_cast<std::uint32_t>(inf.size()));
    w.u64le(digest);
    std::u16string location = mediaType == SPOST_NONE ? std::u16string() : source;
    w.u32le(static_cast<std::uint32_t>(location.size()));
    w.u16string(location);
    return out;
}

// Driver keys live under Class\{guid}\NNNN; the next free one.
std::u16string NextDriverKey(const GUID& classGuid) {
    std::u16string cls = GuidText(classGuid);
    RegKey key;
    std::vector<std::u16string> used =
        RegKey::Open(JoinKey(kClassKey, cls), key) ? key.SubKeys() : std::vector<std::u16string>{};
    for (unsigned n = 0;; ++n) {
        std::u16string name = ToUtf16(std::to_string(n));
        name.insert(0, 4 - std::min<std::size_t>(4, name.size()), u'0');
        if (std::none_of(used.begin(), used.end(),
                         [&](const std::u16string& u) { return EqualsNoCase(u, name); }))
            return cls + u"\\" + name;
    }
}

bool HasId(const std::vector<std::u16string>& ids, std::u16string_view id) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::u16string& i) { return EqualsNoCase(i, id); });
}

} // namespace

// The oem name an INF with these bytes gets: the copy already there, or
// the next free number.
std::u16string OemNameFor(const ListedFolder& infs, const std::vector<BYTE>& bytes, bool& existed) {
    auto numbers = OemNumbers(infs);
    for (unsigned n : numbers) {
        std::vector<BYTE> other;
        if (ReadInfBytes(OemPath(n), other) == ERROR_SUCCESS && other == bytes) {
            existed = true;
            return OemPath(n);
        }
    }
    existed = false;
    unsigned next = 0;
    while (std::binary_search(numbers.begin(), numbers.end(), next))
        ++next;
    return OemPath(next);
}

// Writes an INF already read into the INF folder as `oemPath`, the name
// OemNameFor gave it, unless the same text lay there already.
DWORD WriteOemInf(const ListedFolder& infs, const std::u16string& source, const std::vector<BYTE>& bytes,
                  DWORD mediaType, DWORD copyStyle, const std::u16string& oemPath, bool existed) {
    if (existed)
        return (copyStyle & SP_COPY_NOOVERWRITE) ? ERROR_FILE_EXISTS : ERROR_SUCCESS;
    if (copyStyle & SP_COPY_REPLACEONLY)
        return ERROR_FILE_NOT_FOUND;
    std::u16string pnf = oemPath.substr(0, oemPath.size() - 4) + u".pnf";
    if (!WriteInfFolderFile(infs, oemPath, bytes) ||
        !WriteInfFolderFile(infs, pnf, PnfBytes(source, mediaType, bytes))) {
        DeleteFileW(oemPath.c_str());
        DeleteFileW(pnf.c_str());
        return ERROR_WRITE_FAULT;
    }
    return ERROR_SUCCESS;
}

// Whether a device's driver key names this oem INF.
bool InfInUse(const std::u16string& oemName) {
    for (const auto& id : AllDevices()) {
        RegKey device, driver;
        if (!RegKey::Open(InstanceKey(id), device))
            continue;
        std::u16string key = device.StringOr(u"Driver");
        if (!key.empty() && RegKey::Open(JoinKey(kClassKey, key), driver) &&
            EqualsNoCase(driver.StringOr(u"InfPath"), oemName))
            return true;
    }
    return false;
}

} // namespace platform::devices

using namespace platform;
using namespace platform::devices;

extern "C" BOOL SetupCopyOEMInfW(LPCWSTR sourceInf, LPCWSTR, DWORD mediaType, DWORD copyStyle,
                                 LPWSTR destinationName, DWORD destinationSize, LPDWORD requiredSize,
                                 LPWSTR* destinationFile) {
    if (!sourceInf || !*sourceInf || mediaType > SPOST_URL)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string source;
    DWORD error;
    if (!NormalizeWindowsPath(sourceInf, source, error))
        return Fail(error);
    // The name it gets is known before anything is written, so a short
    // buffer fails with nothing copied.
    std::vector<BYTE> bytes;
    InfFile inf;
    if (DWORD rc = ReadInfBytes(source, bytes); rc || (rc = ParseInf(source, bytes, inf)))
        return Fail(rc);
    bool existed = false;
    const ListedFolder infs(kInfFolder);
    std::u16string name = OemNameFor(infs, bytes, existed);
    if (requiredSize)
        *requiredSize = static_cast<DWORD>(name.size() + 1);
    if (destinationName && destinationSize < name.size() + 1)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    DWORD rc = WriteOemInf(infs, source, bytes, mediaType, copyStyle, name, existed);
    if (destinationName && (rc == ERROR_SUCCESS || rc == ERROR_FILE_EXISTS)) {
        std::copy(name.begin(), name.end(), destinationName);
        destinationName[name.size()] = 0;
        if (destinationFile)
            *destinationFile = destinationName + name.rfind(u'\\') + 1;
    }
    if (rc)
        return Fail(rc);
    if (copyStyle & SP_COPY_DELETESOURCE)
        DeleteFileW(source.c_str());
    return TRUE;
}

extern "C" BOOL SetupUninstallOEMInfW(LPCWSTR infFileName, DWORD flags, PVOID reserved) {
    if (!infFileName || reserved || (flags & ~SUOI_FORCEDELETE))
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string name = infFileName;
    // Only a bare oemN.inf name of the INF folder.
    std::u16string folded = LowerCase(name);
    if (name.find_first_of(u"\\/:") != std::u16string::npos || folded.rfind(u"oem", 0) != 0 ||
        folded.size() < 8 || folded.compare(folded.size() - 4, 4, u".inf") != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string path = std::u16string(u"C:\\Windows\\INF\\") + name;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (!(flags & SUOI_FORCEDELETE) && InfInUse(name))
        return Fail(ERROR_INF_IN_USE_BY_DEVICES);
    if (!DeleteFileW(path.c_str()))
        return FALSE;
    DeleteFileW((path.substr(0, path.size() - 4) + u".pnf").c_str());
    return TRUE;
}

extern "C" BOOL UpdateDriverForPlugAndPlayDevicesW(HWND, LPCWSTR hardwareId, LPCWSTR fullInfPath, DWORD flags,
                                                   BOOL* rebootRequired) {
    if (flags & ~0x7u)
        return Fail(ERROR_INVALID_FLAGS);
    if (!hardwareId || !*hardwareId || !fullInfPath || !*fullInfPath)
        return Fail(ERROR_INVALID_PARAMETER);
    InfFile inf;
    std::u16string infPath;
    DWORD error;
    if (!NormalizeWindowsPath(fullInfPath, infPath, error))
        return Fail(error);
    std::vector<BYTE> bytes;
    if (DWORD rc = ReadInfBytes(infPath, bytes); rc || (rc = ParseInf(infPath, bytes, inf)))
        return Fail(rc);
    std::vector<std::u16string> devices;
    for (const auto& id : AllDevices()) {
        RegKey key;
        if (IsPresent(id) && RegKey::Open(InstanceKey(id), key) &&
            (HasId(key.MultiString(u"HardwareID"), hardwareId) ||
             HasId(key.MultiString(u"CompatibleIDs"), hardwareId)))
            devices.push_back(id);
    }
    if (devices.empty())
        return Fail(ERROR_NO_SUCH_DEVINST);
    const InfModel* model = ModelFor(inf, hardwareId);
    if (!model)
        return Fail(ERROR_NO_MORE_ITEMS);
    bool existed = false;
    const ListedFolder infs(kInfFolder);
    const std::u16string oem = OemNameFor(infs, bytes, existed);
    if (DWORD rc = WriteOemInf(infs, infPath, bytes, SPOST_PATH, 0, oem, existed))
        return Fail(rc);
    std::u16string oemName = oem.substr(oem.rfind(u'\\') + 1);
    DWORD rc = machine_db::Transact(machine_db::Access::Write, [&](machine_db::Connection&) -> DWORD {
        for (const auto& id : devices) {
            RegKey device, driver;
            LONG r = ERROR_SUCCESS;
            if (!RegKey::Open(InstanceKey(id), device, &r))
                return static_cast<DWORD>(r);
            std::u16string driverKey = device.StringOr(u"Driver");
            GUID current{};
            if (driverKey.empty() || !ParseGuid(driverKey.substr(0, 38), current) ||
                !(current == inf.classGuid)) {
                if (!driverKey.empty())
                    RegKey::DeleteTree(JoinKey(kClassKey, driverKey));
                driverKey = NextDriverKey(inf.classGuid);
            }
            if (!RegKey::Create(JoinKey(kClassKey, driverKey), driver, &r) ||
                (r = driver.Set(RegValueList()
                                    .String(u"DriverDesc", model->description)
                                    .String(u"InfPath", oemName)
                                    .String(u"InfSection", model->installSection)
                                    .String(u"ProviderName", inf.provider)
                                    .String(u"MatchingDeviceId", LowerCase(hardwareId)))) ||
                (r = device.Set(RegValueList()
                                    .String(u"Driver", driverKey)
                                    .String(u"ClassGUID", LowerCase(GuidText(inf.classGuid)))
                                    .String(u"Class", inf.className)
                                    .String(u"DeviceDesc", model->description)
                                    .Dword(u"ConfigFlags",
                                           device.DwordOr(u"ConfigFlags") & ~DWORD{CONFIGFLAG_REINSTALL}))))
                return static_cast<DWORD>(r);
        }
        return ERROR_SUCCESS;
    });
    if (rc)
        return Fail(rc);
    if (rebootRequired)
        *rebootRequired = FALSE;
    return TRUE;
}
