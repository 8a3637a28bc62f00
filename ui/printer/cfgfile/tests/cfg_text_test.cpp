// The byte form of the settings file: exact bytes written, and what reads back.
#include <gtest/gtest.h>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;

class CfgTextTest : public ::testing::Test {
protected:
    platform_testing::TempMachine machine;
    std::u16string path = SettingsPath();
};

TEST_F(CfgTextTest, DefaultAndPreparedFilesAreByteExact) {
    ASSERT_TRUE(CreateDefaultFile(path));
    EXPECT_EQ(ReadSettings(), kDefaultFile);
    ASSERT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
}

TEST_F(CfgTextTest, LoadThenSaveKeepsTheBytes) {
    const std::string withEntry =
        "<object:cfgobj,type:null,len:0,childobjs:2>\n" + kVersionObject +
        "<object:UIParam,type:null,len:0,childobjs:1>\n"
        "<object:watermarksetting,type:null,len:0,childobjs:1>\n"
        "<object:Entw\xC3\xBCrf,type:binary,len:3,childobjs:0>a\0b<endobj>\n"
        "<endobj>\n<endobj>\n<endobj>\n"_bytes;
    for (const std::string& text : {kDefaultFile, kPreparedFile, withEntry}) {
        WriteSettings(text);
        auto document = LoadFile(path);
        ASSERT_TRUE(document && document->root);
        ASSERT_TRUE(SaveFile(document.get()));
        EXPECT_EQ(ReadSettings(), text);
    }
}

TEST_F(CfgTextTest, PayloadBytesAreCountedNotScanned) {
    const std::string payload = "<a>\0>\n<endobj>\n<object:x,type:null,len:0,childobjs:0>\n\0"_bytes;
    ASSERT_TRUE(CreateDefaultFile(path));
    auto document = LoadFile(path);
    ASSERT_TRUE(document && document->root);
    CCfgFileLib lib;
    ASSERT_TRUE(lib.AddChild(document->root.get(), u"blob", "binary", payload.data(), static_cast<int>(payload.size())));
    ASSERT_TRUE(SaveFile(document.get()));

    std::string expected = "<object:cfgobj,type:null,len:0,childobjs:2>\n" + kVersionObject +
                           "<object:blob,type:binary,len:" + std::to_string(payload.size()) + ",childobjs:0>" +
                           payload + "<endobj>\n<endobj>\n";
    EXPECT_EQ(ReadSettings(), expected);

    auto back = LoadFile(path);
    ASSERT_TRUE(back && back->root);
    CfgObject* blob = lib.FindChild(back->root.get(), u"blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->data().begin(), blob->data().end()), payload);
    EXPECT_EQ(blob->payload.size(), payload.size() + kCfgPayloadPadding);
}

TEST_F(CfgTextTest, NameWithClosingBracketReadsBack) {
    ASSERT_TRUE(CreateDefaultFile(path));
    auto document = LoadFile(path);
    CCfgFileLib lib;
    ASSERT_TRUE(lib.AddChild(document->root.get(), u"a>b<c", "null", nullptr, 0));
    ASSERT_TRUE(SaveFile(document.get()));
    EXPECT_NE(ReadSettings().find("<object:a>b<c,type:null,len:0,childobjs:0>\n<endobj>\n"), std::string::npos);
    auto back = LoadFile(path);
    ASSERT_TRUE(back && back->root);
    EXPECT_TRUE(lib.FindChild(back->root.get(), u"a>b<c"));
}

TEST(CfgTextWriter, ContainerWithPayloadWritesItsChildrenOnlyAndIsRefused) {
    CfgObject root;
    root.name = "r";
    root.type = "null";
    root.len = 2;
    root.payload = {'x', 'y'};
    root.payload.resize(2 + kCfgPayloadPadding);
    EXPECT_FALSE(CCfgFileLib().AddChild(&root, u"c", "null", nullptr, 0)); // it would not read back
    auto child = std::make_unique<CfgObject>();
    child->name = "c";
    child->type = "null";
    child->parent = &root;
    root.children.push_back(std::move(child));
    std::string text;
    AppendCfgText(root, text);
    EXPECT_EQ(text, "<object:r,type:null,len:2,childobjs:1><object:c,type:null,len:0,childobjs:0>\n<endobj>\n<endobj>\n");
    std::unique_ptr<CfgObject> back;
    EXPECT_EQ(ParseCfgText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, back),
              CfgParseResult::Damaged);
}

} // namespace
} // namespace printprops
