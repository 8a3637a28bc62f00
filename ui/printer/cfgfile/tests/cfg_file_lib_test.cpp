// Finding, adding, deleting and listing children, and saving safely.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;

std::unique_ptr<CfgObject> MakeSection(std::initializer_list<const char16_t*> names) {
    auto section = std::make_unique<CfgObject>();
    section->name = "s";
    section->type = "null";
    for (auto name : names)
        EXPECT_TRUE(CCfgFileLib().AddChild(section.get(), name, "binary", "x", 1)) << platform::ToUtf8(name);
    return section;
}

TEST(CfgFileLib, FindIsExactAndDeleteTakesTheFirst) {
    CCfgFileLib lib;
    auto owner = MakeSection({u"Fav", u"fav", u"Fav"});
    CfgObject& section = *owner;
    EXPECT_EQ(lib.FindChild(&section, u"Fav"), section.children[0].get());
    EXPECT_EQ(lib.FindChild(&section, u"fav"), section.children[1].get());
    EXPECT_FALSE(lib.FindChild(&section, u"FAV"));
    EXPECT_FALSE(lib.FindChild(nullptr, u"Fav"));

    CfgObject* second = section.children[2].get();
    EXPECT_TRUE(lib.DeleteChild(&section, u"Fav"));
    EXPECT_EQ(section.childobjs(), 2);
    EXPECT_EQ(lib.FindChild(&section, u"Fav"), second);
    EXPECT_FALSE(lib.DeleteChild(&section, u"none"));
}

TEST(CfgFileLib, NamesThatWouldNotReadBackAreRefused) {
    CfgObject section;
    CCfgFileLib lib;
    const char16_t* refused[] = {u"a,type:x", u"childobjs>", u"endobj>", u"x,type", u"p,childobjs:1>"};
    for (auto name : refused)
        EXPECT_FALSE(lib.AddChild(&section, name, "binary", "x", 1)) << platform::ToUtf8(name);
    const std::u16string longest(127, u'n');
    EXPECT_TRUE(lib.AddChild(&section, longest.c_str(), "binary", "x", 1));
    EXPECT_FALSE(lib.AddChild(&section, (longest + u"n").c_str(), "binary", "x", 1));
    const std::u16string wide(64, u'\u00FC'); // 128 bytes of UTF-8
    EXPECT_FALSE(lib.AddChild(&section, wide.c_str(), "binary", "x", 1));
    EXPECT_FALSE(lib.FindChild(&section, wide.c_str()));
    EXPECT_FALSE(lib.AddChild(&section, u"neg", "binary", "x", -1));
    EXPECT_EQ(section.childobjs(), 1);
}

TEST(CfgFileLib, ListHonoursCapacityAndNameSize) {
    auto section = MakeSection({u"one", u"two", u"three", u"four", u"five"});
    WCHAR a[8] = {}, b[8] = {}, c[8] = {};
    WCHAR* names[] = {a, b, c};
    EXPECT_EQ(ListChildNames(section.get(), names, 2, 8), 2);
    EXPECT_EQ(std::u16string(a), u"one");
    EXPECT_EQ(std::u16string(b), u"two");
    EXPECT_EQ(c[0], 0);

    // Names are cut to the caller's buffer: 4 characters leave room for 3.
    EXPECT_EQ(ListChildNames(section.get(), names, 3, 4), 3);
    EXPECT_EQ(std::u16string(c), u"thr");
    EXPECT_EQ(c[4], u'\0');
}

TEST(CfgFileLib, LoadOfAMissingFileCreatesTheDefault) {
    platform_testing::TempMachine machine;
    auto document = LoadFile(SettingsPath());
    ASSERT_TRUE(document && document->root);
    EXPECT_EQ(ReadSettings(), kDefaultFile);
    EXPECT_FALSE(LoadFile(u"C:\\No\\Such\\Folder\\x.dat"));
    EXPECT_FALSE(SaveFile(nullptr));
}

TEST(CfgFileLib, FailedSaveReportsFailureAndKeepsTheOldFile) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(PrepareSettingsFile());
    auto document = LoadFile(SettingsPath());
    ASSERT_TRUE(document && document->root);
    std::string big(8192, 'z');
    ASSERT_TRUE(CCfgFileLib().AddChild(document->root.get(), u"big", "binary", big.data(), 8192));

    // A file-size limit makes the write fail part-way, as a full disc would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = SaveFile(document.get());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadSettings(), kPreparedFile);
    auto folder = platform::HostPath(SettingsPath()).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no temporary left behind
}

// Runs `save` with writes limited to `bytes` per file, as a full disc would.
template <class F> auto WithFileSizeLimit(rlim_t bytes, F save) {
    rlimit old{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return result;
}

TEST(CfgFileLib, FailedFirstSaveLeavesNoFile) {
    platform_testing::TempMachine machine;
    const std::u16string path = SettingsPath();
    EXPECT_FALSE(WithFileSizeLimit(16, [&] { return LoadFile(path) != nullptr; }));
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(path)));
    // Once the disc has room the default file is made whole.
    ASSERT_TRUE(LoadFile(path));
    EXPECT_EQ(ReadSettings(), kDefaultFile);
}

TEST(CfgFileLib, ReadOnlyFileIsReadButNotWritten) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(PrepareSettingsFile());
    BYTE paper[72] = {7};
    ASSERT_TRUE(CCustomPaperStore().Save(u"mine", paper, sizeof paper));
    const std::string before = ReadSettings();
    ASSERT_TRUE(SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_READONLY));

    auto document = LoadFile(SettingsPath());
    ASSERT_TRUE(document && document->root);
    BYTE loaded[72] = {};
    EXPECT_TRUE(CCustomPaperStore().Load(u"mine", loaded, sizeof loaded));
    EXPECT_EQ(loaded[0], 7);
    EXPECT_EQ(CCustomPaperStore().GetCount(), 1);
    EXPECT_FALSE(CCustomPaperStore().Save(u"other", paper, sizeof paper));
    EXPECT_FALSE(SaveFile(document.get()));
    EXPECT_EQ(ReadSettings(), before);
    auto folder = platform::HostPath(SettingsPath()).parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1); // no temporary left behind
}

// A process id that no process has any more.
pid_t DeadProcessId() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST(CfgFileLib, SaveRemovesTemporariesOfKilledSaves) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(PrepareSettingsFile());
    const auto host = platform::HostPath(SettingsPath());
    const auto folder = host.parent_path();
    const std::string name = host.filename().string();
    const std::string dead = name + "." + std::to_string(DeadProcessId()) + ".0.tmp";
    const std::string live = name + ".1.4.tmp";           // a save under way in a live process
    const std::string other = "other.dat." + std::to_string(DeadProcessId()) + ".0.tmp";
    const std::string unlike = name + ".x.0.tmp";
    for (const std::string& file : {dead, live, other, unlike})
        WriteHost(folder / file, "partial");

    BYTE paper[72] = {};
    ASSERT_TRUE(CCustomPaperStore().Save(u"p", paper, sizeof paper));
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    for (const std::string& file : {live, other, unlike})
        EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
}

} // namespace
} // namespace printprops
