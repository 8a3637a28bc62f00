// The main job's install and uninstall as the user meets them, in a process
// of its own on a temporary machine: Autorun's splash and the installer's
// pages in order, each pictured, the search finding the printer the main
// job plays on its own loopback, what the install changed in short, and the
// uninstall's pages and its restart question; what other programs changed
// in between is listed apart, as not the package's.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installed_queue.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "platform_testing/windows_baseline.h"

namespace fs = std::filesystem;

namespace {

struct PngSize {
    int width = 0, height = 0;
};

// The picture's size as Cairo reads it; 0 x 0 when it is no PNG.
PngSize ReadPng(const fs::path& file) {
    PngSize size;
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS)
        size = {cairo_image_surface_get_width(png), cairo_image_surface_get_height(png)};
    cairo_surface_destroy(png);
    return size;
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each text found in `out`, each after the one before.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
        const std::size_t found = out.find(text, at);
        ASSERT_NE(found, std::string::npos) << "\"" << text << "\" after offset " << at << " in:\n" << out;
        at = found + text.size();
    }
}

// Every picture loads as PNG of a wizard window's size.
void ExpectPagePictures(const fs::path& report, const std::vector<std::string>& pictures) {
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture);
        const PngSize size = ReadPng(report / picture);
        EXPECT_GE(size.width, 400);
        EXPECT_LE(size.width, 1000);
        EXPECT_GE(size.height, 250);
        EXPECT_LE(size.height, 800);
    }
}

TEST(InstallStory, TheUserWalksTheInstallerAndTheUninstallerPages) {
    platform_testing::TempMachine machine;
    const std::string bin = platform_testing::BuildBinDir().string();
    const platform_testing::ProgramRun install = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
    if (install.err.find("cannot make a network of its own") != std::string::npos)
        GTEST_SKIP() << "network namespaces not permitted here: " << install.err;
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    // The pages in the order the user meets them, a step each.
    ExpectInOrder(install.out, {"Autorun starts the installer",
                                "The user chooses English on the installer's first page",
                                "The user opens the licence agreement",
                                "The main page shows the printer model",
                                "The user chooses the wired network",
                                "The user clicks Install: the installer searches the network",
                                "The search finds the printer on the network",
                                "found at 127.0.0.1, to be installed as \"CORVANE HALVEST trivex 7306MF Series 0000\"",
                                "The user installs the printer found",
                                "The install ends on the finish page"});
    const fs::path report = machine.root() / "report";
    // Autorun's splash, pictured as it went, and the installer's pages.
    const std::vector<std::string> installPages = {
        "install-0-autorun.png", "install-1-language.png", "install-2-licence.png", "install-3-main.png",
        "install-4-wired.png",   "install-5-search.png",   "install-6-found.png",   "install-7-install.png",
        "install-8-finish.png"};
    ExpectPagePictures(report, installPages);
    EXPECT_NE(FileText(report / "install-3-main.png"), FileText(report / "install-4-wired.png"))
        << "the wired network chosen shows on its picture";
    // The user read the found printer in the list, ticked, at the peer's address.
    EXPECT_NE(FileText(platform::TestUserResultPath(u"SetupX64.exe"))
                  .find("row 1026 0 1 CORVANE HALVEST trivex 7306MF Series 0000|127.0.0.1|"),
              std::string::npos);

    // What the install changed, by kind, with the names it touched.
    ExpectInOrder(install.out, {"The install changed, against the fresh machine:",
                                "queue: ", "(CORVANE HALVEST trivex 7306MF Series 0000, "
                                           "CORVANE HALVEST trivex 7306MF Series Fax 0000)"});
    for (const char* kind : {"     driver: ", "     monitor: ", "     file: ", "     registry: ",
                             "     INF copy: 4 (oem0.inf, oem0.pnf, oem1.inf", "     driver-store package: "})
        EXPECT_NE(install.out.find(kind), std::string::npos) << kind << " in:\n" << install.out;

    // Between the install and the uninstall other programs change the
    // machine: a port made through the spooler's standard TCP/IP monitor, a
    // printer of another maker plugged in. They are not the package's.
    ASSERT_EQ(installer_test::AddStandardPort(u"IP_10.0.0.9"), static_cast<DWORD>(ERROR_SUCCESS));
    const platform_testing::UsbPrinter otherPrinter{u"VID_04B8&PID_0E15", u"OC7", u"OTHERCO", u"Jet 5", 2};
    ASSERT_EQ(platform_testing::PlugUsbPrinter(otherPrinter), static_cast<DWORD>(ERROR_SUCCESS));

    const platform_testing::ProgramRun uninstall =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    ExpectInOrder(uninstall.out, {"The user uninstalls the package", "The machine holds, against the fresh machine:",
                                  "Not the package's: other programs changed these after the main command's runs",
                                  "port: added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\"
                                  "Monitors\\Standard TCP/IP Port\\Ports\\IP_10.0.0.9 (not the package's)",
                                  "device: added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\" +
                                      platform::ToUtf8(platform_testing::UsbDeviceId(otherPrinter)) +
                                      " (not the package's)",
                                  "uninstalled; nothing left but what stays by design"});
    EXPECT_EQ(uninstall.out.find("(not by design)"), std::string::npos) << uninstall.out;
    ExpectPagePictures(report, {"uninstall-1-list.png", "uninstall-2-doing.png", "uninstall-3-finish.png"});
    // The question whether to restart now, as the user saw it before Cancel.
    const PngSize question = ReadPng(report / "uninstall-4-restart.png");
    EXPECT_GT(question.width, 200);
    EXPECT_GT(question.height, 60);
    EXPECT_NE(FileText(platform::TestUserResultPath(u"Uninstaller_x64.exe")).find("picture uninstall-4-restart.png\nbox 2 "),
              std::string::npos);
}

} // namespace
