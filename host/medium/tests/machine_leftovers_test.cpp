// What the machine holds against its fresh copy, told apart by whether the
// package changed it or another program did after the main job's runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_leftovers.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(DifferenceSubject, IsWhatALineIsAboutWithoutWhatHappenedToIt) {
    const struct {
        const char* line;
        const char* subject;
    } cases[] = {
        {"added key HKEY_LOCAL_MACHINE\\SOFTWARE\\X", "key HKEY_LOCAL_MACHINE\\SOFTWARE\\X"},
        // A key's name may end in parentheses of its own.
        {"removed key HKEY_LOCAL_MACHINE\\SYSTEM\\Printers\\Office (Copy 1)",
         "key HKEY_LOCAL_MACHINE\\SYSTEM\\Printers\\Office (Copy 1)"},
        {"added value \"Port\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\X (REG_SZ, 8 bytes)",
         "value \"Port\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\X"},
        {"changed value \"Port\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\X (Y) (REG_SZ, 8 bytes -> REG_SZ, 10 bytes)",
         "value \"Port\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\X (Y)"},
        {"added file C:\\Program Files (x86)\\a.txt (22 bytes)", "path C:\\Program Files (x86)\\a.txt"},
        {"added folder C:\\Program Files (x86)", "path C:\\Program Files (x86)"},
        {"removed file C:\\Tools (old)", "path C:\\Tools (old)"},
        {"changed file C:\\b (name C:\\B (2), size 1 -> 2)", "path C:\\b"},
        {"changed folder C:\\c (kind file -> folder)", "path C:\\c"},
        {"changed service WiaRpc (running -> changing (state 3))", "service WiaRpc"},
        {"added job 3 \"Test page (A4)\" in queue \"Office\" (spooled)", "job 3 \"Test page (A4)\" in queue \"Office\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zeruv_run::DifferenceSubject(c.line), c.subject) << c.line;
}

void SetValue(const char16_t* key, const char16_t* name, const std::u16string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(handle);
}

std::vector<zeruv_run::Leftover> Leftovers() {
    std::vector<zeruv_run::Leftover> leftovers;
    std::string error;
    EXPECT_TRUE(zeruv_run::MachineLeftovers(leftovers, error)) << error;
    return leftovers;
}

void PutText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// After an uninstall, what another program changed since the noted runs,
// and the uninstall left as it was, is not the package's; so is a plugged
// device's value that the uninstall gave back to the device's own, of
// another size than the install's. What a noted run
// changed stays the package's however it changed later (in another letter
// case too), and so do what the uninstall itself made or removed and the
// printer driver's temporary files. A new fresh machine starts a new note.
TEST(PackageChanges, OnlyWhatOtherProgramsChangedAfterTheRunsIsNotThePackages) {
    platform_testing::TempMachine machine;
    SetValue(u"SOFTWARE\\Windows Own", u"Version", u"10");
    std::string error;
    ASSERT_TRUE(zeruv_run::KeepFreshMachine(error)) << error;
    // The runs: the product's key, folder and file.
    SetValue(u"SOFTWARE\\Product", u"Version", u"1");
    PutText(machine.host(u"C:\\Product\\readme.txt"), "the product's");
    // Before anything is noted, everything counts as the package's.
    std::vector<zeruv_run::Leftover> unnoted = Leftovers();
    zeruv_run::MarkOthersChanges(unnoted, unnoted);
    for (const zeruv_run::Leftover& left : unnoted)
        EXPECT_FALSE(left.others) << left.difference;
    ASSERT_TRUE(zeruv_run::NotePackageChanges(Leftovers(), error)) << error;

    // After the runs: the product changes its own value, another program
    // adds its key and file, a print leaves the driver's temporary file.
    SetValue(u"SOFTWARE\\PRODUCT", u"Version", u"22");
    SetValue(u"SOFTWARE\\Other", u"Version", u"1");
    PutText(machine.host(u"C:\\other.txt"), "another program's");
    // A printer plugged in, which a command-line install gives its driver's
    // description; the uninstall gives it its own back.
    const char16_t* const device = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\MAKER7306\\7&1&0&USB001";
    SetValue(device, u"DeviceDesc", u"MAKER 7306");
    SetValue(device, u"DeviceDesc", u"MAKER Printer Driver 7306 Series");
    WCHAR templates[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_TEMPLATES, nullptr, 0, templates), S_OK);
    PutText(machine.host(std::u16string(templates) + u"\\pn1A2B.TMP"), "left by a print");
    const std::vector<zeruv_run::Leftover> before = Leftovers();
    // The uninstall takes the file but not the key, leaves a batch of its
    // own and removes a key of the fresh machine.
    fs::remove(machine.host(u"C:\\Product\\readme.txt"));
    PutText(machine.host(u"C:\\Windows\\DelSelf1.bat"), "del %0");
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Windows Own"), ERROR_SUCCESS);
    SetValue(device, u"DeviceDesc", u"MAKER 7306");
    SetValue(device, u"Driver", u"{4d36e979-e325-11ce-bfc1-08002be10318}\\0001"); // the uninstall's own
    std::vector<zeruv_run::Leftover> after = Leftovers();
    zeruv_run::MarkOthersChanges(after, before);
    std::vector<std::string> package, others;
    for (const zeruv_run::Leftover& left : after)
        (left.others ? others : package).push_back(left.difference);
    const std::string user(platform::ToUtf8(templates));
    EXPECT_EQ(package, (std::vector<std::string>{
                           "removed key HKEY_LOCAL_MACHINE\\SOFTWARE\\Windows Own",
                           "removed value \"Version\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Windows Own (REG_SZ, 6 bytes)",
                           "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Product",
                           "added value \"Version\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Product (REG_SZ, 6 bytes)",
                           "added value \"Driver\" in HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\"
                           "MAKER7306\\7&1&0&USB001 (REG_SZ, 88 bytes)",
                           "added folder C:\\Product",
                           "added file " + user + "\\pn1A2B.TMP (15 bytes)",
                           "added file C:\\Windows\\DelSelf1.bat (6 bytes)",
                       }));
    EXPECT_EQ(others, (std::vector<std::string>{
                          "added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Other",
                          "added value \"Version\" in HKEY_LOCAL_MACHINE\\SOFTWARE\\Other (REG_SZ, 4 bytes)",
                          "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum",
                          "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT",
                          "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\MAKER7306",
                          "added key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\MAKER7306\\7&1&0&USB001",
                          "added value \"DeviceDesc\" in HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\"
                          "MAKER7306\\7&1&0&USB001 (REG_SZ, 22 bytes)",
                          "added file C:\\other.txt (17 bytes)",
                      }));

    // A new fresh machine: nothing noted yet.
    fs::remove_all(machine.root() / "fresh");
    ASSERT_TRUE(zeruv_run::KeepFreshMachine(error)) << error;
    SetValue(u"SOFTWARE\\Later", u"Version", u"1");
    std::vector<zeruv_run::Leftover> later = Leftovers();
    zeruv_run::MarkOthersChanges(later, later);
    for (const zeruv_run::Leftover& left : later)
        EXPECT_FALSE(left.others) << left.difference;
}

} // namespace
