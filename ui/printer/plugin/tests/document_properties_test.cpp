// The device-mode query as applications make it through DocumentPropertiesW.
#include <gtest/gtest.h>

#include "../../tests/golden_devmode.h"
#include "devmode/devmode_layout.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

// The model's golden default device mode as a UI context hands it out: its
// custom paper table is cleared, and the no-watermark name comes from the
// language library.
golden::Image ContextGolden(bool metric) {
    golden::Image b = golden::Golden(metric, "[No Watermark]");
    std::fill_n(b.begin() + kPublicSize + priv::CustomPaperSize.offset, priv::CustomPaperSize.size, 0);
    return b;
}

} // namespace

TEST(DocumentProperties, TheDefaultDevmodeIsTheGoldenOne) {
    for (DWORD country : {49u, 1u}) {
        PrintPropsMachine m(country);
        ASSERT_TRUE(m.ok()) << m.installError();
        HANDLE printer = m.Open();
        std::u16string name = kDriverName;
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0),
                  static_cast<LONG>(kDevmodeSize));
        std::vector<BYTE> dm = ApplicationDevmode(printer);
        golden::Image expected = ContextGolden(country != 1);
        ASSERT_EQ(dm.size(), expected.size());
        for (std::size_t i = 0; i < dm.size(); ++i) {
            ASSERT_EQ(dm[i], expected[i]) << "country " << country << " byte " << i;
        }
    }
}

TEST(DocumentProperties, AnInputDevmodeIsMergedAndCopiedOutWhole) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    HANDLE printer = m.Open();
    std::u16string name = kDriverName;
    std::vector<BYTE> in = ApplicationDevmode(printer);
    ASSERT_EQ(in.size(), kDevmodeSize);
    Set(in, pub::dmCopies, static_cast<std::int16_t>(3));
    Set(in, pub::dmDuplex, static_cast<std::int16_t>(2));
    std::vector<BYTE> out(kDevmodeSize, 0xCC);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), AsDevmode(out), AsDevmode(in),
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(Get(out, pub::dmCopies), 3);
    EXPECT_EQ(Get(out, pub::dmDuplex), 2);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::Signature), kPrivSignature);

    // A public-only input gets the whole current form back, as the size
    // query promised: the settings it cannot carry are the queue's.
    std::vector<BYTE> publicOnly(in.begin(), in.begin() + kPublicSize);
    Set(publicOnly, pub::dmDriverExtra, static_cast<std::int16_t>(0));
    std::vector<BYTE> whole(kDevmodeSize, 0xCC);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), AsDevmode(whole), AsDevmode(publicOnly),
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(static_cast<std::uint16_t>(Get(whole, pub::dmDriverExtra)), kPrivateSize);
    EXPECT_EQ(Get(whole, pub::dmCopies), 3);
    EXPECT_EQ(Get(ConstBytes(whole).subspan(kPublicSize), priv::Signature), kPrivSignature);
}

TEST(DocumentProperties, AQueryWithoutHeaderOrSheetAnswersNothing) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    EXPECT_EQ(m.exports().documentPropertySheets(nullptr, 0), 0);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = m.Open();
    EXPECT_EQ(m.exports().documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)),
              static_cast<LONG>(kDevmodeSize));
    EXPECT_EQ(header.cbOut, kDevmodeSize);
    // A printer handle that is no printer's: the context cannot be made.
    std::vector<BYTE> out(kDevmodeSize);
    header.hPrinter = reinterpret_cast<HANDLE>(0x1234);
    header.pdmOut = AsDevmode(out);
    header.fMode = DM_OUT_BUFFER;
    EXPECT_EQ(m.exports().documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
}
