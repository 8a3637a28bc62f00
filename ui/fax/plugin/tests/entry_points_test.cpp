// FaxProps's entry points other than the fax job: device-mode conversion,
// capability answers, the printer's set-up event, the property-sheet
// requests and the document events that only trace.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "faxprops_plugin_fixture.h"
#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/spooler.h"

using namespace faxprops_plugin_test;

namespace {

constexpr LONG kFaxDevmodeBytes = 5064;

std::u16string QueueName() { return kQueue; }

DEVMODEW PublicPart(const std::vector<BYTE>& bytes) {
    DEVMODEW dm{};
    std::memcpy(&dm, bytes.data(), sizeof dm);
    return dm;
}

} // namespace

TEST_F(FaxPropsPluginTest, ConvertDevModeAnswersEachCallerWithItsErrorCode) {
    std::u16string queue = QueueName(), unknown = u"No Such Fax";
    std::vector<BYTE> out(kFaxDevmodeBytes + 100, 0xCC);
    const struct {
        const char* name;
        LPWSTR printer;
        bool withOutput;
        bool withSize;
        LONG size;
        BOOL result;
        DWORD error;
        LONG sizeAfter;
    } cases[] = {
        {"no size", queue.data(), true, false, 0, FALSE, ERROR_INVALID_PARAMETER, 0},
        {"one byte short", queue.data(), true, true, kFaxDevmodeBytes - 1, FALSE, ERROR_INSUFFICIENT_BUFFER,
         kFaxDevmodeBytes},
        {"no output", queue.data(), false, true, kFaxDevmodeBytes, FALSE, ERROR_INSUFFICIENT_BUFFER,
         kFaxDevmodeBytes},
        {"unknown printer", unknown.data(), true, true, kFaxDevmodeBytes, FALSE, ERROR_INVALID_PRINTER_NAME,
         kFaxDevmodeBytes},
        {"exact size", queue.data(), true, true, kFaxDevmodeBytes, TRUE, ERROR_SUCCESS, kFaxDevmodeBytes},
        // Success tells the caller how much was written, whatever it offered.
        {"larger buffer", queue.data(), true, true, kFaxDevmodeBytes + 100, TRUE, ERROR_SUCCESS, kFaxDevmodeBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LONG size = c.size;
        SetLastError(12345);
        BOOL result = exports_.convertDevMode(c.printer, nullptr, c.withOutput ? reinterpret_cast<PDEVMODEW>(out.data())
                                                                                : nullptr,
                                              c.withSize ? &size : nullptr, CDM_DRIVER_DEFAULT);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.withSize)
            EXPECT_EQ(size, c.sizeAfter);
    }
    const DEVMODEW dm = PublicPart(out);
    EXPECT_EQ(dm.dmSize, 220);
    EXPECT_EQ(dm.dmDriverExtra, 4844);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(out[kFaxDevmodeBytes], 0xCC) << "nothing is written past the fax device mode";
}

TEST_F(FaxPropsPluginTest, ConvertDevModeMergesTheCallersSettingsWithoutWritingThem) {
    std::u16string queue = QueueName();
    std::vector<BYTE> in(kFaxDevmodeBytes, 0), out(kFaxDevmodeBytes, 0);
    LONG size = kFaxDevmodeBytes;
    ASSERT_TRUE(exports_.convertDevMode(queue.data(), nullptr, reinterpret_cast<PDEVMODEW>(in.data()), &size,
                                        CDM_DRIVER_DEFAULT));
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    dm->dmPaperSize = DMPAPER_LEGAL;
    const std::vector<BYTE> before = in;
    ASSERT_TRUE(exports_.convertDevMode(queue.data(), dm, reinterpret_cast<PDEVMODEW>(out.data()), &size,
                                        CDM_CONVERT));
    EXPECT_EQ(PublicPart(out).dmPaperSize, DMPAPER_LEGAL);
    EXPECT_EQ(in, before);
}

