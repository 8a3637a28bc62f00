/*
 * Checks the configuration readers against a fixture document that is loaded before each
 * SetupConfigTest. The reads covered are single texts by path or by attribute selector, the three
 * list readers, and the heading, multifunction type and language library path derived from them.
 * Each reader gets a buffer or list pre-filled with known content, so a test can tell an output
 * left alone from one that was cleared. ListsAgreeWithXmllint runs the external xmllint tool over
 * the same file, so that test needs xmllint on the path. The death test and the load test go
 * through LoadSetupConfig, which reads SetupCFG.xml in the installer folder and exits with code 1
 * when loading fails.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "engine_test_support.h"
#include "platform/debug_log.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/setup_config.h"

using namespace engine_test;

namespace {

// Flattens a list into (attribute, text) UTF-8 pairs. Whole lists can then be compared with one
// EXPECT_EQ and print readably when they differ.
std::vector<std::pair<std::string, std::string>> Entries(const ConfigEntryList& list) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const ConfigEntry& e : list)
        out.emplace_back(Utf8(e.attribute), Utf8(e.text));
    return out;
}

// Builds one entry whose attribute and text start with '?'. A reader that leaves the list alone
// keeps size 1, and one that clears it leaves it empty, so tests can tell the two apart.
ConfigEntryList Junk() {
    ConfigEntryList list(1);
    list[0].attribute[0] = u'?';
    list[0].text[0] = u'?';
    return list;
}

class SetupConfigTest : public EngineTest {
protected:
    // Every test on this fixture starts with the fixture document loaded. Tests on the bare
    // EngineTest fixture start with no document at all.
    void SetUp() override { Load(FixtureDir() / "SetupFixture.xml"); }
};

// A row whose result is false must expect "untouched", because a failed read leaves the pre-filled
// buffer as it was.
struct TextCase {
    const char* name;
    std::u16string path;
    std::optional<std::u16string> selector; // XmlGetTextByAttr when set
    bool result;
    std::string text; // "untouched" when the buffer must keep its content
};

TEST_F(SetupConfigTest, TextReaders) {
    const std::u16string nonAscii = U("Ελληνικά");
    // For every path in this table XmlGetText returns true once a document is loaded. It clears
    // the buffer when the path selects no text: a missing element, an attribute node, a malformed
    // expression, a trailing slash or a wrong name case. Only XmlGetTextByAttr reports false, and
    // then it leaves the buffer alone. A selector matches any attribute's value exactly, including
    // case, and the first matching node wins.
    const TextCase cases[] = {
        {"heading", u"/SERTUP_INFO/Headingline/Content", {}, true, "Fixture Series"},
        {"no leading slash", u"SERTUP_INFO/Headingline/Content", {}, true, "Fixture Series"},
        {"nothing selected", u"/SERTUP_INFO/Nothing", {}, true, ""},
        {"attribute selected", u"/SERTUP_INFO/INF/Infinpackage/@ID", {}, true, ""},
        {"blanks kept", u"/SERTUP_INFO/Texts/Plain", {}, true, "  blanks kept  "},
        {"first text child", u"/SERTUP_INFO/Texts/Mixed", {}, true, "tail text"},
        {"bad expression", u"/SERTUP_INFO/[", {}, true, ""},
        {"trailing slash", u"/SERTUP_INFO/Headingline/", {}, true, ""},
        {"first of repeated parents", u"/SERTUP_INFO/Repeated/Group/Item", {}, true, "one"},
        {"name case matters", u"/SERTUP_INFO/headingline/Content", {}, true, ""},
        {"non-ASCII path", U("/SERTUP_INFO/Ελληνικά"), {}, true, ""},
        {"any attribute name, first node wins", u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER", true,
         "first.inf"},
        {"CDATA text", u"/SERTUP_INFO/INF/Infinpackage", u"FAX", true, "fax & more.inf"},
        {"empty element", u"/SERTUP_INFO/INF/Infinpackage", u"EWS", true, ""},
        {"selector case matters", u"/SERTUP_INFO/INF/Infinpackage", u"printer", false, "untouched"},
        {"no match", u"/SERTUP_INFO/INF/Infinpackage", u"SCANNER", false, "untouched"},
        {"non-ASCII selector", u"/SERTUP_INFO/DLL_SETUP/source_dll", nonAscii, false, "untouched"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pre-filled so each row can see whether the reader cleared the buffer, wrote to it or
        // left it alone.
        WCHAR buffer[kConfigTextChars] = u"untouched";
        bool result = c.selector ? XmlGetTextByAttr(c.path, *c.selector, buffer) : XmlGetText(c.path, buffer);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Utf8(buffer), c.text);
    }
}

// Eight WCHARs hold seven characters plus the terminator, so "Fixture Series" is cut to "Fixture".
// The cut follows the size of the array passed in.
TEST_F(SetupConfigTest, TextIsCutToTheCallersBuffer) {
    WCHAR small[8] = {};
    ASSERT_TRUE(XmlGetText(u"/SERTUP_INFO/Headingline/Content", small));
    EXPECT_EQ(Utf8(small), "Fixture");
}

TEST_F(SetupConfigTest, ElementListBacktracksAndTakesEveryFollowingSibling) {
    // The first CreateFolder holds no Folder: the search goes on to the
    // second, and the list is the first Dir and everything after it.
    const std::vector<std::pair<std::string, std::string>> dirs = {
        {"", "Corvane"}, {"", "ZQT40"}, {"", "not a dir"}, {"", "Last"}};
    // The same list comes back with or without the leading slash.
    for (std::u16string path : {u"/SERTUP_INFO/CreateFolder/Folder/Dir", u"SERTUP_INFO/CreateFolder/Folder/Dir"}) {
        ConfigEntryList list = Junk();
        ASSERT_TRUE(XmlGetElementList(path, "", list));
        EXPECT_EQ(Entries(list), dirs);
    }
    ConfigEntryList list = Junk();
    // The attribute column holds each element's ID value. The first Infinpackage yields an empty
    // one, although a selector lookup for PRINTER finds that node through another attribute.
    ASSERT_TRUE(XmlGetElementList(u"/SERTUP_INFO/INF/Infinpackage", "ID", list));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, std::string>>{
                                 {"", "first.inf"}, {"PRINTER", "second.inf"}, {"FAX", "fax & more.inf"}, {"EWS", ""}}));
    // Steps are names taken literally: an empty one names nothing.
    for (std::u16string path : {u"/SERTUP_INFO/CreateFolder/Folder/Nothing",
                                u"/SERTUP_INFO/CreateFolder/Folder/", u"/SERTUP_INFO//Folder/Dir", u"/"}) {
        // Refilled on each pass, so an empty result proves the reader cleared the list even though
        // it still returns true.
        list = Junk();
        ASSERT_TRUE(XmlGetElementList(path, "", list));
        EXPECT_TRUE(list.empty()) << Utf8(path);
    }
}

// With attribute name ID, XmlSelectList pairs each selected node's ID value with its text, in
// document order.
TEST_F(SetupConfigTest, SelectListAndSelectTexts) {
    ConfigEntryList list = Junk();
    ASSERT_TRUE(XmlSelectList(u"/SERTUP_INFO/Program/Dst/x64", "ID", list));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, std::string>>{{"A", "Folder A"},
                                                                               {"C", "Folder C — ünïcode"}}));
    // Two attributes equal to the selector give two equal entries.
    ASSERT_TRUE(XmlSelectTexts(u"/SERTUP_INFO/TwainFile/DstName", u"M1", list));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, std::string>>{{"M1", "\\Windows\\twain_32\\M1"},
                                                                               {"M1", "\\Windows\\twain_32\\M1"}}));
    // The list still holds two entries from the previous call, so coming back empty shows the
    // reader clears its output before filling it.
    ASSERT_TRUE(XmlSelectTexts(u"/SERTUP_INFO/DLL_SETUP/source_dll", U("Ελληνικά"), list));
    EXPECT_TRUE(list.empty());
}

// Runs on the bare fixture, so no document is loaded. Every reader returns false and leaves its
// buffer or list exactly as given, and a heading read afterwards is empty.
TEST_F(EngineTest, ReadersAnswerNothingBeforeTheDocumentIsLoaded) {
    WCHAR buffer[kConfigTextChars] = u"untouched";
    EXPECT_FALSE(XmlGetText(u"/SERTUP_INFO/Headingline/Content", buffer));
    EXPECT_FALSE(XmlGetTextByAttr(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER", buffer));
    EXPECT_EQ(Utf8(buffer), "untouched");
    ConfigEntryList list = Junk();
    EXPECT_FALSE(XmlGetElementList(u"/SERTUP_INFO/MODEL/Model_Info", "type", list));
    EXPECT_FALSE(XmlSelectList(u"/SERTUP_INFO/MODEL/Model_Info", "type", list));
    EXPECT_FALSE(XmlSelectTexts(u"/SERTUP_INFO/MODEL/Model_Info", u"1", list));
    EXPECT_EQ(list.size(), 1u);
    ReadHeadingText();
    EXPECT_EQ(Utf8(HeadingText()), "");
}

// What xmllint makes of an XPath expression over the same file.
std::vector<std::string> XmllintStrings(const std::filesystem::path& file, const std::string& expression) {
    // Runs one xmllint query through the shell and returns its standard output with trailing
    // newlines stripped. Standard error is discarded, and a failed popen yields an empty string.
    auto run = [&](const std::string& xpath) {
        std::string command = "xmllint --xpath '" + xpath + "' '" + file.string() + "' 2>/dev/null";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char chunk[256];
            while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
                out.append(chunk, n);
            ::pclose(pipe);
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    std::vector<std::string> strings;
    // count() comes first, then string() of each node by its 1-based position. The "0" prefix
    // makes empty output parse as 0, while output "3" becomes "03", which is still 3.
    int count = std::stoi("0" + run("count(" + expression + ")"));
    for (int i = 1; i <= count; ++i)
        strings.push_back(run("string((" + expression + ")[" + std::to_string(i) + "])"));
    return strings;
}

TEST_F(SetupConfigTest, ListsAgreeWithXmllint) {
    // The test fails rather than skips when xmllint cannot run.
    ASSERT_EQ(std::system("xmllint --version >/dev/null 2>&1"), 0) << "xmllint is missing (libxml2-utils)";
    const std::filesystem::path file = FixtureDir() / "SetupFixture.xml";
    // Only texts are compared, because string() in XPath gives a node's text value and has no
    // attribute column.
    auto texts = [](const ConfigEntryList& list) {
        std::vector<std::string> out;
        for (const ConfigEntry& e : list)
            out.push_back(Utf8(e.text));
        return out;
    };
    // Plain paths are walked, not evaluated: repeated parents and a
    // processing instruction of the same name must still select as XPath does.
    for (const char* xpath :
         {"/SERTUP_INFO/Program/Dst/x64", "/SERTUP_INFO/INF/Infinpackage", "/SERTUP_INFO/Repeated/Group/Item",
          "SERTUP_INFO/Repeated/Group/Item", "/SERTUP_INFO/TwainFile/DstName[@ID=\"M2\"]", "//Texts/Plain"}) {
        SCOPED_TRACE(xpath);
        ConfigEntryList list;
        ASSERT_TRUE(XmlSelectList(U(xpath), "", list));
        EXPECT_EQ(texts(list), XmllintStrings(file, xpath));
        // Guards against both sides agreeing on an empty result.
        EXPECT_FALSE(list.empty());
    }
    // The element list is the first match along the path and its following siblings.
    ConfigEntryList list;
    ASSERT_TRUE(XmlGetElementList(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "", list));
    // An XPath union returns nodes in document order, so the reader must list the first match and
    // then its siblings in file order.
    EXPECT_EQ(texts(list), XmllintStrings(file, "(/SERTUP_INFO/CreateFolder/Folder/Dir)[1] | "
                                                "(/SERTUP_INFO/CreateFolder/Folder/Dir)[1]/following-sibling::*"));
}

TEST_F(SetupConfigTest, HeadingAndMultifunctionType) {
    EXPECT_EQ(Utf8(HeadingText()), "Fixture Series");
    // The type keeps its trailing blank, because reads do not trim, as the "blanks kept" row also
    // shows.
    EXPECT_EQ(Utf8(MultiFuncType()), "1 ");
    EXPECT_FALSE(IsMultiFuncModel()); // "1" followed by a blank is not "1"
}

// InstallerFolder ends in a backslash, so library paths are joined by plain concatenation, for
// example folder + "Lang\\x64\\SetupEnglish.dll" for the x64 build.
TEST_F(SetupConfigTest, LanguageLibraryPathPerBuild) {
    const std::u16string folder = InstallerFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'\\');
    const struct {
        SetupBuild build;
        const char16_t* library;
        const char16_t* segment;
    } builds[] = {
        {SetupBuild::SetupX64, u"Lang\\x64\\SetupEnglish.dll", u"/x64"},
        {SetupBuild::Setup, u"Lang\\x32\\SetupEnglish.dll", u"/x32"},
        {SetupBuild::Uninstaller, u"Lang\\x64\\SetupEnglish.dll", u"/x64"},
    };
    // The build variant picks both the Lang subfolder and ProcessorSegment. The Uninstaller build
    // takes the same x64 values as SetupX64.
    for (const auto& b : builds) {
        SetSetupBuild(b.build);
        EXPECT_EQ(GetSetupLangDllPath(u"English"), folder + b.library);
        EXPECT_EQ(ProcessorSegment(), b.segment);
    }
    // An unknown language gives the bare folder rather than a library path.
    EXPECT_EQ(GetSetupLangDllPath(u"Klingon"), folder);
    // Every %Systembit% marker is replaced, not only the first. This runs after the loop has left
    // the Uninstaller build set.
    std::u16string twice = u"a%Systembit%b%Systembit%";
    ReplaceSystembit(twice);
    EXPECT_EQ(twice, u"ax64bx64");
}

using SetupConfigDeathTest = EngineTest;

// Three failing loads: no file at all, a malformed document and an empty file. Each runs in a
// child process. The shared debug log then holds one "XMLload fail" per failure, and the parent
// process itself never has a document loaded.
TEST_F(SetupConfigDeathTest, ABadDocumentEndsTheProcessWithExitCode1) {
    const std::u16string config = InstallerFolder() + u"SetupCFG.xml";
    EXPECT_EXIT(LoadSetupConfig(), ::testing::ExitedWithCode(1), "");
    PutFile(config, "<SERTUP_INFO><Headingline></SERTUP_INFO>");
    EXPECT_EXIT(LoadSetupConfig(), ::testing::ExitedWithCode(1), "");
    PutFile(config, "");
    EXPECT_EXIT(LoadSetupConfig(), ::testing::ExitedWithCode(1), "");
    std::string log = platform::ReadDebugLog();
    std::size_t fails = 0;
    // Counts every occurrence, resuming the search one character past each hit.
    for (std::size_t at = log.find("XMLload fail"); at != std::string::npos; at = log.find("XMLload fail", at + 1))
        ++fails;
    EXPECT_EQ(fails, 3u);
    EXPECT_FALSE(IsSetupConfigLoaded());
}

// PutConfig puts the fixture where LoadSetupConfig reads it. A good document returns normally
// instead of ending the process.
TEST_F(EngineTest, ADocumentLoadsFromTheInstallerFolder) {
    PutConfig(FixtureDir() / "SetupFixture.xml");
    LoadSetupConfig();
    EXPECT_TRUE(IsSetupConfigLoaded());
}

// The shipped configuration: every path the installer reads selects text,
// and the lists read as element lists stand alone in their parents.
TEST_F(EngineTest, ShippedConfigurationIsComplete) {
    // The document loaded here is not the fixture, so the multifunction check must now be true and
    // the heading non-empty.
    Load(ShippedConfig());
    EXPECT_TRUE(IsMultiFuncModel());
    EXPECT_FALSE(std::u16string_view(HeadingText()).empty());
    // Each path must select at least one node, and every selected node must have non-empty text.
    const char* texts[] = {
        "Headingline/Content", "MultiFunc/Type", "MODEL/Model_Info", "PriName/PriModel", "FaxName/FaxModel",
        "KEYTYPE/Typename", "INF/Infinpackage", "DLL_NORMAL/source_dll", "DLL_SETUP/source_dll",
        "DLL_UNSETUP/source_dll", "SUFFIX/suffixName", "LICENCE/source_txt", "MANUAL/source_doc",
        "CreateFolder/Folder/Dir", "CreateFolder/uisname", "CreateFolder/uisexe", "CreateFolder/iconname",
        "CreateFolder/wifiexe", "CreateFolder/appexe", "CreateFolder/pushexe", "CreateFolder/pushmonitor",
        "CreateFolder/apregdll", "CreateFolder/monitorkey", "CreateFolder/TwainMutex", "CreateFolder/uidat",
        "CreateFolder/faxdat", "FOLDER/sourcefolder2temp", "CAT/catfile", "PRTCHMFILE/source_chm",
        "Program/Dst/x64", "Program/Dst/x32", "Program/sourcefile", "COPYFILES/XPSTYLE/Common",
        "COPYFILES/XPSTYLE/x64", "COPYFILES/XPSTYLE/x32", "COPYFILES/W7STYLE/Common", "COPYFILES/W7STYLE/x64",
        "COPYFILES/W7STYLE/x32", "COPYFILES/sourcefile", "TwainFile/sourcefile", "TwainFile/DstName",
        "PONEMENT/lmmonitor", "PONEMENT/depfiles", "PONEMENT/processor", "PONEMENT/tcpmonitor",
        "PONEMENT/faxdepfile", "Hardware/Hardware_Info", "FaxHID/FaxInfo", "EWSHID/EWSHIDINFO",
        "ScannerHID/ScannerInfo", "SCINF/InfPath", "DEVICEFLAG/Flag", "USB/USB_Info", "NETPLATFORM/Nettype",
        "NETPLATFORM/NetPrinter", "NETMDL/MDL", "CALLWIFI/CallInfo", "StartUp/Process", "STOPPROCESS/files",
        "InfInfo/Inf_Data", "FaxInfData/Inf_Data", "ScannerOem/oem_data", "STOREXP/Store_Info",
        "SCANNERMENT/Element", "manufacturer/Company", "manufacturer/DrvPackageVer", "manufacturer/URL",
        "manufacturer/Print_INF", "ICON/iconfile"};
    for (const char* path : texts) {
        SCOPED_TRACE(path);
        ConfigEntryList list;
        ASSERT_TRUE(XmlSelectList(u"/SERTUP_INFO/" + U(path), "", list));
        ASSERT_FALSE(list.empty());
        for (const ConfigEntry& e : list)
            EXPECT_NE(e.text[0], 0);
    }
    // For these paths the element-list reader (the first match plus its following siblings) and
    // the node selector must return the same count. Equal counts show that no other elements sit
    // beside them in their parent.
    const char* elementLists[] = {"MODEL/Model_Info", "PriName/PriModel", "FaxName/FaxModel", "INF/Infinpackage",
                                  "DLL_SETUP/source_dll", "DLL_UNSETUP/source_dll", "CreateFolder/Folder/Dir",
                                  "FOLDER/sourcefolder2temp", "CAT/catfile", "PRTCHMFILE/source_chm",
                                  "ScannerHID/ScannerInfo", "SCINF/InfPath", "DEVICEFLAG/Flag", "USB/USB_Info",
                                  "StartUp/Process", "STOPPROCESS/files", "ScannerOem/oem_data",
                                  "STOREXP/Store_Info"};
    for (const char* path : elementLists) {
        SCOPED_TRACE(path);
        ConfigEntryList asElements, asNodes;
        XmlGetElementList(u"/SERTUP_INFO/" + U(path), "", asElements);
        XmlSelectList(u"/SERTUP_INFO/" + U(path), "", asNodes);
        EXPECT_EQ(asElements.size(), asNodes.size());
    }
    // Every model has a printer driver, and the selector-read values exist for it.
    ConfigEntryList models;
    // Each model's text is the selector for its per-model values, so every model needs an entry in
    // each of these lists.
    XmlGetElementList(u"/SERTUP_INFO/MODEL/Model_Info", "type", models);
    for (const ConfigEntry& model : models) {
        for (const char* path : {"PriName/PriModel", "FaxName/FaxModel", "Hardware/Hardware_Info", "SCINF/InfPath",
                                 "DEVICEFLAG/Flag", "NETMDL/MDL"}) {
            WCHAR value[kConfigTextChars] = {};
            EXPECT_TRUE(XmlGetTextByAttr(u"/SERTUP_INFO/" + U(path), model.text, value)) << path;
        }
    }
}

} // namespace
