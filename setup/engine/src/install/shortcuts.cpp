// The Start-menu group of the package: help, uninstaller, the wireless
// network tool and the two scan programs, named in the installation language.
#include <vector>

#include "system/install_support.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform/shell.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"

namespace {

struct Link {
    std::u16string file, target, arguments, description;
    int showCommand = -1; // not set
};

bool SaveLink(const Link& link) {
    IShellLinkW* shellLink = nullptr;
    if (!SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return false;
    shellLink->SetPath(link.target.c_str());
    if (!link.arguments.empty())
        shellLink->SetArguments(link.arguments.c_str());
    if (!link.description.empty())
        shellLink->SetDescription(link.description.c_str());
    if (link.showCommand >= 0)
        shellLink->SetShowCmd(link.showCommand);
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(link.file.c_str(), TRUE));
        file->Release();
    }
    shellLink->Release();
    return saved;
}

} // namespace

int CreateShortcuts(std::u16string_view modelName, std::u16string_view programFilesFolder,
                    std::u16string_view languageName) {
    ConfigEntryList dirs;
    XmlGetElementList(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "", dirs);
    const std::u16string firstDir = dirs.empty() ? u"" : dirs.front().text;
    const std::u16string installer = InstallerFolder();
    const std::u16string wifiExe = ConfigTextBit(u"/SERTUP_INFO/CreateFolder/wifiexe");
    const std::u16string callInfo = ConfigText(u"/SERTUP_INFO/CALLWIFI/CallInfo");
    const std::u16string pushExe = ConfigText(u"/SERTUP_INFO/CreateFolder/pushexe");
    const std::u16string appExe = ConfigText(u"/SERTUP_INFO/CreateFolder/appexe");
    const std::u16string help = ConfigTextBy(u"/SERTUP_INFO/PRTCHMFILE/source_chm", languageName);
    ConfigEntryList models;
    XmlSelectList(u"/SERTUP_INFO/MODEL/Model_Info", "type", models);

    CoInitialize(nullptr);
    struct ComScope {
        ~ComScope() { CoUninitialize(); }
    } scope;
    std::u16string programs;
    if (!CommonProgramsFolder(programs))
        return 3;
    const std::u16string top = JoinPath(programs, firstDir), group = JoinPath(top, modelName);
    // Each folder level of the install folder made when missing, then the program.
    auto programTarget = [&](const std::u16string& program) {
        std::u16string path(programFilesFolder);
        for (const ConfigEntry& dir : dirs) {
            path = JoinPath(path, dir.text);
            CreateFolderIfMissing(path);
        }
        return JoinPath(path, program);
    };
    auto make = [&](Link link) {
        link.file = group + link.file;
        return SaveLink(link);
    };
    // The group's folders, made once for all its links.
    CreateFolderIfMissing(top);
    CreateFolderIfMissing(group);

    const std::u16string helpName = help.empty() ? u"" : FirstMatchName(JoinPath(installer, help));
    const std::u16string driverFolder = PrinterDriverFolder({});
    Link helpLink{LangText(209), helpName.empty() ? driverFolder : driverFolder + u"\\3\\" + helpName, {},
                  LangText(210), SW_SHOW};
    if (!make(helpLink))
        return 3;
    if (!make({LangText(211), UninstallerProgramPath(), {}, LangText(212), SW_SHOW}))
        return 3;
    for (const ConfigEntry& model : models) {
        const std::u16string_view type = model.attribute;
        if (modelName != model.text || (type != u"3" && type != u"4"))
            continue;
        std::u16string arguments;
        if (!callInfo.empty())
            arguments = u" \"" + callInfo + u"\" \"" + std::u16string(languageName) + u"\"";
        if (!make({LangText(173), programTarget(wifiExe), arguments, {}, SW_SHOW}))
            return 3;
    }
    if (pushExe.empty() || !make({LangText(240), programTarget(pushExe), {}, LangText(241)}))
        return 3;
    if (appExe.empty() ||
        !make({u"\\" + LangText(243) + u".lnk", programTarget(appExe), u"\"" + std::u16string(modelName) + u"\"",
                    LangText(242)}))
        return 3;
    return 0;
}
