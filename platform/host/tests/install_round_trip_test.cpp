// The package installed from the medium the main job lays out, as a user
// would find it afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer_medium.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr char16_t kEntry[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CORVANE HALVEST trivex 7306MF Series";

std::u16string StringValue(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[1024] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return text;
}

// The program and arguments a shell link starts.
std::u16string LinkCommand(const std::u16string& link) {
    IShellLinkW* shellLink = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&shellLink)) != S_OK)
        return {};
    IPersistFile* file = nullptr;
    std::u16string command;
    if (shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK &&
        file->Load(link.c_str(), STGM_READ) == S_OK) {
        WCHAR path[MAX_PATH] = {}, args[MAX_PATH] = {};
        shellLink->GetPath(path, MAX_PATH, nullptr, 0);
        shellLink->GetArguments(args, MAX_PATH);
        command = u"\"" + std::u16string(path) + u"\"" + (args[0] ? u" " + std::u16string(args) : u"");
    }
    if (file) file->Release();
    shellLink->Release();
    return command;
}

class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        std::string error;
        ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"127.0.0.1", queues, error)) << error;
    }
    void TearDown() override { CoUninitialize(); }

    platform_testing::TempMachine machine;
    zeruv_run::InstalledQueues queues;
};

TEST_F(InstalledPackage, UninstallEntryAndStartMenuLinkStartTheUninstallerTheInstallPlaced) {
    const std::u16string command = StringValue(kEntry, u"UninstallString");
    EXPECT_EQ(command, u"\"C:\\Windows\\System32\\Corvane\\ZQT40\\Uninstall\\Uninstaller_x64.exe\"");
    ASSERT_GT(command.size(), 2u);
    const std::u16string program = command.substr(1, command.size() - 2);
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::HostPath(program))) << platform::ToUtf8(program);

    bool linked = false;
    for (const std::u16string& link : queues.startMenuLinks)
        if (link.find(u"\\Uninstall ") != std::u16string::npos) {
            linked = true;
            EXPECT_EQ(LinkCommand(link), command);
        }
    std::string links;
    for (const std::u16string& link : queues.startMenuLinks)
        links += platform::ToUtf8(link) + "\n";
    EXPECT_TRUE(linked) << "no Uninstall link in the Start-menu group:\n" << links;
}

} // namespace
