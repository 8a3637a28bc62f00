// The installer programs carry the language library's templates and texts,
// with the product name where the library has its marker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/icons.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_ids.h"

namespace {

std::u16string LoadText(HMODULE module, UINT id) {
    WCHAR text[1024] = {};
    const int length = LoadStringW(module, id, text, 1024);
    return length > 0 ? std::u16string(text, length) : std::u16string(u"<missing>");
}

std::string Bytes(HMODULE module, int dialog) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(dialog), RT_DIALOG);
    if (!found)
        return "<missing>";
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
}

TEST(ProgramResourcesTest, ProgramsHoldTheLibrarysTemplatesAndTextsWithTheProductName) {
    platform_testing::TempMachine machine;
    platform_testing::InstallProgram("SetupStrings.dll", u"C:\\Setup\\SetupStrings.dll");
    HMODULE library = LoadLibraryExW(u"C:\\Setup\\SetupStrings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    for (const char* program : {"SetupX64.exe", "Setup.exe", "Uninstaller.exe"}) {
        SCOPED_TRACE(program);
        const std::u16string path = u"C:\\Setup\\" + platform::ToUtf16(program);
        platform_testing::InstallProgram(program, path);
        HMODULE own = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(own, nullptr);
        for (UINT id = IDS_CAPTION; id <= IDS_UNINSTALL_LAST; ++id) {
            std::u16string expected = LoadText(library, id);
            if (id > IDS_LAST_SHARED && id < IDS_UNINSTALL_FIRST) {
                EXPECT_EQ(platform::ToUtf8(LoadText(own, id)), "<missing>") << id;
                continue;
            }
            for (auto at = expected.find(u"%Text%"); at != std::u16string::npos; at = expected.find(u"%Text%"))
                expected.replace(at, 6, u"ZE-RUV 7306MF Series");
            EXPECT_EQ(platform::ToUtf8(LoadText(own, id)), platform::ToUtf8(expected)) << id;
        }
        EXPECT_EQ(platform::ToUtf8(LoadText(own, IDS_CAPTION)), "ZE-RUV 7306MF Series");
        for (int dialog : {IDD_ONLY_USB, IDD_INSTALL_FOR_ALL, IDD_AGREEMENT, IDD_SEARCH_NET, IDD_NET_PRINT_INFO,
                           IDD_INSTALL, IDD_INSTALL_COMPLETE, IDD_UNINSTALL, IDD_UNINSTALL_DOING,
                           IDD_UNINSTALL_COMPLETE, IDD_MAIN_MANAGE, IDD_UNINSTALL_MAIN_MANAGE, IDD_FRESH, IDD_ASK_WIFI,
                           IDD_WIFI_CONFIG})
            EXPECT_EQ(Bytes(own, dialog), Bytes(library, dialog)) << dialog;
        EXPECT_NE(LoadIconW(own, MAKEINTRESOURCEW(IDI_SETUP_PROGRAM)), nullptr) << "the frames' icon";
        FreeLibrary(own);
    }
    FreeLibrary(library);
}

} // namespace
