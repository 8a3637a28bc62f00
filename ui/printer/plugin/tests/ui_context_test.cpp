// The UI context as the plug-in's code makes it from a printer handle.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "model/system_calls.h"
#include "platform/registry.h"
#include "plugin/ui_context.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct UiContextTest : ::testing::Test {
    PrintPropsMachine m;
    HANDLE printer = nullptr;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        printer = m.Open();
    }
    void TearDown() override {
        ResetSystemCalls();
        ResetProcessStateForTests();
    }
};

// A PRINTER_INFO_2 whose driver name has `chars` characters.
std::vector<BYTE> gInfo2;
BOOL LongDriverName(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    if (level != 2) {
        return FALSE;
    }
    *needed = static_cast<DWORD>(gInfo2.size());
    if (buffer == nullptr || size < gInfo2.size()) {
        return FALSE;
    }
    std::copy(gInfo2.begin(), gInfo2.end(), buffer);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    info->pDriverName = reinterpret_cast<LPWSTR>(buffer + sizeof(PRINTER_INFO_2W));
    return TRUE;
}

void PrepareInfo2(std::size_t chars) {
    gInfo2.assign(sizeof(PRINTER_INFO_2W) + (chars + 1) * 2, 0);
    for (std::size_t i = 0; i < chars; ++i) {
        gInfo2[sizeof(PRINTER_INFO_2W) + i * 2] = 'D';
    }
}

} // namespace

TEST_F(UiContextTest, APrintersContextHoldsItsDriverDefaultsAndLibraries) {
    std::vector<BYTE> input = ApplicationDevmode(printer);
    Set(input, pub::dmCopies, static_cast<std::int16_t>(4));
    Set(Bytes(input).subspan(kPublicSize), priv::FavoriteName, u"");
    UiContextPtr context(CreateUiContext(printer, AsDevmode(input)));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(std::u16string(context->driverName), kDriverName);
    EXPECT_EQ(DriverName(), kDriverName);
    EXPECT_EQ(context->printer, printer);
    EXPECT_EQ(context->network, 0u);
    EXPECT_NE(context->languageLibrary, nullptr);
    EXPECT_NE(context->bitmapLibrary, nullptr);
    EXPECT_NE(context->bitmapLibrary, context->languageLibrary);
    EXPECT_EQ(context->settings.privatePart.data(), context->devmode.data() + kPublicSize);
    EXPECT_EQ(Get(context->devmode, pub::dmCopies), 4);
    // An empty favourite name becomes string 202; the custom paper table is cleared.
    EXPECT_EQ(Get(context->settings.privatePart, priv::FavoriteName), u"Default Settings");
    ConstBytes papers = Get(ConstBytes(context->settings.privatePart), priv::CustomPaperSize);
    EXPECT_TRUE(std::all_of(papers.begin(), papers.end(), [](BYTE b) { return b == 0; }));

    // The defaults copy holds the driver's defaults, nothing merged.
    UI_CONTEXT defaults;
    ASSERT_TRUE(CopyUiContextDefaults(defaults));
    EXPECT_EQ(Get(defaults.devmode, pub::dmCopies), 1);
    EXPECT_EQ(defaults.settings.publicPart.data(), defaults.devmode.data());
}

TEST_F(UiContextTest, RightToLeftLanguagesTakeBitmapsFromTheLanguageLibrary) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Printer", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string arabic = u"Arabic";
    RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(arabic.data()),
                   static_cast<DWORD>(arabic.size() * 2));
    RegCloseKey(key);
    SetDriverName(kDriverName);
    UiContextPtr context(CreateUiContext(printer, nullptr));
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(IsRightToLeft());
    EXPECT_EQ(context->bitmapLibrary, context->languageLibrary);
}

TEST_F(UiContextTest, NoContextWithoutPrinterInfoOrWithTooLongADriverName) {
    EXPECT_EQ(CreateUiContext(reinterpret_cast<HANDLE>(0x1234), nullptr), nullptr);
    ModelSystemCalls calls = DefaultSystemCalls();
    calls.getPrinter = LongDriverName;
    SetSystemCalls(calls);
    PrepareInfo2(259);
    UiContextPtr fits(CreateUiContext(printer, nullptr));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::u16string(fits->driverName), std::u16string(259, u'D'));
    PrepareInfo2(260);
    EXPECT_EQ(CreateUiContext(printer, nullptr), nullptr);
}
