/*
 * Tests the configuration readers against files the fixture writes. Each case writes a
 * configuration, reads it back through CPrinterFeaturesCfg, CDevmodeCfg and CUserInterfaceCfg, and
 * compares paper numbers, names, resolutions and defaults. The cases cover which nodes are used,
 * number parsing, UTF-16 files, a missing file, the shipped file against the fax tables, the help
 * map's append order and how parse scopes share one parse.
 */
#include "cfg_file.h"

#include <gtest/gtest.h>

#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "fax_tables.h"
#include "faxprops_machine.h"
#include "paper_value.h"

using namespace faxprops_test;

namespace {

struct ReadBack {
    std::vector<LONG> paperNums;
    std::vector<std::u16string> paperNames;
    std::vector<SIZE> resolutions;
    SHORT orientation;
    SIZE defaultResolution;
};

// Without a usable file the defaults come back as orientation 0 and resolution 200 by 200, which
// several cases expect.
ReadBack Read() {
    CPrinterFeaturesCfg features(fax_test::kDriverName);
    CPaperValue papers;
    CResolutionValue resolutions;
    features.LoadPaperList(papers);
    features.LoadResolutionList(resolutions);
    CDevmodeCfg defaults(fax_test::kDriverName);
    ReadBack r{{}, {}, {}, defaults.GetDefOrientation(), defaults.GetDefResolution()};
    for (int i = 0; i < static_cast<int>(papers.GetCount()); ++i) {
        r.paperNums.push_back(papers.GetAt(i)->paperNum);
        r.paperNames.push_back(papers.GetAt(i)->name);
    }
    for (int i = 0; i < static_cast<int>(resolutions.GetCount()); ++i)
        r.resolutions.push_back(*resolutions.GetAt(i));
    return r;
}

// SIZE has no equality operator for EXPECT_EQ, so resolutions are compared as pairs.
std::vector<std::pair<LONG, LONG>> Pairs(const std::vector<SIZE>& sizes) {
    std::vector<std::pair<LONG, LONG>> pairs;
    for (SIZE s : sizes)
        pairs.emplace_back(s.cx, s.cy);
    return pairs;
}

using CfgFileTest = FaxPropsMachine;

TEST_F(CfgFileTest, ReadsOnlyTheFirstElementOfEachNameAndEveryEntryInOrder) {
    // defIndex 1 picks the second entry, whose missing width reads as 0, so the expected default
    // is {0, 200}; 0x12C reads as 300.
    const std::string resolutions = R"(<Resolution defIndex="1"><R width="200" height="100"/><R height="200"/>)"
                                    R"(<R width="0x12C" height="300"/></Resolution>)";
    const std::string longName(300, 'n');
    // The first driver node under UI is used whatever its name, and an empty first PrinterFeatures
    // hides the second, yet UI is still found under a later PRINTER_DRIVER when the first has
    // none. paperNum accepts hexadecimal and a leading space, text between entries is skipped, and
    // only the first Paper list counts. A defIndex outside the list keeps the 200 by 200 default,
    // and a truncated file reads as no file.
    const struct {
        const char* name;
        std::string xml;
        std::vector<LONG> paperNums;
        std::vector<std::pair<LONG, LONG>> resolutions;
        SHORT orientation;
        std::pair<LONG, LONG> defaultResolution;
    } cases[] = {
        {"two driver nodes: the first, whatever its name",
         "<TAGUS_QUENLO><PRINTER_DRIVER><UI><A><PrinterFeatures><FeatureList><Paper><P paperNum='9'/></Paper>"
         "</FeatureList></PrinterFeatures></A><Fax><PrinterFeatures><FeatureList><Paper><P paperNum='1'/></Paper>"
         "</FeatureList></PrinterFeatures></Fax></UI></PRINTER_DRIVER></TAGUS_QUENLO>",
         {9}, {}, 0, {200, 200}},
        {"a second PrinterFeatures is ignored",
         "<TAGUS_QUENLO><PRINTER_DRIVER><UI><Fax><PrinterFeatures/><PrinterFeatures><FeatureList><Paper>"
         "<P paperNum='9'/></Paper></FeatureList></PrinterFeatures></Fax></UI></PRINTER_DRIVER></TAGUS_QUENLO>",
         {}, {}, 0, {200, 200}},
        {"hexadecimal, missing width, later lists ignored",
         WithFeatures("<Paper><P paperNum='0x9'/>text<P paperNum=' 5'/></Paper><Paper><P paperNum='1'/></Paper>" +
                      resolutions + "<Orientation defIndex='2'/>"),
         {9, 5}, {{200, 100}, {0, 200}, {300, 300}}, 2, {0, 200}},
        {"defIndex past the end", WithFeatures(R"(<Resolution defIndex="5"><R width="300" height="300"/></Resolution>)"),
         {}, {{300, 300}}, 0, {200, 200}},
        {"defIndex negative", WithFeatures(R"(<Resolution defIndex="-1"><R width="300" height="300"/></Resolution>)"),
         {}, {{300, 300}}, 0, {200, 200}},
        {"UI reached through a later PRINTER_DRIVER",
         "<TAGUS_QUENLO><PRINTER_DRIVER/><PRINTER_DRIVER><UI><Fax><PrinterFeatures><FeatureList><Paper>"
         "<P paperNum='1'/></Paper></FeatureList></PrinterFeatures></Fax></UI></PRINTER_DRIVER></TAGUS_QUENLO>",
         {1}, {}, 0, {200, 200}},
        {"cut short", [] { std::string x = WithFeatures("<Paper><P paperNum='9'/></Paper>"); return x.substr(0, x.size() - 5); }(),
         {}, {}, 0, {200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.xml);
        ReadBack r = Read();
        EXPECT_EQ(r.paperNums, c.paperNums);
        EXPECT_EQ(Pairs(r.resolutions), c.resolutions);
        EXPECT_EQ(r.orientation, c.orientation);
        EXPECT_EQ(std::make_pair(r.defaultResolution.cx, r.defaultResolution.cy), c.defaultResolution);
    }
    // A 300-character name is cut to 255 characters.
    WriteConfig(WithFeatures("<Paper><P paperNum='9' name='" + longName + "'/></Paper>"));
    EXPECT_EQ(Read().paperNames, std::vector<std::u16string>{std::u16string(255, u'n')});
}

TEST_F(CfgFileTest, AUtf16FileReadsLikeItsUtf8Twin) {
    // The file starts with a byte-order mark and each UTF-16 unit is written low byte first, so
    // the reader must detect little-endian UTF-16 and yield the same values as the UTF-8 text,
    // including the non-ASCII ×.
    std::u16string text = u"\uFEFF" + platform::ToUtf16(WithFeatures(
                                          "<Paper><P name='A4(210×297 mm)' paperNum='9' width='4961'/></Paper>"));
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    WriteConfig(bytes);
    ReadBack r = Read();
    EXPECT_EQ(r.paperNums, std::vector<LONG>{9});
    EXPECT_EQ(r.paperNames, std::vector<std::u16string>{u"A4(210×297 mm)"});
}

TEST_F(CfgFileTest, WithoutAFileEveryLookupFindsNothingAndSaysSo) {
    // No file was written, so every reader falls back: the lists are empty, orientation and
    // resolution take their defaults, the help map read fails, and error traces name the missing
    // file and driver node.
    ReadBack r = Read();
    EXPECT_TRUE(r.paperNums.empty());
    EXPECT_TRUE(r.resolutions.empty());
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(r.defaultResolution.cx, 200);
    EXPECT_EQ(r.defaultResolution.cy, 200);
    std::vector<UIHELPID> map;
    EXPECT_FALSE(CUserInterfaceCfg(fax_test::kDriverName).GetCtrlIdsMap(map));
    EXPECT_TRUE(fax_test::TraceHas("<ERROR> :CfgFile.cpp, line:"));
    EXPECT_TRUE(fax_test::TraceHas("CCfgFile::LoadCfgFile failed! path:C:\\Windows\\System32\\spool\\drivers\\x64\\3"
                                   "\\FaxPropscfg.xml"));
    EXPECT_TRUE(fax_test::TraceHas("Can't find driver node --- ZE-RUV Fax"));
}

TEST_F(CfgFileTest, TheShippedFileListsTheDriversIndexesAndEveryEntrySurvivesValidation) {
    InstallShippedConfig();
    CPrinterFeaturesCfg cfg(fax_test::kDriverName);
    CPaperValue papers;
    CResolutionValue resolutions;
    cfg.LoadPaperList(papers);
    cfg.LoadResolutionList(resolutions);
    ASSERT_EQ(papers.GetCount(), static_cast<std::size_t>(faxtables::kPaperCount));
    ASSERT_EQ(resolutions.GetCount(), static_cast<std::size_t>(faxtables::kResolutionCount));

    CDevmode devmode(fax_test::kDriverName);
    std::array<std::uint8_t, kFaxDevmodeSize> defaults{};
    ASSERT_TRUE(devmode.GetDefDevmode(defaults));
    // survives applies a change to the defaults' public fields, runs ValidDevmode on the result
    // and compares it with the same change left unvalidated; true means validation kept the value.
    auto survives = [&](auto change) {
        DEVMODEW dm = devmode::ReadPublicDevmode(defaults);
        change(dm);
        auto copy = defaults;
        devmode::WritePublicDevmode(dm, copy);
        devmode.ValidDevmode(copy);
        return copy == [&] { auto expected = defaults; devmode::WritePublicDevmode(dm, expected); return expected; }();
    };
    for (int i = 0; i < faxtables::kPaperCount; ++i) {
        const CPaperInfo& paper = *papers.GetAt(i);
        // Each shipped paper sits at the index the fax table gives for its number, so the two
        // lists agree in order.
        EXPECT_EQ(faxtables::FaxPaperIndex(static_cast<std::int16_t>(paper.paperNum)), i);
        EXPECT_TRUE(survives([&](DEVMODEW& dm) { dm.dmPaperSize = static_cast<SHORT>(paper.paperNum); })) << i;
    }
    for (int i = 0; i < faxtables::kResolutionCount; ++i) {
        SIZE r = *resolutions.GetAt(i);
        // Resolutions are indexed by their height, while the width must equal the table's render
        // resolution.
        EXPECT_EQ(faxtables::FaxResolutionIndex(static_cast<std::int16_t>(r.cy)), i);
        EXPECT_EQ(r.cx, faxtables::kFaxResolutions[i].renderDpi);
        EXPECT_TRUE(survives([&](DEVMODEW& dm) {
            dm.dmPrintQuality = static_cast<SHORT>(r.cx);
            dm.dmYResolution = static_cast<SHORT>(r.cy);
        })) << i;
    }
    CDevmodeCfg defaultsCfg(fax_test::kDriverName);
    EXPECT_EQ(defaultsCfg.GetDefOrientation(), DMORIENT_PORTRAIT);
    std::vector<UIHELPID> map;
    EXPECT_TRUE(CUserInterfaceCfg(fax_test::kDriverName).GetCtrlIdsMap(map));
    auto has = [&](LONG ctrl) {
        return std::any_of(map.begin(), map.end(), [&](const UIHELPID& h) { return h.ctrlID == ctrl; });
    };
    EXPECT_TRUE(has(5001) && has(5002)); // both page templates
}

TEST_F(CfgFileTest, HelpMapEntriesAreAppendedInFileOrder) {
    WriteConfig("<TAGUS_QUENLO><PRINTER_DRIVER><UI><Fax><RC><HELP_ID_MAP><H ctrlID='5001' helpID='0x10'/>"
                "<X ctrlID='5501'/></HELP_ID_MAP></RC></Fax></UI></PRINTER_DRIVER></TAGUS_QUENLO>");
    // The map starts with one record to show that reading appends rather than replaces. File
    // records follow it whatever their element names; 0x10 reads as 16 and a missing helpID as 0.
    std::vector<UIHELPID> map{{1, 2}};
    ASSERT_TRUE(CUserInterfaceCfg(fax_test::kDriverName).GetCtrlIdsMap(map));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[1].ctrlID, 5001);
    EXPECT_EQ(map[1].helpID, 16);
    EXPECT_EQ(map[2].ctrlID, 5501);
    EXPECT_EQ(map[2].helpID, 0);
}

TEST_F(CfgFileTest, ReadersShareOneParseWhileAScopeIsOpen) {
    InstallShippedConfig();
    auto parses = [](auto work) {
        std::uint64_t before = CfgParseCount();
        work();
        return CfgParseCount() - before;
    };
    auto threeReaders = [] {
        CDevmodeCfg a(fax_test::kDriverName);
        CPrinterFeaturesCfg b(fax_test::kDriverName);
        CUserInterfaceCfg c(fax_test::kDriverName);
        EXPECT_TRUE(a.GetResolutionNode() && b.GetPaperNode() && c.GetHelpIdMapNode());
    };
    // Without a scope each reader parses the file itself, so three readers mean three parses.
    EXPECT_EQ(parses(threeReaders), 3u);
    // Inside a scope, nested or not, all six readers share one parse.
    EXPECT_EQ(parses([&] {
                  CfgParseScope call;
                  threeReaders();
                  CfgParseScope nested;
                  threeReaders();
              }),
              1u);
    // A scope lives for one call: the next call reads the file as it is then.
    {
        CfgParseScope call;
        // The write comes before the first read inside the scope, so the parse sees the new file
        // and gives 2.
        WriteConfig(WithFeatures("<Orientation defIndex='2'/>"));
        EXPECT_EQ(CDevmodeCfg(fax_test::kDriverName).GetDefOrientation(), 2);
    }
    // A new scope after the old one ended parses again and sees defIndex 1.
    CfgParseScope next;
    WriteConfig(WithFeatures("<Orientation defIndex='1'/>"));
    EXPECT_EQ(CDevmodeCfg(fax_test::kDriverName).GetDefOrientation(), 1);
}

} // namespace
