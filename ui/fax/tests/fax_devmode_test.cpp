/*
 * Tests how CDevmode builds, checks, merges and copies out the fax driver's device mode record,
 * including the byte-exact defaults and the document-properties entry point. The fixture adds the
 * shipped configuration file to the machine that FaxPropsMachine prepares. One test deletes that
 * file again. Records are built from the defaults: their public DEVMODEW fields are edited through
 * devmode::ReadPublicDevmode and WritePublicDevmode and read back the same way. Some tests also
 * look in the trace for lines that the code under test writes.
 */
#include "fax_devmode.h"

#include <gtest/gtest.h>

#include "devmode/printer_devmode.h"
#include "faxprops_machine.h"
#include "platform/files.h"
#include "printer_features.h"

using namespace faxprops_test;

namespace {

using Image = std::array<std::uint8_t, kFaxDevmodeSize>;

// Bytes at an offset, written as hex pairs.
struct Pin {
    // Index in the image where the pin's first byte goes; offset plus the pin's byte count must
    // stay within kFaxDevmodeSize, because the image is written by plain indexing.
    std::size_t offset;
    // Null-terminated string of hex digit pairs, each pair giving one byte.
    const char* hex;
};

// Returns an all-zero image with each pin's bytes written at its offset, so an expected record
// only has to name its non-zero runs; where pins overlap, the later one wins.
Image Pinned(std::initializer_list<Pin> pins) {
    Image image{};
    for (const Pin& pin : pins)
        for (std::size_t i = 0; pin.hex[i * 2] != 0; ++i)
            image[pin.offset + i] = static_cast<std::uint8_t>(std::stoi(std::string(pin.hex + i * 2, 2), nullptr, 16));
    return image;
}

// "ZE-RUV Fax" in UTF-16LE.
constexpr const char* kNameBytes = "5a0045002d0052005500560020004600610078";

class FaxDevmodeTest : public FaxPropsMachine {
protected:
    void SetUp() override {
        FaxPropsMachine::SetUp();
        // Runs after the base SetUp, so the file is installed on a machine that already exists and
        // has its country set.
        InstallShippedConfig();
    }
    // The image is first filled with 0xAA, so any byte that GetDefDevmode leaves unwritten shows
    // up in a byte comparison; a false return fails the test but the image is still returned.
    Image Defaults(const std::u16string& driver = fax_test::kDriverName) {
        Image image{};
        image.fill(0xAA);
        EXPECT_TRUE(CDevmode(driver).GetDefDevmode(image));
        return image;
    }
    // A caller's record: our defaults with changes, in a buffer of its own extent.
    std::vector<std::uint8_t> Caller(std::function<void(DEVMODEW&)> change, std::size_t bytes = kFaxDevmodeSize) {
        // Only public fields are edited, so the private part stays as GetDefDevmode wrote it.
        Image image = Defaults();
        DEVMODEW dm = devmode::ReadPublicDevmode(image);
        change(dm);
        devmode::WritePublicDevmode(dm, image);
        // A shorter extent cuts the record, e.g. 300 keeps the first 300 bytes; a longer one is
        // padded with zero bytes.
        std::vector<std::uint8_t> record(image.begin(), image.begin() + std::min(bytes, image.size()));
        record.resize(bytes, 0);
        return record;
    }
};

// The expected images are zero outside the pinned runs. The A4 and Letter images differ only in
// the runs at offsets 76 and 102.
TEST_F(FaxDevmodeTest, DefaultsAreByteExactForAnA4AndALetterCountry) {
    Image metric = Pinned({{0, kNameBytes}, {64, "01040005dc00ec12"}, {72, "0f2d0100"},
                           {76, "010009009a0b3408"}, {86, "0100"}, {90, "c8000100"}, {96, "c800"},
                           {102, "41003400"}});
    // Lists each differing offset with its actual byte, so an empty string means an exact match
    // and a failure shows where the bytes went wrong.
    auto differences = [](const Image& actual, const Image& expected) {
        std::string shown;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (actual[i] != expected[i])
                shown += std::to_string(i) + ":" + std::to_string(actual[i]) + " ";
        return shown;
    };
    EXPECT_EQ(differences(Defaults(), metric), "");
    // GetDefDevmode reads the country on each call, so the next Defaults() call sees the change.
    SetCountry(kUnitedStates);
    Image letter = Pinned({{0, kNameBytes}, {64, "01040005dc00ec12"}, {72, "0f2d0100"},
                           {76, "01000100ea0a6f08"}, {86, "0100"}, {90, "c8000100"}, {96, "c800"},
                           {102, "4c0065007400740065007200"}});
    EXPECT_EQ(differences(Defaults(), letter), "");
}

// A 40-character name is cut to its first 31 characters. dmSpecVersion and dmFields follow
// dmDeviceName in DEVMODEW, so their expected values show that nothing was written past the name
// field.
TEST_F(FaxDevmodeTest, ALongDriverNameIsCutTo31CharactersAndTheFieldsBehindItStay) {
    std::u16string name(40, u'x');
    DEVMODEW dm = devmode::ReadPublicDevmode(Defaults(name));
    EXPECT_EQ(std::u16string(dm.dmDeviceName), std::u16string(31, u'x'));
    EXPECT_EQ(dm.dmSpecVersion, kFaxSpecVersion);
    EXPECT_EQ(dm.dmFields, kFaxDefaultFields);
    Image empty{};
    // An empty driver name makes GetDefDevmode report failure; the image's content is not checked.
    EXPECT_FALSE(CDevmode(u"").GetDefDevmode(empty));
}

// Without the file, the defaults carry orientation 0 and 200 for both print quality and Y
// resolution. ValidDevmode then keeps orientation 0 instead of replacing it, and the trace line
// records that step.
TEST_F(FaxDevmodeTest, DefaultsWithoutAConfigurationFileKeepOrientationZeroThroughValidation) {
    // ASSERT stops the test if the file cannot be deleted, since every check after it depends on
    // the file being gone.
    ASSERT_TRUE(DeleteFileW(kConfigPath.c_str()));
    Image image = Defaults();
    DEVMODEW dm = devmode::ReadPublicDevmode(image);
    EXPECT_EQ(dm.dmOrientation, 0);
    EXPECT_EQ(dm.dmPrintQuality, 200);
    EXPECT_EQ(dm.dmYResolution, 200);
    CDevmode(fax_test::kDriverName).ValidDevmode(image);
    EXPECT_EQ(devmode::ReadPublicDevmode(image).dmOrientation, 0);
    EXPECT_TRUE(fax_test::TraceHas("valid dmOrientation 0 -> 0"));
}

TEST_F(FaxDevmodeTest, MergeTakesTheCallersPublicFieldsAndNeverItsRecordOrPrivatePart) {
    // The public fields expected after a merge; the defaulted members hold the values that most
    // cases keep.
    struct Expect {
        SHORT paper, width, length;
        std::u16string form;
        SHORT quality = 200, copies = 1, orientation = 1;
        WORD specVersion = 0x401;
    };
    // bytes is the extent of the caller's buffer and merged is MergeDevmode's expected return. In
    // the last case, 200 public bytes plus 100 private bytes exactly fill the 300-byte buffer, yet
    // the merge refuses it and the defaults stay.
    const struct {
        const char* name;
        std::function<void(DEVMODEW&)> change;
        std::size_t bytes;
        BOOL merged;
        Expect expect;
    } cases[] = {
        {"Letter takes its list size and form name", [](DEVMODEW& d) { d.dmPaperSize = 1; }, kFaxDevmodeSize, TRUE,
         {1, 2159, 2794, u"Letter"}},
        {"Legal, landscape, print quality 400 repaired", [](DEVMODEW& d) {
             // Orientation 2 is taken, but print quality 400 is put back to 200 by the merge.
             d.dmPaperSize = 5; d.dmOrientation = 2; d.dmPrintQuality = 400; }, kFaxDevmodeSize, TRUE,
         {5, 2159, 3556, u"Legal", 200, 1, 2}},
        {"paper 150 becomes the default paper", [](DEVMODEW& d) { d.dmPaperSize = 150; }, kFaxDevmodeSize, TRUE,
         {9, 2100, 2970, u"A4"}},
        {"custom paper without a width becomes the default", [](DEVMODEW& d) {
             // A custom size (256) with zero width is replaced by the default A4 entry.
             d.dmPaperSize = 256; d.dmPaperWidth = 0; }, kFaxDevmodeSize, TRUE, {9, 2100, 2970, u"A4"}},
        {"custom paper 1000 x 2000: validation takes the default", [](DEVMODEW& d) {
             d.dmPaperSize = 256; d.dmPaperWidth = 1000; d.dmPaperLength = 2000; }, kFaxDevmodeSize, TRUE,
         {9, 2100, 2970, u"A4"}},
        {"copies 0 and orientation 3 fall back", [](DEVMODEW& d) { d.dmCopies = 0; d.dmOrientation = 3; },
         kFaxDevmodeSize, TRUE, {9, 2100, 2970, u"A4"}},
        {"copies 1000 fall back", [](DEVMODEW& d) { d.dmCopies = 1000; }, kFaxDevmodeSize, TRUE,
         {9, 2100, 2970, u"A4"}},
        {"no device name: nothing taken", [](DEVMODEW& d) { d.dmDeviceName[0] = 0; d.dmPaperSize = 5; },
         kFaxDevmodeSize, TRUE, {9, 2100, 2970, u"A4"}},
        {"public part alone, an old dmSpecVersion", [](DEVMODEW& d) {
             // A record of the public part alone, with no private bytes, still passes on Letter,
             // and its old dmSpecVersion 0x320 is kept in the result.
             d.dmDriverExtra = 0; d.dmSpecVersion = 0x320; d.dmPaperSize = 1; }, kFaxPublicSize, TRUE,
         {1, 2159, 2794, u"Letter", 200, 1, 1, 0x320}},
        {"156 public bytes with 4,908 private", [](DEVMODEW& d) { d.dmSize = 156; d.dmDriverExtra = 4908; },
         kFaxDevmodeSize, TRUE, {9, 2100, 2970, u"A4"}},
        {"200 public bytes with 100 private", [](DEVMODEW& d) { d.dmSize = 200; d.dmDriverExtra = 100; }, 300, FALSE,
         {9, 2100, 2970, u"A4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDevmode devmode(fax_test::kDriverName);
        // The features are initialised before GetDefDevmode writes defaults into the object's own
        // record; MergeDevmode is then given these features.
        CPrinterFeatures features(&devmode);
        features.InitFeatures(fax_test::kDriverName);
        ASSERT_TRUE(devmode.GetDefDevmode(devmode.Devmode()));
        std::vector<std::uint8_t> input = Caller(c.change, c.bytes);
        // Private bytes of another driver (a printer's 4-up) must not come through.
        std::fill(input.begin() + std::min(input.size(), kFaxPublicSize), input.end(), 0x04);
        // This copy shows that MergeDevmode writes nothing into the caller's buffer.
        const std::vector<std::uint8_t> before = input;
        // The caller's bytes are merged into the object's own record, which also serves as the
        // destination.
        EXPECT_EQ(devmode.MergeDevmode(&features, reinterpret_cast<const DEVMODEW*>(input.data()), devmode.Devmode()),
                  c.merged);
        EXPECT_EQ(input, before);
        DEVMODEW dm = devmode::ReadPublicDevmode(devmode.Devmode());
        EXPECT_EQ(dm.dmPaperSize, c.expect.paper);
        EXPECT_EQ(dm.dmPaperWidth, c.expect.width);
        EXPECT_EQ(dm.dmPaperLength, c.expect.length);
        EXPECT_EQ(std::u16string(dm.dmFormName), c.expect.form);
        EXPECT_EQ(dm.dmPrintQuality, c.expect.quality);
        EXPECT_EQ(dm.dmCopies, c.expect.copies);
        EXPECT_EQ(dm.dmOrientation, c.expect.orientation);
        EXPECT_EQ(dm.dmSpecVersion, c.expect.specVersion);
        // Whatever dmSize and dmDriverExtra the caller gave, the result carries the driver's own
        // split, and its private part must be all zero.
        EXPECT_EQ(dm.dmSize, kFaxPublicSize);
        EXPECT_EQ(dm.dmDriverExtra, kFaxPrivateSize);
        auto priv = devmode.Devmode().subspan(kFaxPublicSize);
        EXPECT_TRUE(std::all_of(priv.begin(), priv.end(), [](std::uint8_t b) { return b == 0; }));
    }
    // Checked after the loop: the rejected 200 + 100 record was traced with its sizes.
    EXPECT_TRUE(fax_test::TraceHas("dmSize_in 200, dmDriverExtra 100"));
}

// Unlike MergeDevmode, where validation replaced 1000 x 2000 with A4, CopyPublicData keeps the
// custom size and leaves dmFormName empty.
TEST_F(FaxDevmodeTest, CopyKeepsACustomSizeAndGivesItNoFormName) {
    CDevmode devmode(fax_test::kDriverName);
    ASSERT_TRUE(devmode.GetDefDevmode(devmode.Devmode()));
    std::vector<std::uint8_t> input = Caller([](DEVMODEW& d) {
        d.dmPaperSize = 256;
        d.dmPaperWidth = 1000;
        d.dmPaperLength = 2000;
    });
    // No features object is passed here, unlike the merge test.
    devmode.CopyPublicData(nullptr, input, devmode.Devmode());
    DEVMODEW dm = devmode::ReadPublicDevmode(devmode.Devmode());
    EXPECT_EQ(dm.dmPaperSize, 256);
    EXPECT_EQ(dm.dmPaperWidth, 1000);
    EXPECT_EQ(dm.dmPaperLength, 2000);
    EXPECT_EQ(dm.dmFormName[0], 0);
}

// Case table: fMode 0 reports the full record size in both the result and cbOut. Without an output
// pointer, the call only reports the size. A 5,000-byte output returns IDOK but is left untouched.
// A whole output receives the merged record, or the printer's own settings under DM_UPDATE.
TEST_F(FaxDevmodeTest, OperationAnswersSizeQueriesAndCopiesOnlyIntoAWholeOutput) {
    HANDLE printer = AddFaxPrinter(u"Fax");
    // Y resolution 400 is expected to survive the merge, while the defaults give 200.
    std::vector<std::uint8_t> input = Caller([](DEVMODEW& d) { d.dmPaperSize = 5; d.dmYResolution = 400; });
    const auto before = input;
    auto* in = reinterpret_cast<DEVMODEW*>(input.data());
    const struct {
        const char* name;
        DWORD fMode;
        bool withOutput;
        DWORD cbOut;
        LONG result;
        DWORD cbOutAfter;
        bool written;
    } cases[] = {
        {"size query", 0, true, 0, 5064, 5064, false},
        {"no output", DM_IN_BUFFER | DM_OUT_BUFFER, false, 5064, 5064, 5064, false},
        {"output of 5,000 bytes", DM_IN_BUFFER | DM_COPY, true, 5000, IDOK, 5000, false},
        {"merge and copy out", DM_IN_BUFFER | DM_OUT_BUFFER, true, 5064, IDOK, 5064, true},
        {"copy out the printer's settings", DM_UPDATE, true, 5064, IDOK, 5064, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDevmode devmode(fax_test::kDriverName);
        Image output;
        output.fill(0xEE);
        // Windows' DOCUMENTPROPERTYHEADER fields in order: size, reserved, printer handle, printer
        // name, input record, output record, cbOut, fMode.
        DOCUMENTPROPERTYHEADER header{48, 0, printer, nullptr, in, c.withOutput ? reinterpret_cast<DEVMODEW*>(output.data()) : nullptr,
                                      c.cbOut, c.fMode};
        EXPECT_EQ(devmode.DevmodeOperation(header), c.result);
        EXPECT_EQ(header.cbOut, c.cbOutAfter);
        EXPECT_EQ(input, before);
        // An untouched output still starts with the 0xEE fill byte.
        if (!c.written) {
            EXPECT_EQ(output[0], 0xEE);
            continue;
        }
        DEVMODEW dm = devmode::ReadPublicDevmode(output);
        // Only cases with DM_IN_BUFFER take the caller's Legal paper and Y resolution; DM_UPDATE
        // alone gives the defaults, 9 and 200.
        bool merged = (c.fMode & DM_IN_BUFFER) != 0;
        EXPECT_EQ(dm.dmPaperSize, merged ? 5 : 9);
        EXPECT_EQ(dm.dmYResolution, merged ? 400 : 200);
        // The output is a byte copy of the object's whole record after the call, private part
        // included.
        EXPECT_TRUE(std::equal(output.begin(), output.end(), devmode.Devmode().begin()));
    }
}

TEST_F(FaxDevmodeTest, ModifyTakesThePublicPartAndAnOversizedRecordCopiesNothingOut) {
    CDevmode devmode(fax_test::kDriverName);
    // Copies 0 in the given record is expected to come out as 1, while Letter is taken.
    std::vector<std::uint8_t> given = Caller([](DEVMODEW& d) { d.dmPaperSize = 1; d.dmCopies = 0; });
    std::fill(given.begin() + kFaxPublicSize, given.end(), 0x04);
    ASSERT_TRUE(devmode.ModifyDevmode(given));
    DEVMODEW dm = devmode::ReadPublicDevmode(devmode.Devmode());
    EXPECT_EQ(dm.dmPaperSize, 1);
    EXPECT_EQ(dm.dmCopies, 1);
    // The given record's private bytes are 0x04, so a zero here shows that the private part was
    // not taken.
    EXPECT_EQ(devmode.Devmode()[kFaxPublicSize], 0);
    // Passing the object's own record is accepted and traced as the same device mode.
    EXPECT_TRUE(devmode.ModifyDevmode(devmode.Devmode()));
    EXPECT_TRUE(fax_test::TraceHas("ModifyDevmode use same devmode"));

    Image output;
    output.fill(0xEE);
    ASSERT_TRUE(devmode.ConvertDevmodeOut(reinterpret_cast<DEVMODEW*>(output.data())));
    EXPECT_TRUE(std::equal(output.begin(), output.end(), devmode.Devmode().begin()));
    // dmDriverExtra 6000 claims more private bytes than the buffer holds; the return of
    // ModifyDevmode is not checked here.
    given = Caller([](DEVMODEW& d) { d.dmDriverExtra = 6000; });
    devmode.ModifyDevmode(given);
    EXPECT_FALSE(devmode.ConvertDevmodeOut(reinterpret_cast<DEVMODEW*>(output.data())));
    // After such a record, ConvertDevmodeOut fails and leaves the output zeroed rather than
    // keeping the 0xEE fill.
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(devmode.ConvertDevmodeOut(nullptr));
}

// 156 + 4908 has the same total as 220 + 4844 and is the only split rewritten. A public size of
// 220 passes unchanged with any private size shown, even 0 or 9000. Public sizes 200 and 0 fail,
// with both fields left as given.
TEST_F(FaxDevmodeTest, CheckDevmodeSizeRewritesOnlyASplitThatAddsUp) {
    const struct {
        WORD size, extra;
        BOOL ok;
        WORD sizeAfter, extraAfter;
    } cases[] = {
        {220, 4844, TRUE, 220, 4844}, {156, 4908, TRUE, 220, 4844}, {220, 0, TRUE, 220, 0},
        {220, 9000, TRUE, 220, 9000}, {200, 100, FALSE, 200, 100},  {0, 0, FALSE, 0, 0},
    };
    for (const auto& c : cases) {
        Image dm{};
        // The fields are written through signed 16-bit values and read back as WORD; every size
        // here is below 32768, so each keeps its value.
        devmode::Set(dm, devmode::pub::dmSize, static_cast<std::int16_t>(c.size));
        devmode::Set(dm, devmode::pub::dmDriverExtra, static_cast<std::int16_t>(c.extra));
        EXPECT_EQ(CDevmode::CheckDevmodeSize(dm), c.ok) << c.size << "+" << c.extra;
        EXPECT_EQ(static_cast<WORD>(devmode::Get(dm, devmode::pub::dmSize)), c.sizeAfter);
        EXPECT_EQ(static_cast<WORD>(devmode::Get(dm, devmode::pub::dmDriverExtra)), c.extraAfter);
    }
}

} // namespace
