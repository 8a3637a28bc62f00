/*
 * Checks how LoadLangString fills a caller's buffer from a string library loaded as data. SetUp
 * installs the library and hands it to SetLangResourceModule. Each test loads a setup
 * configuration before looking strings up, so that the heading text can take the place of the
 * markers in them. The tests cover substitution, a buffer too small for the result, an id the
 * library lacks, and a configuration with no heading.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "fixtures/setup_texts_ids.h"
#include "platform/libraries.h"
#include "platform_testing/programs.h"
#include "setup_engine/lang_string.h"

using namespace engine_test;

namespace {

class LangStringTest : public EngineTest {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("SetupTextsFixture.dll", u"C:\\Setup\\SetupTexts.dll");
        // LOAD_LIBRARY_AS_DATAFILE maps the library only for its resources, so none of its code
        // runs. TearDown frees it after every test.
        library = LoadLibraryExW(u"C:\\Setup\\SetupTexts.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library, nullptr);
        SetLangResourceModule(library);
    }
    void TearDown() override { FreeLibrary(library); }

    HMODULE library = nullptr;
};

TEST_F(LangStringTest, HeadingTakesThePlaceOfEveryMarker) {
    Load(FixtureDir() / "SetupFixture.xml");
    WCHAR text[1024] = {};
    LoadLangString(IDS_WELCOME, text);
    EXPECT_EQ(Utf8(text), "Welcome to Fixture Series: install Fixture Series now");
    LoadLangString(IDS_PLAIN, text);
    EXPECT_EQ(Utf8(text), "No heading here");
    // Cut after the heading went in, always terminated.
    WCHAR small[16] = {};
    // A 16-unit buffer holds 15 characters and the terminator. The cut falls inside the
    // substituted heading, not inside the raw resource text.
    LoadLangString(IDS_WELCOME, small);
    EXPECT_EQ(Utf8(small), "Welcome to Fixt");
}

TEST_F(LangStringTest, MissingIdLeavesTheBufferAsItWas) {
    Load(FixtureDir() / "SetupFixture.xml");
    WCHAR text[1024] = u"kept";
    LoadLangString(IDS_MISSING, text);
    EXPECT_EQ(Utf8(text), "kept");
}

TEST_F(LangStringTest, NoHeadingMakesTheMarkerDisappear) {
    PutFile(InstallerFolder() + u"SetupCFG.xml", "<SERTUP_INFO><MultiFunc><Type>1</Type></MultiFunc></SERTUP_INFO>");
    ASSERT_TRUE(LoadSetupConfigFrom(InstallerFolder() + u"SetupCFG.xml"));
    // The configuration has no heading element, so reading it leaves an empty heading. Each marker
    // then vanishes and the spaces around it stay.
    ReadHeadingText();
    WCHAR text[1024] = {};
    LoadLangString(IDS_WELCOME, text);
    EXPECT_EQ(Utf8(text), "Welcome to : install  now");
}

} // namespace
