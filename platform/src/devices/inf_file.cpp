// INF files are read as the profile functions read them, as Windows reads
// them: sections and keys without case, ';' comments, %name% texts from
// [Strings]. A file is read and parsed once for all the values it gives.
#include "inf_file.h"

#include "platform/devices.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/files_internal.h"
#include "platform/paths.h"
#include "platform/profile_strings.h"
#include "platform/text.h"

namespace platform::devices {

constexpr DWORD kValueChars = 4096;

// The longest value a profile read of kValueChars gives, its terminator left out.
std::u16string ValueText(std::u16string_view value) {
    return std::u16string(value.substr(0, kValueChars - 1));
}

std::u16string Value(const InfFile& inf, const std::u16string& section, const std::u16string& key) {
    if (!inf.text)
        return {};
    return ValueText(inf.text->Value(section, key).value_or(std::u16string()));
}

// Keys of a section, or sections of the file for a null section.
std::vector<std::u16string> Names(const InfFile& inf, const std::u16string* section) {
    if (!inf.text)
        return {};
    std::vector<std::u16string> names = section ? inf.text->Keys(*section) : inf.text->Sections();
    // An empty name ends a zero-separated list.
    auto empty = std::find(names.begin(), names.end(), std::u16string());
    names.erase(empty, names.end());
    return names;
}

std::u16string Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'"'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'"'))
        s.remove_suffix(1);
    return std::u16string(s);
}

std::vector<std::u16string> SplitCommas(std::u16string_view s) {
    std::vector<std::u16string> out;
    for (;;) {
        auto comma = s.find(u',');
        out.push_back(Trim(s.substr(0, comma)));
        if (comma == std::u16string_view::npos)
            return out;
        s.remove_prefix(comma + 1);
    }
}

// Replaces %name% by its [Strings] text; "%%" is a percent sign.
std::u16string Expand(const InfFile& inf, const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto close = text[i] == u'%' ? text.find(u'%', i + 1) : std::u16string::npos;
        if (close == std::u16string::npos) {
            out += text[i];
            continue;
        }
        std::u16string name = text.substr(i + 1, close - i - 1);
        out += name.empty() ? u"%" : Trim(Value(inf, u"Strings", name));
        i = close;
    }
    return out;
}

DWORD ReadInfBytes(const std::u16string& path, std::vector<BYTE>& bytes) {
    // The look-up that finds the file tells its kind and size.
    std::u16string normalized;
    std::filesystem::path host;
    struct stat st {};
    bool exists = false;
    DWORD error;
    if (!NormalizeWindowsPath(path, normalized, error))
        return ERROR_FILE_NOT_FOUND;
    // The file as written is the usual case, opened in one look-up; else
    // the resolver finds it (another case) or tells there is none.
    std::string opened;
    int fd = files::OpenAsWritten(normalized, O_RDONLY | O_NONBLOCK | O_NOCTTY, opened);
    if (fd >= 0) {
        exists = ::fstat(fd, &st) == 0;
    } else {
        if (!files::ResolveNormalized(normalized, host, error, &st, &exists) || !exists ||
            !S_ISREG(st.st_mode))
            return ERROR_FILE_NOT_FOUND;
        fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return ERROR_FILE_NOT_FOUND;
    }
    if (!exists || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > kMaxInfBytes) {
        ::close(fd);
        return exists && S_ISREG(st.st_mode) ? ERROR_FILE_TOO_LARGE : ERROR_FILE_NOT_FOUND;
    }
    bytes.clear();
    bool failed = false;
    // Up to the end as it is now, should the file have grown since it was
    // looked at; a regular file reads short only at its end, which saves
    // asking once more to be told so.
    for (BYTE buffer[8192];;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (static_cast<std::size_t>(n) < sizeof buffer)
            break;
    }
    ::close(fd);
    return failed ? ERROR_READ_FAULT : ERROR_SUCCESS;
}

DWORD ReadInf(const std::u16string& path, InfFile& inf) {
    std::vector<BYTE> bytes;
    if (DWORD rc = ReadInfBytes(path, bytes))
        return rc;
    return ParseInf(path, bytes, inf);
}

namespace {

DWORD parseInf(const std::u16string& path, const std::vector<BYTE>& bytes, InfFile& inf) {
    inf = InfFile{};
    inf.path = path;
    inf.text = std::make_shared<const ProfileText>(
        ProfileText::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    std::u16string signature = LowerCase(Trim(Value(inf, u"Version", u"Signature")));
    if (signature != u"$windows nt$" && signature != u"$chicago$" && signature != u"$windows 95$")
        return ERROR_WRONG_INF_STYLE;
    ParseGuid(Trim(Value(inf, u"Version", u"ClassGUID")), inf.classGuid);
    inf.className = Trim(Value(inf, u"Version", u"Class"));
    inf.provider = Expand(inf, Trim(Value(inf, u"Version", u"Provider")));
    // Each models section once, however many manufacturer lines name it,
    // and a model for each of its lines as the file lists them.
    std::vector<std::u16string> sections;
    auto named = [&](const std::u16string& section) {
        for (const auto& s : sections)
            if (EqualsNoCase(s, section))
                return true;
        return false;
    };
    for (const ProfileText::Entry* maker : inf.text->Entries(u"Manufacturer")) {
        if (maker->key.empty())
            break; // an empty name ends the list the profile read gives
        // "Models,NTamd64" names the sections Models and Models.NTamd64.
        auto parts = SplitCommas(ValueText(maker->value));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::u16string section = i == 0 ? parts[0] : parts[0] + u"." + parts[i];
            if (!named(section))
                sections.push_back(std::move(section));
        }
    }
    for (const auto& section : sections)
        for (const ProfileText::Entry* line : inf.text->Entries(section)) {
            if (line->key.empty())
                break;
            if (inf.models.size() == kMaxInfModels) {
                inf.models.clear();
                return ERROR_FILE_TOO_LARGE;
            }
            auto fields = SplitCommas(ValueText(line->value));
            InfModel model{Expand(inf, Trim(line->key)), fields[0], {}};
            for (std::size_t i = 1; i < fields.size(); ++i)
                if (!fields[i].empty())
                    model.hardwareIds.push_back(fields[i]);
            inf.models.push_back(std::move(model));
        }
    for (const char16_t* section :
         {u"SourceDisksFiles", u"SourceDisksFiles.amd64", u"SourceDisksFiles.x86"}) {
        std::u16string name = section;
        for (const auto& file : Names(inf, &name))
            inf.sourceFiles.push_back(Trim(file));
    }
    return ERROR_SUCCESS;
}

} // namespace

