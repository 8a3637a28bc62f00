/*
 * Checks GetResFileSuffix, GetPrinterInfo2 and IsMetricLocale. GetResFileSuffix reads the Suffix
 * value from HKLM Software\<driver name> into a caller's buffer. SuffixInto fills that buffer with
 * "keep" and puts a '#' guard just past the byte count passed in, so each case shows what the
 * function wrote, whether it left the buffer alone, and that it stayed in bounds. The failure test
 * uses a handle that no printer call produced and checks the traced messages. The locale test sets
 * the machine's country and asks IsMetricLocale with an exact and a too-small buffer size.
 */
#include <algorithm>

#include "fax_test_machine.h"
#include "faxcomn/os_interface.h"
#include "platform/machine_settings.h"

using namespace fax_test;

namespace {

class PrinterInfoTest : public FaxMachine {
protected:
    // What GetResFileSuffix leaves in a buffer of `bytes` that held "keep".
    std::u16string SuffixInto(DWORD bytes, BOOL& result) {
        // bytes / 2 characters plus one guard slot: 6 bytes give 4 elements, 3 of them usable and
        // the last one '#'.
        std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, u'#');
        std::u16string keep(u"keep\0", 5);
        // "keep" with its NUL, cut short when the usable part is smaller.
        std::copy_n(keep.begin(), std::min(keep.size(), buffer.size() - 1), buffer.begin());
        result = GetResFileSuffix(printer_, buffer.data(), bytes);
        EXPECT_EQ(buffer.back(), u'#') << "nothing written past the buffer";
        // Reads up to the first NUL, so an untouched buffer reads as "keep".
        return std::u16string(buffer.data());
    }
    HANDLE printer_ = nullptr;
};

} // namespace

TEST_F(PrinterInfoTest, SuffixComesFromTheDriversKeyWhenTheKeyExists) {
    printer_ = AddFaxPrinter(u"Fax");
    const std::u16string key = u"Software\\" + kDriverName;
    BOOL result = TRUE;
    // Before the driver's key exists, the buffer stays untouched and the result is FALSE.
    EXPECT_EQ(SuffixInto(64, result), u"keep");
    EXPECT_FALSE(result) << "no key";

    CreateHklmKey(key);
    EXPECT_EQ(SuffixInto(64, result), u"keep") << "a key without Suffix leaves the buffer";
    EXPECT_TRUE(result);

    SetHklmText(key, u"Suffix", u"zhcn"); // stored without terminator
    EXPECT_EQ(SuffixInto(64, result), u"zhcn");
    EXPECT_TRUE(result);
    // 6 bytes hold 3 characters, so "zhcn" becomes "zh" plus a terminator.
    EXPECT_EQ(SuffixInto(6, result), u"zh") << "cut to the buffer and terminated";

    // 256 bytes fill the read limit exactly: still ended, nothing overrun.
    SetHklmText(key, u"Suffix", std::u16string(128, u'a'));
    EXPECT_EQ(SuffixInto(512, result), std::u16string(128, u'a'));
    EXPECT_TRUE(result);
    SetHklmText(key, u"Suffix", std::u16string(129, u'a'));
    // 129 characters make 258 bytes, over the 256-byte limit: the buffer stays untouched, yet the
    // result is TRUE.
    EXPECT_EQ(SuffixInto(512, result), u"keep") << "longer than the limit: not read";
    EXPECT_TRUE(result);
}

TEST_F(PrinterInfoTest, AnUnreadablePrinterIsTracedAndRefused) {
    StartTrace();
    BOOL result = TRUE;
    // A handle value that no printer call produced, so every driver query through it fails.
    printer_ = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_EQ(SuffixInto(64, result), u"keep");
    EXPECT_FALSE(result);
    EXPECT_FALSE(GetPrinterInfo2(printer_));
    EXPECT_TRUE(TraceHas("<WARNING> :..\\..\\comn\\OSInterface, line:"));
    EXPECT_TRUE(TraceHas(">>> GetPrinterDriver(PRINTER_INFO_1) failed.  size=0.\r\n"));
    EXPECT_TRUE(TraceHas(">>> ERROR_INVALID_HANDLE hPrinter=0x00001234\n\r\n"));
    EXPECT_TRUE(TraceHas(">>> GetResFileSuffix GetDriverName failed!\r\n"));
    EXPECT_TRUE(TraceHas(">>> GetPrinterDriver(PRINTER_INFO_2) failed.  size=0. err:6\r\n"));
    // The level-2 failure also writes an info line, which has no WARNING tag.
    EXPECT_TRUE(TraceHas("] ERROR_INVALID_HANDLE hPrinter=0x00001234\n\r\n")) << "an info line for level 2";
}

TEST_F(PrinterInfoTest, MetricCountriesAreAllButTheLetterCountriesOfTheAmericas) {
    const struct {
        DWORD country;
        BOOL metric;
    } cases[] = {{1, FALSE},  {2, FALSE},  {52, FALSE},  {504, FALSE}, {50, FALSE}, {59, FALSE}, {599, FALSE},
                 {44, TRUE},  {49, TRUE},  {86, TRUE},   {600, TRUE},  {60, TRUE},  {7, TRUE},   {499, TRUE}};
    for (const auto& c : cases) {
        auto settings = platform::GetMachineSettings();
        settings.country = c.country;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
        // The size in characters, terminator included, that LOCALE_ICOUNTRY needs for the current
        // country.
        int chars = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0);
        EXPECT_EQ(IsMetricLocale(chars), c.metric) << c.country;
        // A buffer one character short reads nothing, so the answer is FALSE whatever the country.
        EXPECT_FALSE(IsMetricLocale(chars - 1)) << c.country << ": a size too small reads nothing";
    }
    // Zero never reads a country and gives FALSE.
    EXPECT_FALSE(IsMetricLocale(0));
}
