// The user at the installer's and the uninstaller's pages, played by the
// machine's test-user scripts: what the user does on each page, the
// picture taken of each, and what the main job reads back of it.
#pragma once

#include <string>
#include <vector>

namespace zeruv_run {

// A page the user meets: the picture the user takes of it (a file name in
// the scripts' pictures folder) and what it shows, in words.
struct PageSeen {
    const char* picture;
    const char* caption;
};

// Autorun's splash, pictured as it goes.
inline constexpr PageSeen kAutorunSplash{"install-0-autorun.png", "Autorun's splash, before it starts the installer"};

// The installer's pages in the order the user meets them.
inline constexpr PageSeen kLanguagePage{"install-1-language.png", "The installer's first page, the language chosen"};
inline constexpr PageSeen kLicencePage{"install-2-licence.png", "The licence agreement"};
inline constexpr PageSeen kMainPage{"install-3-main.png", "The main page: the printer model and how it is connected"};
inline constexpr PageSeen kWiredPage{"install-4-wired.png", "The wired network chosen"};
inline constexpr PageSeen kSearchPage{"install-5-search.png", "The search for the printer on the network"};
inline constexpr PageSeen kFoundPage{"install-6-found.png", "The printers found on the network"};
inline constexpr PageSeen kInstallPage{"install-7-install.png", "The install page, installing"};
inline constexpr PageSeen kFinishPage{"install-8-finish.png", "The finish page"};

// The uninstaller's pages.
inline constexpr PageSeen kUninstallListPage{"uninstall-1-list.png", "The printers to uninstall: Delete all"};
inline constexpr PageSeen kUninstallDoingPage{"uninstall-2-doing.png", "Uninstalling"};
inline constexpr PageSeen kUninstallFinishPage{"uninstall-3-finish.png", "The uninstall's finish page"};
inline constexpr PageSeen kUninstallRestartQuestion{"uninstall-4-restart.png",
                                                    "The question whether to restart now: Cancel"};

// The installer's program file name on a 64-bit machine, as Autorun starts it.
inline constexpr char16_t kInstallerProgram[] = u"SetupX64.exe";

// The user who looks at Autorun's splash: a picture as it goes. Earlier
// notes and the picture are removed.
void ScriptAutorunUser();

// The installer's user: chooses the language shown as `languageShown` on
// the first page (a change restarts the installer in it, which plays the
// script again), reads the licence, chooses the wired network, Install,
// installs the printer the search found and watches to the end; a picture
// of every page. Earlier notes and pictures are removed.
void ScriptInstallerUser(const std::u16string& languageShown);

// The uninstaller's user: Delete all on the list page, Finish on the last
// page, Cancel to the question whether to restart now; a picture of every
// page and of the question. Earlier notes and pictures are removed.
void ScriptUninstallerUser(const std::u16string& program);

// What the user of `program` noted so far, a line each.
std::vector<std::string> UserNotes(const std::u16string& program);

// How the wait for a page ended.
// noRoomForPicture: the picture failed for lack of room on the disk.
enum class PageWait { shown, noPicture, noRoomForPicture, programEnded, tooLong };

// Waits until the user of `program` has taken the page's picture, or until
// no process of `programs` runs any more, or ten minutes passed.
PageWait WaitForPage(const std::u16string& program, const std::vector<std::u16string>& programs, const PageSeen& page);

// Waits until no process of `programs` runs; false after ten minutes.
bool WaitForProgramsToEnd(const std::vector<std::u16string>& programs);

} // namespace zeruv_run