TEST_F(FaxPropsPluginTest, DeviceCapabilitiesAnswerEveryCapabilityAndCountListsWithoutABuffer) {
    HANDLE printer = Open();
    std::array<LONG, 35> expected;
    expected.fill(-1);
    for (int zero : {DC_BINS, DC_DUPLEX, DC_BINNAMES, DC_BINADJUST, DC_COLLATE, DC_STAPLE, DC_PRINTRATEPPM,
                     DC_COLORDEVICE})
        expected[zero] = 0;
    expected[DC_FIELDS] = 0x12D0F;
    expected[DC_PAPERS] = 3;
    expected[DC_PAPERSIZE] = 3;
    expected[DC_SIZE] = 220;
    expected[DC_EXTRA] = 4844;
    expected[DC_VERSION] = 0x401;
    expected[DC_DRIVER] = 0x500;
    expected[DC_ENUMRESOLUTIONS] = 4;
    expected[DC_PAPERNAMES] = 3;
    expected[DC_ORIENTATION] = 90;
    expected[DC_COPIES] = 1;
    for (WORD cap = 0; cap < expected.size(); ++cap) {
        SCOPED_TRACE(cap);
        EXPECT_EQ(static_cast<LONG>(exports_.deviceCapabilities(printer, nullptr, cap, nullptr, nullptr)),
                  expected[cap]);
    }
    const std::string trace = Trace();
    EXPECT_NE(trace.find("DC_PRINTRATEUNIT"), std::string::npos);
    EXPECT_NE(trace.find("<------------- DrvDeviceCapabilities case: 34 return -1"), std::string::npos);
}

TEST_F(FaxPropsPluginTest, DeviceCapabilitiesListsAreWrittenByteForByte) {
    HANDLE printer = Open();
    auto ask = [&](WORD cap, std::size_t bytes) {
        std::vector<std::uint8_t> out(bytes + 4, 0xAB);
        EXPECT_EQ(static_cast<LONG>(exports_.deviceCapabilities(printer, nullptr, cap, out.data(), nullptr)),
                  cap == DC_ENUMRESOLUTIONS ? 4 : 3);
        EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 4, out.end()), std::vector<std::uint8_t>(4, 0xAB))
            << "written past the answer";
        out.resize(bytes);
        return out;
    };
    EXPECT_EQ(ask(DC_PAPERS, 6), (std::vector<std::uint8_t>{9, 0, 1, 0, 5, 0}));
    EXPECT_EQ(ask(DC_PAPERSIZE, 24), (std::vector<std::uint8_t>{0x34, 0x08, 0, 0, 0x9A, 0x0B, 0, 0,   // 2100 x 2970
                                                                0x6F, 0x08, 0, 0, 0xEA, 0x0A, 0, 0,   // 2159 x 2794
                                                                0x6F, 0x08, 0, 0, 0xE4, 0x0D, 0, 0})); // 2159 x 3556
    EXPECT_EQ(ask(DC_ENUMRESOLUTIONS, 32), (std::vector<std::uint8_t>{200, 0, 0, 0, 100, 0, 0, 0,
                                                                      200, 0, 0, 0, 200, 0, 0, 0,
                                                                      200, 0, 0, 0, 0x90, 1, 0, 0,
                                                                      0x2C, 1, 0, 0, 0x2C, 1, 0, 0}));
    std::vector<std::uint8_t> names = ask(DC_PAPERNAMES, 3 * 128);
    const std::u16string expectedNames[] = {u"A4(210×297 mm)", u"Letter(8.5×11 inch)", u"Legal(8.5×14 inch)"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::u16string name;
        for (std::size_t c = 0; c < 64; ++c) {
            char16_t unit = platform::GetU16LE(names, i * 128 + c * 2);
            if (unit == 0)
                break;
            name += unit;
        }
        EXPECT_EQ(name, expectedNames[i]);
        // The slot holds the name and its terminator; the rest is left as the caller had it.
        EXPECT_EQ(names[i * 128 + (name.size() + 1) * 2], 0xAB);
    }
}

TEST_F(FaxPropsPluginTest, WithoutADefaultDeviceModeTheFiveDeviceModeAnswersAreMinusOne) {
    // No printer bound: no device mode object can be made.
    for (WORD cap : {DC_FIELDS, DC_SIZE, DC_EXTRA, DC_VERSION, DC_DRIVER, DC_PAPERS}) {
        SCOPED_TRACE(cap);
        EXPECT_EQ(static_cast<LONG>(exports_.deviceCapabilities(nullptr, nullptr, cap, nullptr, nullptr)), -1);
    }
    EXPECT_EQ(exports_.deviceCapabilities(nullptr, nullptr, DC_COPIES, nullptr, nullptr), 1u);
    EXPECT_NE(Trace().find("DrvDevCap GetDefDevmode falied!"), std::string::npos);
}

