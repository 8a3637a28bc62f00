// Damaged settings files are refused as damaged, never trusted, and rebuilt.
#include <gtest/gtest.h>

#include <filesystem>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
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
        {"count above children", "<object:r,type:null,len:0,childobjs:2>\n" + leaf + "<endobj>\n"},
        {"count below children", "<object:r,type:null,len:0,childobjs:0>\n" + leaf + "<endobj>\n"},
        {"container with payload", "<object:r,type:null,len:1,childobjs:1>x" + leaf + "<endobj>\n"},
        {"negative count", "<object:a,type:null,len:0,childobjs:-1>\n<endobj>\n"},
        {"unclosed root", "<object:r,type:null,len:0,childobjs:1>\n" + leaf},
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
    EXPECT_EQ(Parse(""), CfgParseResult::Empty);
    EXPECT_EQ(Parse("\n \r\n"), CfgParseResult::Empty);
}

TEST(CfgDamage, DamagedFileIsRefusedByStoresThenRebuilt) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(PrepareSettingsFile());
    std::string damaged = kPreparedFile;
    damaged.replace(damaged.find("childobjs:4"), 11, "childobjs:5"); // UIParam claims a fifth section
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
    EXPECT_TRUE(CWatermarkStore().Save(u"w", record, sizeof record));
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