// The setup calls that read an INF return an error, never throw.
DWORD ParseInf(const std::u16string& path, const std::vector<BYTE>& bytes, InfFile& inf) {
    try {
        return parseInf(path, bytes, inf);
    } catch (const std::bad_alloc&) {
        inf = InfFile{};
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

const InfModel* ModelFor(const InfFile& inf, std::u16string_view hardwareId) {
    for (const auto& model : inf.models)
        for (const auto& id : model.hardwareIds)
            if (EqualsNoCase(id, hardwareId))
                return &model;
    return nullptr;
}

} // namespace platform::devices

namespace platform {
namespace {

// "mm/dd/yyyy,a.b.c.d": the four parts of the version after the date, each
// in 16 bits; missing parts are 0, and a part that is no number or too big
// makes the whole 0.
ULONGLONG DriverVersionOf(std::u16string_view driverVer) {
    const std::size_t comma = driverVer.find(u',');
    if (comma == std::u16string_view::npos)
        return 0;
    const std::u16string version = devices::Trim(driverVer.substr(comma + 1));
    std::u16string_view rest = version;
    ULONGLONG packed = 0;
    for (int part = 0; part < 4; ++part) {
        ULONGLONG number = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9') {
            number = number * 10 + (rest[digits] - u'0');
            if (number > 0xFFFF)
                return 0;
            ++digits;
        }
        if (digits == 0 && !rest.empty())
            return 0;
        packed = packed << 16 | number;
        rest.remove_prefix(digits);
        if (!rest.empty() && rest.front() == u'.')
            rest.remove_prefix(1);
        else if (!rest.empty())
            return 0;
    }
    return rest.empty() ? packed : 0;
}

} // namespace

DWORD ReadInfPackage(const std::u16string& infPath, InfPackage& package) {
    devices::InfFile inf;
    if (DWORD rc = devices::ReadInf(infPath, inf))
        return rc;
    package = InfPackage{};
    for (const auto& model : inf.models)
        package.hardwareIds.insert(package.hardwareIds.end(), model.hardwareIds.begin(),
                                   model.hardwareIds.end());
    package.sourceFiles = inf.sourceFiles;
    return ERROR_SUCCESS;
}

DWORD ReadInfPrinterDriver(const std::u16string& infPath, const std::u16string& driverName,
                           InfPrinterDriver& driver) {
    devices::InfFile inf;
    if (DWORD rc = devices::ReadInf(infPath, inf))
        return rc;
    const devices::InfModel* model = nullptr;
    for (const auto& m : inf.models)
        if (EqualsNoCase(m.description, driverName))
            model = &m;
    if (!model)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    const std::u16string& section = model->installSection;
    auto value = [&](const char16_t* key) {
        return devices::Expand(inf, devices::Trim(devices::Value(inf, section, key)));
    };
    driver = InfPrinterDriver{};
    driver.driverVersion = DriverVersionOf(devices::Trim(devices::Value(inf, u"Version", u"DriverVer")));
    driver.provider = inf.provider;
    driver.driverFile = value(u"DriverFile");
    driver.dataFile = value(u"DataFile");
    driver.configFile = value(u"ConfigFile");
    driver.helpFile = value(u"HelpFile");
    // "name,file": the monitor's name is what a driver record names.
    driver.languageMonitor = devices::SplitCommas(value(u"LanguageMonitor"))[0];
    std::vector<std::u16string> copied;
    for (const auto& item : devices::SplitCommas(devices::Value(inf, section, u"CopyFiles"))) {
        if (item.empty())
            continue;
        if (item[0] == u'@') {
            copied.push_back(devices::Trim(item.substr(1)));
            continue;
        }
        for (const auto& file : devices::Names(inf, &item))
            copied.push_back(devices::Trim(file));
    }
    for (const auto& file : copied) {
        bool named = false;
        for (const auto* main : {&driver.driverFile, &driver.dataFile, &driver.configFile, &driver.helpFile})
            named = named || EqualsNoCase(*main, file);
        if (!named && !file.empty())
            driver.dependentFiles.push_back(file);
    }
    return ERROR_SUCCESS;
}

} // namespace platform