TEST_F(FaxPropsPluginTest, PrinterInitialiseStoresTheDefaultFaxDeviceModeAndOtherEventsTouchNothing) {
    std::u16string queue = QueueName();
    HANDLE printer = Open();
    auto privateData = [&] {
        DWORD type = 0, needed = 0;
        std::vector<BYTE> data(8000);
        DWORD status = GetPrinterDataW(printer, u"PrivateData", &type, data.data(),
                                       static_cast<DWORD>(data.size()), &needed);
        data.resize(status == ERROR_SUCCESS ? needed : 0);
        return data;
    };
    // A marker in place of what adding the queue stored: only initialising replaces it.
    const BYTE marker[] = {1, 2, 3};
    ASSERT_EQ(SetPrinterDataW(printer, u"PrivateData", REG_BINARY, marker, sizeof marker),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (INT event : {1, 2, 4, 5, 6}) {
        SCOPED_TRACE(event);
        EXPECT_TRUE(exports_.printerEvent(queue.data(), event, 0, 0));
        EXPECT_EQ(privateData(), std::vector<BYTE>(marker, marker + 3));
    }
    std::u16string unknown = u"No Such Fax";
    EXPECT_FALSE(exports_.printerEvent(unknown.data(), PRINTER_EVENT_INITIALIZE, 0, 0));

    ASSERT_TRUE(exports_.printerEvent(queue.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
    std::vector<BYTE> stored = privateData();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kFaxDevmodeBytes));
    std::vector<BYTE> defaults(kFaxDevmodeBytes);
    LONG size = kFaxDevmodeBytes;
    ASSERT_TRUE(exports_.convertDevMode(queue.data(), nullptr, reinterpret_cast<PDEVMODEW>(defaults.data()), &size,
                                        CDM_DRIVER_DEFAULT));
    EXPECT_EQ(stored, defaults);

    DWORD needed = 0;
    GetPrinterW(printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(printer, 8, block.data(), needed, &needed));
    const DEVMODEW* global = reinterpret_cast<const PRINTER_INFO_8W*>(block.data())->pDevMode;
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->dmSize, 220);
    EXPECT_EQ(global->dmDriverExtra, 4844);
    EXPECT_EQ(std::memcmp(global, defaults.data(), kFaxDevmodeBytes), 0);
}

TEST_F(FaxPropsPluginTest, DocumentPropertySheetsAnswerDeviceModeRequestsAndSheetsWithoutPromptAtOnce) {
    std::u16string queue = QueueName();
    HANDLE printer = Open();
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = queue.data();
    EXPECT_EQ(exports_.documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), kFaxDevmodeBytes);
    std::vector<BYTE> out(kFaxDevmodeBytes);
    header.pdmOut = reinterpret_cast<PDEVMODEW>(out.data());
    header.cbOut = kFaxDevmodeBytes;
    header.fMode = DM_OUT_BUFFER;
    EXPECT_EQ(exports_.documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), IDOK);
    EXPECT_EQ(PublicPart(out).dmDriverExtra, 4844);

    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    info.Reason = PROPSHEETUI_REASON_INIT;
    info.Result = 77;
    EXPECT_EQ(exports_.documentPropertySheets(&info, 0), 1);
    EXPECT_EQ(info.Result, 77u) << "no prompt: the result is left alone";
    header.fMode |= DM_PROMPT;
    // The sheet's answer is set only by INIT (Cancel) and by a page's result.
    for (WORD reason : {PROPSHEETUI_REASON_DESTROY, PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_GET_INFO_HEADER}) {
        SCOPED_TRACE(reason);
        info.Reason = reason;
        info.Result = 77;
        EXPECT_EQ(exports_.documentPropertySheets(&info, 0), 1);
        EXPECT_EQ(info.Result, 77u);
    }
    SETRESULT_INFO ok{sizeof(SETRESULT_INFO), 0, nullptr, CPSUI_OK};
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(exports_.documentPropertySheets(&info, reinterpret_cast<LPARAM>(&ok)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    EXPECT_NE(Trace().find("DrvDocumentPropertySheets: ERROR: Unprocessed reason=1"), std::string::npos);
}

TEST_F(FaxPropsPluginTest, DocumentEventsOutsideTheFaxJobOnlyTrace) {
    HANDLE printer = Open();
    for (INT event = DOCUMENTEVENT_CREATEDCPRE; event <= DOCUMENTEVENT_DELETEDC; ++event)
        EXPECT_EQ(exports_.documentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    for (INT event : {DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_QUERYFILTER, 15, -3})
        EXPECT_EQ(exports_.documentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("DOCUMENTEVENT_RESETDCPOST"), std::string::npos);
    EXPECT_NE(trace.find("DEFAULT UNSUPPORTED"), std::string::npos);
    EXPECT_EQ(CompanionStarts().size(), 0u);
}
