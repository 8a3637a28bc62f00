/*
 * Tests how the paper, orientation and resolution lists read from the configuration file map to
 * and from the device mode, how paper names are looked up, and how CUIData keeps printer data and
 * shares parsing. Most tests use a Built object: it writes CDevmode defaults, optionally edited,
 * before InitFeatures reads them, so each list's current index starts from the device mode. Some
 * tests replace the shipped file through WriteConfig with their own feature lists. CfgParseCount
 * measures how often the file is parsed during a call.
 */
#include "printer_features.h"

#include <gtest/gtest.h>

#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "faxcomn/fax_resource_ids.h"
#include "faxprops_machine.h"
#include "plugin_instance.h"
#include "platform/libraries.h"
#include "ui_data.h"

using namespace faxprops_test;

namespace {

using Image = std::array<std::uint8_t, kFaxDevmodeSize>;

class PrinterFeaturesTest : public FaxPropsMachine {
protected:
    void SetUp() override {
        FaxPropsMachine::SetUp();
        InstallShippedConfig();
    }
    // A device mode object with its defaults and features built from the file.
    struct Built {
        CDevmode devmode{fax_test::kDriverName};
        CPrinterFeatures features{&devmode};
        // The edit runs before InitFeatures, so the features start from the edited record; an
        // empty function leaves the defaults as written.
        explicit Built(std::function<void(DEVMODEW&)> change = {}) {
            EXPECT_TRUE(devmode.GetDefDevmode(devmode.Devmode()));
            DEVMODEW dm = devmode::ReadPublicDevmode(devmode.Devmode());
            if (change)
                change(dm);
            devmode::WritePublicDevmode(dm, devmode.Devmode());
            features.InitFeatures(fax_test::kDriverName);
        }
    };
};

// With 600 as the divisor, 4961 units give 8.268 in x 25.4 = 210.0 mm, i.e. 2100 tenths; 5100
// gives 2159, 6600 gives 2794, 8400 gives 3556 and 7016 gives 2970.
TEST(PaperValueTest, SizesIn600thsOfAnInchGiveTenthsOfAMillimetre) {
    const struct {
        LONG units, tenths;
    } cases[] = {{4961, 2100}, {5100, 2159}, {6600, 2794}, {8400, 3556}, {7016, 2970}, {0, 0}};
    CPaperValue papers;
    for (const auto& c : cases)
        papers.AddPaper(u"p", c.units, c.units, 600, 9);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(papers.GetPaperWidth(i), cases[i].tenths) << cases[i].units;
        EXPECT_EQ(papers.GetPaperLength(i), cases[i].tenths) << cases[i].units;
    }
    // An index past the last entry, or a negative one, gives std::nullopt instead of a value.
    EXPECT_EQ(papers.GetPaperNum(static_cast<int>(std::size(cases))), std::nullopt);
    EXPECT_EQ(papers.GetPaperWidth(-1), std::nullopt);
    EXPECT_FLOAT_EQ(papers.GetAt(0)->widthInch, 4961.0f / 600);
    EXPECT_FLOAT_EQ(papers.GetAt(0)->mmPerInch, 25.4f);
}

// With the shipped lists, quality 200 by Y resolution 100, 200 or 400 selects resolution entries
// 0, 1 or 2, and 300 by 300 selects entry 3. Orientation 0 selects the first orientation entry,
// like orientation 1.
TEST_F(PrinterFeaturesTest, CurrentEntriesFollowTheDeviceMode) {
    const struct {
        SHORT paper, orientation, quality, yResolution;
        int paperIndex, orientationIndex, resolutionIndex;
    } cases[] = {
        {9, 1, 200, 100, 0, 0, 0}, {1, 2, 200, 200, 1, 1, 1}, {5, 0, 200, 400, 2, 0, 2}, {9, 2, 300, 300, 0, 1, 3},
        // Unknown paper and a half-matching resolution leave the entries as the defaults set them.
        {8, 1, 200, 300, 0, 0, 1}, {9, 1, 100, 200, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.quality << "x" << c.yResolution);
        // A fresh object per case, so entries that do not match keep the indices the defaults gave
        // them (A4 at 0, resolution 1).
        Built built;
        DEVMODEW dm = devmode::ReadPublicDevmode(built.devmode.Devmode());
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.quality;
        dm.dmYResolution = c.yResolution;
        devmode::WritePublicDevmode(dm, built.devmode.Devmode());
        ASSERT_TRUE(built.features.DevmodeToFeatures());
        EXPECT_EQ(built.features.GetPaper()->current, c.paperIndex);
        EXPECT_EQ(built.features.GetOrientation()->current, c.orientationIndex);
        EXPECT_EQ(built.features.GetResolution()->current, c.resolutionIndex);
    }
}

