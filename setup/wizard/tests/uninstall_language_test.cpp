// The uninstaller's language library: the first DLL_UNSETUP entry whose file
// lies beside the program, whatever the user interface's language; without
// one there is no frame.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_engine/lang_string.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/unistall_main_manage.h"

namespace {

// Where the program's own files lie (the folder of this test program).
std::u16string ProgramFolder() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string folder = path;
    return folder.substr(0, folder.rfind(u'\\') + 1);
}

void PlaceConfig(const std::u16string& folder) {
    std::filesystem::copy_file(SETUP_SHIPPED_CONFIG, platform::HostPath(folder + u"SetupCFG.xml"),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(UninstallLanguage, FirstEntryBesideTheProgramWhateverTheLanguage) {
    const struct {
        const char* name;
        std::vector<std::u16string> files; // beside the program; "Broken" ones are no library
        bool loaded;
        std::u16string language;
        bool bitmaps;
    } cases[] = {
        {"the first of two", {u"SetupStrings.dll", u"SetupEnglish.dll"}, true, u"English", true},
        {"only the Chinese one", {u"SetupStrings.dll", u"SetupHebrew.dll"}, true, u"Simplified_Chinese", true},
        {"right-to-left: no bitmap library", {u"SetupHebrew.dll"}, true, u"Hebrew", false},
        {"the first file found ends the search", {u"Broken:SetupEnglish.dll", u"SetupStrings.dll"}, false, u"", false},
        {"none", {}, false, u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform_testing::TempMachine machine;
        const std::u16string folder = ProgramFolder();
        PlaceConfig(folder);
        platform_testing::InstallProgram("Bmprcx64.dll", folder + u"Bmprcx64.dll");
        for (const std::u16string& file : c.files) {
            if (file.starts_with(u"Broken:"))
                std::ofstream(platform::HostPath(folder + file.substr(7))) << "not a library";
            else
                platform_testing::InstallProgram(platform::ToUtf8(file), folder + file);
        }
        {
            CDlg_UnistallMainManage frame;
            EXPECT_EQ(frame.LanguageLibrary() != nullptr, c.loaded);
            EXPECT_EQ(frame.LanguageName(), c.language);
            EXPECT_EQ(frame.UsesBitmapLibrary(), c.bitmaps);
            EXPECT_EQ(frame.BitmapLibrary() != nullptr, c.bitmaps);
            if (c.loaded)
                EXPECT_EQ(LangResourceModule(), frame.LanguageLibrary()) << "the resource module";
            else
                EXPECT_EQ(frame.DoModal(), -1) << "no frame";
        }
        EXPECT_EQ(LangResourceModule(), nullptr) << "freed with the frame";
    }
}

// As a program of the machine: with a library the frame opens; without one
// the process ends and no frame ever showed.
TEST(UninstallLanguage, WithoutALibraryTheUninstallerEndsWithoutAWindow) {
    const std::u16string folder = u"C:\\Windows\\System32\\ZE-RUV\\7306\\Uninstall\\";
    for (bool library : {true, false}) {
        SCOPED_TRACE(library ? "with the Chinese library" : "without a library");
        platform_testing::TempMachine machine;
        platform_testing::InstallProgram("Uninstaller.exe", folder + u"Uninstaller.exe");
        PlaceConfig(folder);
        if (library)
            platform_testing::InstallProgram("SetupStrings.dll", folder + u"SetupStrings.dll");
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(platform_testing::StartMachineProgram(folder + u"Uninstaller.exe", process));
        HWND frame = nullptr;
        DWORD code = STILL_ACTIVE;
        while (!(frame = FindWindowW(kUninstallFrameClass, nullptr)) &&
               GetExitCodeProcess(process.hProcess, &code) && code == STILL_ACTIVE)
            sched_yield();
        EXPECT_EQ(frame != nullptr, library);
        if (frame)
            EXPECT_TRUE(PostMessageW(frame, WM_COMMAND, IDCANCEL, 0));
        EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace
