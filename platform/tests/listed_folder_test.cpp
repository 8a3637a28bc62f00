/*
 * Checks ListedFolder::Locate, which maps a name under a machine folder to its host path and says
 * whether the entry found is a regular file. SetUp builds C:\Drv with a subfolder, two files whose
 * names differ in case style and a symbolic link, and the cases compare Locate's answer with where
 * the path resolver puts "<folder>\<name>". A second test shows that a folder not given in normal
 * form locates nothing.
 */
#include "files/listed_folder.h"

#include <fstream>
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

class ListedFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_ / "Sub");
        std::ofstream(folder_ / "Exact.dll") << "x";
        std::ofstream(folder_ / "Other.DLL") << "x";
        // A link to Exact.dll; the cases expect it never to be located, whatever the case of its
        // name.
        std::filesystem::create_symlink("Exact.dll", folder_ / "link.dll");
    }

    platform_testing::TempMachine machine_;
    // The host side of C:\Drv.
    const std::filesystem::path folder_ = DriveRoot('c') / "Drv";
};

} // namespace

// A name is placed where resolving "<folder>\<name>" puts it, whether it is
// a plain name or one that needs the whole path normalized.
TEST_F(ListedFolderTest, LocatesNamesAsThePathResolverDoes) {
    struct Case {
        std::u16string name;
        bool located;
        const char* onDisk; // the entry's name on the host
        bool regularFile;
    };
    // Names absent from disk locate to their spelling with trailing dots and spaces dropped
    // ("New.dll " gives New.dll) and are not regular files; names that leave the folder, hold ':',
    // '*' or a tab, are empty or only dots, or run to 32767 chars are refused.
    const Case cases[] = {
        {u"Exact.dll", true, "Exact.dll", true},
        {u"exact.DLL", true, "Exact.dll", true},
        {u"other.dll", true, "Other.DLL", true},
        {u"Exact.dll. .", true, "Exact.dll", true},
        {u"new.dll", true, "new.dll", false},
        {u"New.dll ", true, "New.dll", false},
        {u"sub", true, "Sub", false},
        {u"Sub\\..\\exact.dll", true, "Exact.dll", true},
        {u"..\\Drv\\Other.dll", true, "Other.DLL", true},
        {u"/Exact.dll", true, "Exact.dll", true},
        {u"link.dll", false, "", false},
        {u"LINK.DLL", false, "", false},
        {u"Sub\\x.dll", false, "", false},
        {u"..\\x.dll", false, "", false},
        {u".", false, "", false},
        {u"..", false, "", false},
        {u"...", false, "", false},
        {u" ", false, "", false},
        {u"", false, "", false},
        {u"a:b", false, "", false},
        {u"a*b", false, "", false},
        {u"a\tb", false, "", false},
        {std::u16string(32767, u'a'), false, "", false},
    };
    const ListedFolder listed(u"C:\\Drv");
    for (const Case& c : cases) {
        // Both outputs are preset to values the call must overwrite, so a located name that left
        // either untouched fails.
        std::string host = "unchanged";
        bool regularFile = !c.regularFile;
        // Only the first 40 chars go into the message, so the 32767-char case stays readable.
        EXPECT_EQ(listed.Locate(c.name, host, regularFile), c.located) << ToUtf8(c.name.substr(0, 40));
        if (c.located) {
            EXPECT_EQ(host, (folder_ / c.onDisk).native()) << ToUtf8(c.name);
            EXPECT_EQ(regularFile, c.regularFile) << ToUtf8(c.name);
        }
    }
}

// The folder must be named in normal form below a drive's root: anything
// else locates nothing, plain names included.
TEST_F(ListedFolderTest, FolderNotInNormalFormLocatesNothing) {
    // A forward slash, a trailing separator and the bare drive root are each refused as the
    // folder.
    for (const char16_t* folder : {u"c:/drv", u"C:\\Drv\\", u"C:\\"}) {
        const ListedFolder listed(folder);
        for (const char16_t* name : {u"Exact.dll", u"new.dll", u"Sub\\..\\Exact.dll"}) {
            std::string host;
            bool regularFile = false;
            EXPECT_FALSE(listed.Locate(name, host, regularFile)) << ToUtf8(folder) << " " << ToUtf8(name);
        }
    }
}
