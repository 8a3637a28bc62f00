// The XPS document writer's adjustments: imageable area, compression, dpi.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct Adjustment {
    std::u16string area = u"MxdcImageableArea", compression = u"MxdcImageCompressionType",
                   dpi = u"MxdcDotsPerInch";
    std::uint32_t rect[4] = {};
    PrintNamedProperty props[3]{};
    PrintPropertiesCollection collection{3, props};

    Adjustment() {
        props[0].propertyName = area.data();
        props[0].propertyValue.ePropertyType = kPropertyTypeBuffer;
        props[0].propertyValue.value.propertyBlob = {16, rect};
        props[1].propertyName = compression.data();
        props[1].propertyValue.ePropertyType = kPropertyTypeInt32;
        props[1].propertyValue.value.propertyInt32 = 7;
        props[2].propertyName = dpi.data();
        props[2].propertyValue.ePropertyType = kPropertyTypeInt32;
        props[2].propertyValue.value.propertyInt32 = 300;
    }
    std::vector<std::uint32_t> Rect() const { return {rect[0], rect[1], rect[2], rect[3]}; }
};

struct MxdcTest : ::testing::Test {
    PrintPropsMachine m;
    std::vector<BYTE> dm;
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        dm = ApplicationDevmode(m.Open());
        ASSERT_EQ(dm.size(), kDevmodeSize);
    }
    HRESULT Adjust(Adjustment& a, DEVMODEW* devmode) {
        return m.exports().mxdcGetPDEVAdjustment(nullptr, static_cast<DWORD>(dm.size()), devmode, 0, nullptr, 0,
                                                 &a.collection);
    }
};

} // namespace

TEST_F(MxdcTest, ImageableAreaOfTheJobsPaperWithFourMillimetreMargins) {
    struct Case {
        std::int16_t paper;
        std::vector<std::uint32_t> rect;
    };
    const Case cases[] = {
        {9, {4000, 4000, 206000, 293000}},  // A4
        {1, {4000, 4000, 211900, 275400}},  // Letter
        {2, {4000, 4000, 206000, 293000}},  // not offered: A4 in a metric country
        {288, {4000, 4000, 97600, 148400}}, // a stored custom paper
        {300, {4000, 4000, 206000, 293000}}, // a custom id with no stored paper
        {351, {4000, 4000, 123000, 165300}}, // the last custom id
        {352, {4000, 4000, 206000, 293000}}, // past the custom ids: A4
    };
    m.AddCustomPapers({{u"Card", 2400, 3600, 288}, {u"Last", 3000, 4000, 351}});
    for (const Case& c : cases) {
        Adjustment a;
        Set(dm, pub::dmPaperSize, c.paper);
        EXPECT_EQ(Adjust(a, AsDevmode(dm)), S_OK) << c.paper;
        EXPECT_EQ(a.Rect(), c.rect) << c.paper;
        EXPECT_EQ(a.props[1].propertyValue.value.propertyInt32, 0);
        EXPECT_EQ(a.props[2].propertyValue.value.propertyInt32, 300) << "a print quality is set: dpi left alone";
    }
}

TEST_F(MxdcTest, DpiWithoutPrintQualityAndStopsAtAMistypedProperty) {
    Adjustment a;
    Set(dm, pub::dmPrintQuality, static_cast<std::int16_t>(0));
    EXPECT_EQ(Adjust(a, AsDevmode(dm)), S_OK);
    EXPECT_EQ(a.props[2].propertyValue.value.propertyInt32, 600);

    Adjustment wrong;
    wrong.props[1].propertyValue.ePropertyType = kPropertyTypeInt64;
    EXPECT_EQ(Adjust(wrong, AsDevmode(dm)), S_OK); // the area was done before the stop
    EXPECT_EQ(wrong.props[2].propertyValue.value.propertyInt32, 300);

    Adjustment noDevmode;
    EXPECT_EQ(Adjust(noDevmode, nullptr), E_NOTIMPL);
    EXPECT_EQ(noDevmode.Rect(), (std::vector<std::uint32_t>{0, 0, 0, 0}));

    Adjustment empty;
    empty.collection.numberOfProperties = 0;
    EXPECT_EQ(Adjust(empty, AsDevmode(dm)), E_NOTIMPL);
    EXPECT_EQ(m.exports().mxdcGetPDEVAdjustment(nullptr, 0, AsDevmode(dm), 0, nullptr, 0, nullptr), E_NOTIMPL);
}
