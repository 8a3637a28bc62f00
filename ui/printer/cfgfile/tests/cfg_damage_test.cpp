// Damaged settings files: read leniently while every entry is whole, else
// refused as damaged and rebuilt, the damaged file kept beside the new one.
#include <gtest/gtest.h>

#include <filesystem>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "platform/debug_log.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;

CfgParseResult Parse(const std::string& text) {
    std::unique_ptr<CfgObject> root;
    CfgParseResult result = ParseCfgText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, root);
    EXPECT_EQ(result == CfgParseResult::Ok, root != nullptr);
    return result;
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<object:n,type:null,len:0,childobjs:" + std::string(i + 1 < depth ? "1" : "0") + ">\n";
    for (int i = 0; i < depth; ++i)
        text += "<endobj>\n";
    return text;
}

struct DamagedCase {
    const char* what;
    std::string text;
};

TEST(CfgDamage, MalformedTextsAreDamaged) {
    const std::string leaf = "<object:a,type:null,len:0,childobjs:0>\n<endobj>\n";
    const DamagedCase cases[] = {
        {"negative length", "<object:a,type:binary,len:-5,childobjs:0>\n<endobj>\n"},
        {"length beyond the file", "<object:a,type:binary,len:2147483647,childobjs:0>abc<endobj>\n"},
        {"length beyond 32 bits", "<object:a,type:binary,len:99999999999,childobjs:0>abc<endobj>\n"},
        {"truncated payload", "<object:a,type:binary,len:10,childobjs:0>abc"},
        {"missing type", "<object:a,len:0,childobjs:0>\n<endobj>\n"},
        {"empty type", "<object:a,type:,len:0,childobjs:0>\n<endobj>\n"},
        {"container with payload", "<object:r,type:null,len:1,childobjs:1>x" + leaf + "<endobj>\n"},
        {"payload swallowing its footer", "<object:r,type:null,len:0,childobjs:1>\n<object:v,type:stng,len:6,childobjs:0>"
                                          "12<endobj>\n" + leaf + "<endobj>\n"},
        {"negative count", "<object:a,type:null,len:0,childobjs:-1>\n<endobj>\n"},
        {"cut inside a header", "<object:r,type:null,len:0,childobjs:1>\n<object:a,type:bin"},
        {"cut inside a payload", "<object:r,type:null,len:0,childobjs:1>\n<object:a,type:binary,len:9,childobjs:0>ab"},
        {"footer first", "<endobj>\n" + leaf},
        {"two top-level objects", leaf + leaf},
        {"unended tag", "<object:a,type:null,len:0,chi"},
        {"tag too long", "<object:" + std::string(300, 'x') + ",type:null,len:0,childobjs:0>\n<endobj>\n"},
        {"not an object", "<thing:a,type:null,len:0,childobjs:0>\n<endobj>\n"},
        {"length not a number", "<object:a,type:binary,len:abc,childobjs:0>\n<endobj>\n"},
        {"text behind the count", "<object:a,type:null,len:0,childobjs:0,x:1>\n<endobj>\n"},
        {"nested too deep", Nested(static_cast<int>(kCfgMaxDepth) + 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), CfgParseResult::Damaged) << c.what;
    EXPECT_EQ(Parse(Nested(static_cast<int>(kCfgMaxDepth))), CfgParseResult::Ok);

    // Whole entries with a damaged frame around them are read as they stand.
    const DamagedCase lenient[] = {
        {"count above children", "<object:r,type:null,len:0,childobjs:2>\n" + leaf + "<endobj>\n"},
        {"count below children", "<object:r,type:null,len:0,childobjs:0>\n" + leaf + "<endobj>\n"},
        {"root footer missing", "<object:r,type:null,len:0,childobjs:1>\n" + leaf},
        {"root footer cut", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endo"},
        {"one trailing byte", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\nx"},
        {"a trailing footer", "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\n<endobj>\n"},
    };
    for (const auto& c : lenient) {
        std::unique_ptr<CfgObject> root;
        ASSERT_EQ(ParseCfgText({reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()}, root),
                  CfgParseResult::Ok)
            << c.what;
        ASSERT_EQ(root->children.size(), 1u) << c.what;
        EXPECT_EQ(root->children[0]->name, "a") << c.what;
        std::string written;
        AppendCfgText(*root, written);
        EXPECT_EQ(written, "<object:r,type:null,len:0,childobjs:1>\n" + leaf + "<endobj>\n") << c.what;
    }
    EXPECT_EQ(Parse(""), CfgParseResult::Empty);
    EXPECT_EQ(Parse("\n \r\n"), CfgParseResult::Empty);
}

// A settings file with a favourite, a custom paper and a watermark.
std::string FileWithEntries() {
    EXPECT_TRUE(PrepareSettingsFile());
    BYTE mark[kWatermarkRecordSize] = {1, 2, 3};
    BYTE paper[kCustomPaperRecordSize] = {4, 5, 6};
    EXPECT_TRUE(CWatermarkStore().Save(u"mark", mark, sizeof mark));
    EXPECT_TRUE(CCustomPaperStore().Save(u"paper", paper, sizeof paper));
    return ReadSettings();
}

// What the user keeps, read through the stores.
void ExpectEntriesKept() {
    BYTE mark[kWatermarkRecordSize] = {};
    BYTE paper[kCustomPaperRecordSize] = {};
    ASSERT_TRUE(CWatermarkStore().Load(u"mark", mark, sizeof mark));
    ASSERT_TRUE(CCustomPaperStore().Load(u"paper", paper, sizeof paper));
    EXPECT_EQ(mark[2], 3);
    EXPECT_EQ(paper[2], 6);
}

TEST(CfgDamage, WholeEntriesSurviveADamagedFrame) {
    platform_testing::TempMachine machine;
    const std::string good = FileWithEntries();
    std::string countOff = good;
    countOff.replace(countOff.find("childobjs:4"), 11, "childobjs:5");
    const std::pair<const char*, std::string> cases[] = {
        {"final footer cut", good.substr(0, good.size() - 4)},
        {"final footer gone", good.substr(0, good.size() - 9)},
        {"one trailing byte", good + "\n"},
        {"count differs from the children", countOff},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        WriteSettings(text);
        ASSERT_TRUE(PrepareSettingsFile());
        ExpectEntriesKept();
        EXPECT_EQ(ReadSettings(), good); // written back whole
        EXPECT_FALSE(std::filesystem::exists(platform::HostPath(SettingsPath() + u".damaged")));
    }
}

TEST(CfgDamage, DamagedFileIsKeptAsideThenRebuilt) {
    platform_testing::TempMachine machine;
    const std::string good = FileWithEntries();
    // Cut inside the watermark's payload: that entry is no longer whole.
    const std::string damaged = good.substr(0, good.find("<object:mark") + 60);
    WriteSettings(damaged);

    auto document = LoadFile(SettingsPath());
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->damaged);
    EXPECT_FALSE(document->root);

    BYTE record[kWatermarkRecordSize] = {};
    EXPECT_FALSE(CWatermarkStore().Save(u"w", record, sizeof record));
    EXPECT_EQ(ReadSettings(), damaged); // nothing overwritten by a failed operation

    EXPECT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
    const std::u16string kept = SettingsPath() + u".damaged";
    EXPECT_EQ(ReadHost(platform::HostPath(kept)), damaged);
    EXPECT_NE(platform::ReadDebugLog().find(platform::ToUtf8(kept)), std::string::npos) << platform::ReadDebugLog();
    EXPECT_TRUE(CWatermarkStore().Save(u"w", record, sizeof record));

    // A second damaged file does not replace the first copy.
    WriteSettings("<object:x");
    EXPECT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(ReadHost(platform::HostPath(kept)), damaged);
    EXPECT_EQ(ReadHost(platform::HostPath(SettingsPath() + u".damaged.2")), "<object:x");
}

// Every file of the fuzzing corpus goes through the parser; what parses must
// write back to text that parses to the same text.
TEST(CfgDamage, CorpusReplays) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CFG_CORPUS_DIR)) {
        std::string text = ReadHost(entry.path());
        std::unique_ptr<CfgObject> root;
        auto result = ParseCfgText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, root);
        ++files;
        if (result != CfgParseResult::Ok)
            continue;
        std::string written;
        AppendCfgText(*root, written);
        std::unique_ptr<CfgObject> again;
        ASSERT_EQ(ParseCfgText({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()}, again),
                  CfgParseResult::Ok)
            << entry.path();
        std::string rewritten;
        AppendCfgText(*again, rewritten);
        EXPECT_EQ(rewritten, written) << entry.path();
    }
    EXPECT_GT(files, 5);
}

} // namespace
} // namespace printprops