// All 24 combinations of 3 papers, 4 resolutions and 2 orientations; orientation index n is
// written as dmOrientation n + 1, and dmFields stays at the default set.
TEST_F(PrinterFeaturesTest, EveryChoiceRoundTripsThroughTheDeviceMode) {
    const char16_t* forms[] = {u"A4", u"Letter", u"Legal"};
    const SHORT sizes[][2] = {{2100, 2970}, {2159, 2794}, {2159, 3556}};
    for (int paper = 0; paper < 3; ++paper)
        for (int resolution = 0; resolution < 4; ++resolution)
            for (int orientation = 0; orientation < 2; ++orientation) {
                SCOPED_TRACE(testing::Message() << paper << "," << resolution << "," << orientation);
                Built built;
                built.features.GetPaper()->current = paper;
                built.features.GetResolution()->current = resolution;
                built.features.GetOrientation()->current = orientation;
                ASSERT_TRUE(built.features.FeaturesToDevmode());
                DEVMODEW dm = devmode::ReadPublicDevmode(built.devmode.Devmode());
                EXPECT_EQ(std::u16string(dm.dmFormName), forms[paper]);
                EXPECT_EQ(dm.dmPaperWidth, sizes[paper][0]);
                EXPECT_EQ(dm.dmPaperLength, sizes[paper][1]);
                EXPECT_EQ(dm.dmOrientation, orientation + 1);
                EXPECT_EQ(dm.dmFields, kFaxDefaultFields);

                // A second features object over the same record reads the written fields back into
                // the same indices, closing the round trip.
                CPrinterFeatures again(&built.devmode);
                again.InitFeatures(fax_test::kDriverName);
                EXPECT_EQ(again.GetPaper()->current, paper);
                EXPECT_EQ(again.GetResolution()->current, resolution);
                EXPECT_EQ(again.GetOrientation()->current, orientation);
            }
}

// With an empty paper list, FeaturesToDevmode fails and changes no byte, even though the
// orientation entry was moved from the record's landscape to index 0.
TEST_F(PrinterFeaturesTest, EmptyListsWriteNothingIntoTheDeviceMode) {
    WriteConfig(WithFeatures("<Paper/><Resolution><R width='200' height='200'/></Resolution>"));
    Built built([](DEVMODEW& dm) { dm.dmOrientation = 2; });
    auto before = std::vector<std::uint8_t>(built.devmode.Devmode().begin(), built.devmode.Devmode().end());
    built.features.GetOrientation()->current = 0;
    EXPECT_FALSE(built.features.FeaturesToDevmode());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), built.devmode.Devmode().begin()));
    EXPECT_FALSE(built.features.GetPaper()->IsValidIndex(0));
    EXPECT_TRUE(built.features.GetResolution()->IsValidIndex(0));
    EXPECT_FALSE(built.features.GetOrientation()->IsValidIndex(-1));
}

TEST_F(PrinterFeaturesTest, FindPaperTakesTheFirstOfTwinEntries) {
    // Entries 1 and 2 both have paperNum 9; the default paper 9 makes the first of them current.
    WriteConfig(WithFeatures("<Paper><P paperNum='1'/><P paperNum='9' name='first'/><P paperNum='9'/></Paper>"));
    Built built;
    EXPECT_EQ(built.features.GetPaper()->FindPaper(9), 1);
    EXPECT_EQ(built.features.GetPaper()->FindPaper(5), -1);
    EXPECT_EQ(built.features.GetPaper()->current, 1);
}

TEST_F(PrinterFeaturesTest, PaperNamesComeFromTheLanguageLibraryElseFromThePluginsOwnTexts) {
    WriteConfig(WithFeatures("<Paper><P paperNum='9' name='File A4'/><P paperNum='4' name='Other'/></Paper>"));
    // LOAD_LIBRARY_AS_DATAFILE maps the copied library for its resources only.
    platform_testing::InstallProgram("faxcomn/7306faxenus.dll", fax_test::kProgramDir + u"\\7306faxenus.dll");
    HMODULE english = LoadLibraryExW((fax_test::kProgramDir + u"\\7306faxenus.dll").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(english, nullptr);
    Built built;
    const struct {
        const char* name;
        HMODULE module;
        std::u16string a4;
    } cases[] = {
        {"language library", english, u"A4(210x297 mm)"},
        {"a module without the texts", reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x7777)), u"A4(210×297 mm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPaperValue names;
        // The names are loaded into a copy, so the features' own list keeps the file's name, as
        // checked after the loop.
        names.CopyFrom(built.features.GetPaper()->value);
        EXPECT_TRUE(names.LoadPaperNames(c.module));
        EXPECT_EQ(std::u16string(names.GetAt(0)->name), c.a4);
        // An entry for paper 4 keeps the name from the file under either module.
        EXPECT_EQ(std::u16string(names.GetAt(1)->name), u"Other");
    }
    EXPECT_EQ(std::u16string(built.features.GetPaper()->value.GetAt(0)->name), u"File A4");
    EXPECT_TRUE(fax_test::TraceHas("LoadString for File A4 failed! will use default"));
    FreeLibrary(english);
}

