#include "installer_user.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/resource_ids.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "setup_ids.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// The longest the user waits for a page or a program to end.
constexpr auto kPatience = std::chrono::minutes(10);

std::string Picture(const PageSeen& page) { return std::string("picture ") + page.picture + "\n"; }

// A fresh script for `program`: its earlier notes and the pictures of
// `pages` are removed, so what the user notes is of this run.
void WriteScript(const std::u16string& program, const std::string& script,
                 std::initializer_list<const PageSeen*> pages) {
    const fs::path path = platform::TestUserScriptPath(program);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::remove(platform::TestUserResultPath(program), ec);
    for (const PageSeen* page : pages)
        fs::remove(platform::TestUserPicturePath(page->picture), ec);
    std::ofstream(path) << script;
}

bool AnyRunning(const std::vector<std::u16string>& programs) {
    for (const std::u16string& program : programs)
        if (!platform_testing::RunningProcesses(program).empty())
            return true;
    return false;
}

} // namespace

void ScriptAutorunUser() { WriteScript(u"Autorun.exe", "closing\n" + Picture(kAutorunSplash), {&kAutorunSplash}); }

void ScriptInstallerUser(const std::u16string& languageShown) {
    const auto id = [](int control) { return std::to_string(control); };
    // The first "dialog" is the installer's frame, the second the licence
    // it opens from the main page.
    WriteScript(kInstallerProgram,
                "dialog\n"
                "choose " + id(IDC_LANGUAGE) + " " + platform::ToUtf8(languageShown) + "\n"
                "read " + id(IDC_LANGUAGE) + "\n" +
                Picture(kLanguagePage) +
                "click " + id(IDC_MAIN_LICENCE_LINK) + "\n" +
                Picture(kMainPage) +
                "click " + id(IDC_METHOD_WIRED) + "\n" +
                Picture(kWiredPage) +
                "click " + id(IDC_INSTALL) + "\n"
                "waitfor " + id(IDC_SEARCH_PROGRESS) + "\n" +
                Picture(kSearchPage) +
                "waitfor " + id(IDC_NET_LIST) + "\n"
                "rows " + id(IDC_NET_LIST) + "\n" +
                Picture(kFoundPage) +
                "click " + id(IDC_NET_NEXT) + "\n" +
                Picture(kInstallPage) +
                // A failed install stays on the install page, saying why.
                "waitfor " + id(IDC_COMPLETE_LABEL) + "\n"
                "read " + id(IDC_INSTALL_LABEL) + "\n" +
                Picture(kFinishPage) +
                // The finish page closes the installer after 3 s.
                "wait 3000\n"
                "dialog\n" +
                Picture(kLicencePage) +
                "click " + id(IDC_LICENCE_BACK) + "\n",
                {&kLanguagePage, &kLicencePage, &kMainPage, &kWiredPage, &kSearchPage, &kFoundPage, &kInstallPage,
                 &kFinishPage});
}

void ScriptUninstallerUser(const std::u16string& program) {
    WriteScript(program,
                "answer " + std::to_string(IDCANCEL) + " " + kUninstallRestartQuestion.picture + "\n"
                "dialog\n" +
                Picture(kUninstallListPage) +
                "click " + std::to_string(IDOK) + "\n" +
                Picture(kUninstallDoingPage) +
                "waitfor " + std::to_string(IDC_UNINSTALL_DONE_LABEL) + "\n" +
                Picture(kUninstallFinishPage) +
                "click " + std::to_string(IDOK) + "\n",
                {&kUninstallListPage, &kUninstallDoingPage, &kUninstallFinishPage, &kUninstallRestartQuestion});
}

std::vector<std::string> UserNotes(const std::u16string& program) {
    std::vector<std::string> lines;
    std::ifstream in(platform::TestUserResultPath(program));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

PageWait WaitForPage(const std::u16string& program, const std::vector<std::u16string>& programs,
                     const PageSeen& page) {
    const std::string taken = std::string("picture ") + page.picture;
    const std::string failed = std::string("picture failed ") + page.picture;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        // Looked at before the programs: a picture taken just before the end counts.
        const bool running = AnyRunning(programs);
        for (const std::string& line : UserNotes(program)) {
            if (line == taken)
                return PageWait::shown;
            if (line == failed)
                return PageWait::noPicture;
            if (line == failed + platform::kPictureNoRoom)
                return PageWait::noRoomForPicture;
        }
        if (!running)
            return PageWait::programEnded;
        if (std::chrono::steady_clock::now() > giveUp)
            return PageWait::tooLong;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool WaitForProgramsToEnd(const std::vector<std::u16string>& programs) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (AnyRunning(programs)) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace zeruv_run
