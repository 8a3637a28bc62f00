// Watermarks end to end: text and bitmap watermarks from the job's device
// mode blended into pages printed through GDI, decoded from the spool file.
#include "print_road_support.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "printer/watermark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace print_road;
using namespace devmode;

namespace {

constexpr DWORD kW = 1536, kH = 3264; // the small paper's page

struct Box {
    DWORD x0, y0, x1, y1;
};

// The halftone of a uniform gray compared with the page inside a box.
void ExpectGrayIn(const BitPage& page, Box box, BYTE gray, const std::string& what)
{
    const BitPage want = Halftoned(std::vector<BYTE>(static_cast<size_t>(page.width) * page.height, gray), page.width,
                                   page.height);
    size_t wrong = 0;
    for (DWORD y = box.y0; y < box.y1; ++y)
        for (DWORD x = box.x0; x < box.x1; ++x) wrong += page.Black(x, y) != want.Black(x, y);
    EXPECT_EQ(wrong, 0u) << what << ": not gray " << int(gray);
}

PrinterDevmode TextWatermark(const std::u16string& text, std::int16_t size, std::int16_t angle, std::int16_t darkness)
{
    PrinterDevmode dm = SmallDevmode();
    Bytes wm = dm.watermark();
    Set(wm, wm::Kind, wm::kKindText);
    Set(wm, wm::Text, text);
    Set(wm, wm::FontFace, std::u16string(u"DejaVu Sans"));
    Set(wm, wm::FontSize, size);
    Set(wm, wm::Angle, angle);
    Set(wm, wm::Position, wm::kPositionCentre);
    Set(wm, wm::DarknessIndex, darkness);
    return dm;
}

PrinterDevmode BitmapWatermark(const std::u16string& path)
{
    PrinterDevmode dm = SmallDevmode();
    Set(dm.watermark(), wm::Kind, wm::kKindBitmap);
    Set(dm.watermark(), wm::BitmapPath, path);
    return dm;
}

void Put16(std::vector<BYTE>& b, size_t at, unsigned v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, unsigned v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A 100 x 50 BMP in four gray quarters: top left 40, top right 90, bottom
// left 160, bottom right 210. Forms: 8-bit Windows, 24-bit Windows, 8-bit
// OS/2 core header.
enum class BmpForm { Gray8, Rgb24, Os2Gray8 };
constexpr BYTE kQuarter[2][2] = {{40, 90}, {160, 210}};

std::vector<BYTE> QuarterBmp(BmpForm form)
{
    const unsigned w = 100, h = 50;
    const bool core = form == BmpForm::Os2Gray8;
    const unsigned bpp = form == BmpForm::Rgb24 ? 24 : 8;
    const unsigned header = core ? 12 : 40, entry = core ? 3 : 4, colours = bpp == 8 ? 256 : 0;
    const unsigned stride = (w * bpp / 8 + 3) / 4 * 4;
    const unsigned offset = 14 + header + colours * entry;
    std::vector<BYTE> b(offset + stride * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<unsigned>(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, header);
    if (core) {
        Put16(b, 18, w);
        Put16(b, 20, h);
        Put16(b, 22, 1);
        Put16(b, 24, bpp);
    } else {
        Put32(b, 18, w);
        Put32(b, 22, h);
        Put16(b, 26, 1);
        Put16(b, 28, bpp);
    }
    for (unsigned i = 0; i < colours; ++i)
        for (unsigned c = 0; c < 3; ++c) b[14 + header + i * entry + c] = BYTE(i);
    for (unsigned row = 0; row < h; ++row) {
        const unsigned y = h - 1 - row; // bottom row first
        for (unsigned x = 0; x < w; ++x) {
            const BYTE g = kQuarter[y < h / 2 ? 0 : 1][x < w / 2 ? 0 : 1];
            const size_t at = offset + row * stride + x * bpp / 8;
            if (bpp == 8) b[at] = g;
            else b[at] = b[at + 1] = b[at + 2] = g;
        }
    }
    return b;
}

std::u16string WriteMachineFile(const std::u16string& path, const std::vector<BYTE>& bytes)
{
    const auto host = platform::HostPath(path);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

void Blank(HDC, int, int, int) {}

class WatermarkRoad : public ::testing::Test {
protected:
    PrintedJob Print(const PrinterDevmode& dm, int pages, const PageDrawer& draw)
    {
        PrintedJob job = machine.Print(dm, pages, draw);
        EXPECT_TRUE(job.printed);
        EXPECT_EQ(job.pages.size(), static_cast<size_t>(pages));
        EXPECT_EQ(machine.TemporaryFiles(), std::vector<std::string>{});
        return job;
    }
    PrintRenderMachine machine;
};

} // namespace

TEST_F(WatermarkRoad, TextDarknessAndBlendOverWhiteGrayAndBlack)
{
    // Full blocks 72 points high cover the middle of the page.
    const std::u16string blocks = u"\u2588\u2588\u2588";
    const Box middle{kW / 2 - 64, kH / 2 - 64, kW / 2 + 64, kH / 2 + 64};
    const Box corner{0, 0, 256, 256};
    const BYTE backgrounds[] = {255, 100, 230, 0};
    const BYTE blended[] = {127, 126, 246, 0};
    PrintedJob job = Print(TextWatermark(blocks, 72, 0, 2), 4, [&](HDC dc, int w, int h, int page) {
        if (backgrounds[page] != 255) FillGray(dc, 0, 0, w, h, backgrounds[page]);
    });
    for (size_t i = 0; i < job.pages.size(); ++i) {
        ExpectGrayIn(job.pages[i], middle, blended[i], "under the text, page " + std::to_string(i));
        ExpectGrayIn(job.pages[i], corner, backgrounds[i], "beside the text, page " + std::to_string(i));
    }
    const std::pair<std::int16_t, BYTE> darkness[] = {{0, 229}, {4, 25}};
    for (auto [index, gray] : darkness) {
        job = Print(TextWatermark(blocks, 72, 0, index), 1, Blank);
        if (!job.pages.empty()) ExpectGrayIn(job.pages[0], middle, gray, "darkness index " + std::to_string(index));
    }
}

TEST_F(WatermarkRoad, CentredTextAtFortyFiveDegreesIsCentredOnTheCanvas)
{
    PrintedJob job = Print(TextWatermark(u"CENTRE", 36, 45, 4), 1, Blank);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& p = job.pages[0];
    DWORD left = p.width, right = 0, top = p.height, bottom = 0;
    for (DWORD y = 0; y < p.height; ++y)
        for (DWORD x = 0; x < p.width; ++x)
            if (p.Black(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2.0, kW / 2.0, 24);
    EXPECT_NEAR((top + bottom) / 2.0, kH / 2.0, 24);
    // Rising at 45 degrees: as tall as it is wide, inked from the lower left
    // to the upper right, the other two corners empty.
    EXPECT_NEAR(static_cast<double>(bottom - top), static_cast<double>(right - left), (right - left) * 0.15);
    const DWORD qw = (right - left) / 4, qh = (bottom - top) / 4;
    EXPECT_GT(p.BlackIn(right - qw, top, right + 1, top + qh), 0u);
    EXPECT_GT(p.BlackIn(left, bottom - qh, left + qw, bottom + 1), 0u);
    EXPECT_EQ(p.BlackIn(left, top, left + qw, top + qh), 0u);
    EXPECT_EQ(p.BlackIn(right - qw, bottom - qh, right + 1, bottom + 1), 0u);
}

TEST_F(WatermarkRoad, BitmapsOfEachFormAreStretchedOverTheCanvas)
{
    const BmpForm forms[] = {BmpForm::Gray8, BmpForm::Rgb24, BmpForm::Os2Gray8};
    for (BmpForm form : forms) {
        const auto path = WriteMachineFile(u"C:\\Watermarks\\quarters.bmp", QuarterBmp(form));
        PrintedJob job = Print(BitmapWatermark(path), 1, Blank);
        ASSERT_EQ(job.pages.size(), 1u);
        const BitPage& p = job.pages[0];
        // Each quarter of the bitmap covers a quarter of the page (away from
        // the seams, where stretching may round either way).
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const Box box{qx * kW / 2 + 32, qy * kH / 2 + 32, (qx + 1) * kW / 2 - 32, (qy + 1) * kH / 2 - 32};
                ExpectGrayIn(p, box, kQuarter[qy][qx], "form " + std::to_string(int(form)));
            }
    }
}

TEST_F(WatermarkRoad, BitmapBlendsOrCoversAsTheRecordSays)
{
    const auto path = WriteMachineFile(u"C:\\Watermarks\\quarters.bmp", QuarterBmp(BmpForm::Gray8));
    auto gray = [](HDC dc, int, int, int) { FillGray(dc, 0, 0, kW / 2, kH / 2, 100); };
    const Box inside{200, 200, kW / 2 - 200, kH / 2 - 200};
    for (std::int16_t blend : {0, 1}) {
        PrinterDevmode dm = BitmapWatermark(path);
        Set(dm.watermark(), wm::Blend, blend);
        PrintedJob job = Print(dm, 1, gray);
        ASSERT_EQ(job.pages.size(), 1u);
        // Covering leaves the drawn gray; blending lifts it toward the watermark's.
        ExpectGrayIn(job.pages[0], inside, blend ? BlendPixel(100, kQuarter[0][0], kBitmapWeight, true) : 100,
                     "blend " + std::to_string(blend));
    }
}

TEST_F(WatermarkRoad, FirstPageOnlyMarksOnlyThePrintedFirstPage)
{
    const auto path = WriteMachineFile(u"C:\\Watermarks\\quarters.bmp", QuarterBmp(BmpForm::Gray8));
    PrinterDevmode dm = BitmapWatermark(path);
    Set(dm.priv(), priv::FirstPageOnly, 1);
    PrintedJob job = Print(dm, 3, Blank);
    ASSERT_EQ(job.pages.size(), 3u);
    EXPECT_GT(job.pages[0].BlackCount(), 0u);
    EXPECT_EQ(job.pages[1].BlackCount(), 0u);
    EXPECT_EQ(job.pages[2].BlackCount(), 0u);
}

TEST_F(WatermarkRoad, BadBitmapsOrPathsLeaveThePageUnchanged)
{
    auto mark = [](HDC dc, int, int, int) { FillGray(dc, 100, 100, 200, 80, 0); };
    PrintedJob plain = Print(SmallDevmode(), 1, mark);
    ASSERT_EQ(plain.pages.size(), 1u);

    std::vector<BYTE> good = QuarterBmp(BmpForm::Gray8);
    auto with = [&](size_t at, unsigned value, bool wide) {
        std::vector<BYTE> b = good;
        if (wide) Put32(b, at, value);
        else Put16(b, at, value);
        return b;
    };
    std::vector<BYTE> truncated(good.begin(), good.end() - 100);
    Put32(truncated, 2, static_cast<unsigned>(truncated.size()));
    const std::pair<std::string, std::vector<BYTE>> files[] = {
        {"size field not the file size", with(2, static_cast<unsigned>(good.size()) + 1, true)},
        {"pixels past the end", truncated},
        {"pixel offset inside the headers", with(10, 20, true)},
        {"pixel offset past the end", with(10, static_cast<unsigned>(good.size()) + 4, true)},
        {"unknown header size", with(14, 20, true)},
        {"colour table longer than 256", with(46, 300, true)},
        {"width over the cap", with(18, 40000, true)},
        {"not a BMP", std::vector<BYTE>(good.size(), 'x')},
    };
    for (const auto& [name, bytes] : files) {
        const auto path = WriteMachineFile(u"C:\\Watermarks\\bad.bmp", bytes);
        PrintedJob job = Print(BitmapWatermark(path), 1, mark);
        ASSERT_EQ(job.pages.size(), 1u) << name;
        EXPECT_EQ(job.pages[0].bits, plain.pages[0].bits) << name;
    }
    WriteMachineFile(u"C:\\Watermarks\\good.bmp", good);
    const std::u16string paths[] = {u"\\\\server\\share\\good.bmp", u"\\\\.\\C:\\Watermarks\\good.bmp",
                                    u"C:\\Watermarks\\NUL", u"Watermarks\\good.bmp", u"C:\\Watermarks\\missing.bmp"};
    for (const auto& path : paths) {
        PrintedJob job = Print(BitmapWatermark(path), 1, mark);
        ASSERT_EQ(job.pages.size(), 1u) << platform::ToUtf8(path);
        EXPECT_EQ(job.pages[0].bits, plain.pages[0].bits) << platform::ToUtf8(path);
    }
}