// Before Init, CUIData has no resource module and cannot update features. After Init, two updates
// parse the file once. A second handle to the same printer keeps the same features object with its
// changed state.
TEST_F(PrinterFeaturesTest, PrinterDataIsBuiltOncePerPrinterAndKeptForANewHandle) {
    HANDLE first = AddFaxPrinter(u"Fax");
    CUIData data;
    EXPECT_EQ(data.GetResourceModule(), nullptr);
    EXPECT_FALSE(data.UpdatePrinterFeatures());
    data.Init(first);
    ASSERT_NE(data.GetDevmode(), nullptr);
    EXPECT_EQ(data.GetDriverName(), fax_test::kDriverName);
    EXPECT_EQ(data.GetPrinterName(), u"Fax");

    std::uint64_t before = CfgParseCount();
    ASSERT_TRUE(data.UpdatePrinterFeatures());
    ASSERT_TRUE(data.UpdatePrinterFeatures());
    EXPECT_EQ(CfgParseCount() - before, 1u);
    CPrinterFeatures* features = data.GetPrinterFeatures();
    // Changed so that a rebuild of the features on the next Init would show as a reset index.
    features->GetResolution()->current = 3;

    HANDLE second = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    // Opens a second handle to the printer already added, with use access only.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Fax"), &second, &defaults));
    data.Init(second);
    EXPECT_EQ(data.GetPrinter(), second);
    EXPECT_EQ(data.GetPrinterFeatures(), features);
    EXPECT_EQ(features->GetResolution()->current, 3);
    // No language library lies beside the driver: the plug-in's own module answers.
    EXPECT_EQ(data.GetResourceModule(), FaxPropsInstance());
    ClosePrinter(second);
}

// What a capability query and a device-mode conversion do, each as one call:
// build the defaults, bring the features up to date, take the paper names,
// or merge and copy out. One call reads the file once, and answers as before.
TEST_F(PrinterFeaturesTest, OneCallParsesTheConfigurationAtMostOnce) {
    HANDLE printer = AddFaxPrinter(u"Fax");
    std::vector<std::uint8_t> input(kFaxDevmodeSize);
    CDevmode(fax_test::kDriverName).GetDefDevmode(input);
    devmode::Set(input, devmode::pub::dmPaperSize, 5);
    // Each call builds a new CUIData from the printer handle and returns the paper names in list
    // order.
    auto capabilities = [&] {
        CUIData data;
        data.Init(printer);
        Image defaults{};
        data.GetDevmode()->GetDefDevmode(defaults);
        data.UpdatePrinterFeatures();
        CPaperValue names;
        names.CopyFrom(data.GetPrinterFeatures()->GetPaper()->value);
        names.LoadPaperNames(data.GetResourceModule());
        std::vector<std::u16string> answer;
        for (int i = 0; i < static_cast<int>(names.GetCount()); ++i)
            answer.push_back(names.GetAt(i)->name);
        return answer;
    };
    // Merges the caller's Legal record into a whole output through DevmodeOperation, as a
    // conversion does.
    auto convert = [&] {
        CUIData data;
        data.Init(printer);
        Image output{};
        DOCUMENTPROPERTYHEADER header{48, 0, printer, nullptr, reinterpret_cast<DEVMODEW*>(input.data()),
                                      reinterpret_cast<DEVMODEW*>(output.data()), 5064, DM_IN_BUFFER | DM_OUT_BUFFER};
        EXPECT_EQ(data.GetDevmode()->DevmodeOperation(header), IDOK);
        return output;
    };
    // Returns the call's answer together with the number of parses it caused.
    auto counted = [](auto call) {
        std::uint64_t before = CfgParseCount();
        auto answer = call();
        return std::make_pair(answer, CfgParseCount() - before);
    };
    auto [namesUnscoped, parsesUnscoped] = counted(capabilities);
    auto [outputUnscoped, convertUnscoped] = counted(convert);
    // Without a scope, each call parses the file more than once.
    EXPECT_GT(parsesUnscoped, 1u);
    EXPECT_GT(convertUnscoped, 1u);
    // The CfgParseScope lives for the whole call, limiting it to one parse while giving the same
    // names and output bytes as the unscoped runs.
    auto [names, parses] = counted([&] { CfgParseScope call; return capabilities(); });
    auto [output, convertParses] = counted([&] { CfgParseScope call; return convert(); });
    EXPECT_EQ(parses, 1u);
    EXPECT_EQ(convertParses, 1u);
    EXPECT_EQ(names, namesUnscoped);
    EXPECT_EQ(output, outputUnscoped);
    EXPECT_EQ(devmode::Get(output, devmode::pub::dmPaperSize), 5);
}

} // namespace
