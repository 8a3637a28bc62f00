#include "setup_engine/driver_packages.h"

#include <algorithm>

#include "system/install_support.h"
#include "platform/libraries.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/setup_config.h"

namespace {
template <class Proc> Proc EntryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
} // namespace

DriverPackageLibrary::DriverPackageLibrary(const std::u16string& installFolder, std::size_t maxPathChars) {
    WCHAR name[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/DLL_NORMAL/source_dll", u"DIFX", name);
    std::u16string file = name;
    ReplaceSystembit(file);
    if (file.empty())
        return;
    std::u16string path = installFolder + u"\\" + file;
    if (maxPathChars && path.size() > maxPathChars)
        path.resize(maxPathChars);
    module_ = LoadLibraryW(path.c_str());
    if (!module_)
        return;
    preinstall = EntryPoint<DriverPackagePreinstallProc>(module_, "DriverPackagePreinstallW");
    install = EntryPoint<DriverPackageInstallProc>(module_, "DriverPackageInstallW");
    getPath = EntryPoint<DriverPackageGetPathProc>(module_, "DriverPackageGetPathW");
    uninstall = EntryPoint<DriverPackageUninstallProc>(module_, "DriverPackageUninstallW");
}

DriverPackageLibrary::~DriverPackageLibrary() {
    if (module_)
        FreeLibrary(module_);
}

std::u16string InstallFolderOf(std::u16string_view programFilesFolder) {
    std::u16string folder(programFilesFolder);
    ConfigEntryList levels;
    XmlGetElementList(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "", levels);
    for (const ConfigEntry& level : levels)
        if (level.text[0])
            folder = JoinPath(folder, level.text);
    return folder;
}

std::vector<std::u16string> DriverPackageInfs() {
    ConfigEntryList entries;
    XmlGetElementList(u"/SERTUP_INFO/INF/Infinpackage", "", entries);
    std::vector<std::u16string> infs;
    for (const ConfigEntry& entry : entries)
        infs.emplace_back(entry.text);
    return infs;
}

bool DriverStorePath(const DriverPackageLibrary& library, const std::u16string& infPath, std::u16string& storePath) {
    if (!library.getPath)
        return false;
    DWORD chars = 0;
    library.getPath(infPath.c_str(), nullptr, &chars);
    if (chars == 0)
        return false;
    std::u16string buffer(chars, u'\0');
    if (library.getPath(infPath.c_str(), buffer.data(), &chars) != ERROR_SUCCESS)
        return false;
    storePath = buffer.c_str();
    return true;
}

bool IsEwsPackage(std::u16string_view inf) {
    std::u16string upper(inf);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
    return upper.find(u"EWS") != std::u16string::npos;
}
