// The drawing hooks of the built drivers, reached through the platform's GDI:
// one page of small black-on-white drawings, each in its own cell, and the
// page buffer compared pixel by pixel with what each drawing must leave.
// PrintRender's page is read back from the job stream with JBIG-KIT;
// FaxRender's from the fax trace's dump of the finished gray page.
#include "print_road_support.h"

#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/spooler_fixture.h"
#include "platform_testing/temp_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace print_road;

namespace {

namespace fs = std::filesystem;

// Which pixels are black, one byte each.
struct Ink {
    int width = 0, height = 0;
    std::vector<BYTE> px;
    Ink(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 0) {}
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = 1;
    }
    void Fill(int l, int t, int r, int b)
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y);
    }
    bool At(int x, int y) const { return px[static_cast<size_t>(y) * width + x] != 0; }
};

// A 32 x 32 black and white image, not symmetric in any direction: a checker
// of 4-pixel squares with a bar inverting its top left.
constexpr int kImageSide = 32;
bool ImageBlack(int x, int y) { return ((x / 4 + y / 4) % 2 == 0) != (x < 12 && y < 4); }

struct GrayInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

GrayInfo GrayDib(int w, int h)
{
    GrayInfo info{};
    info.header = {sizeof(BITMAPINFOHEADER), w, -h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    return info;
}

std::vector<BYTE> ImageBytes()
{
    std::vector<BYTE> image(kImageSide * kImageSide);
    for (int y = 0; y < kImageSide; ++y)
        for (int x = 0; x < kImageSide; ++x) image[y * kImageSide + x] = ImageBlack(x, y) ? 0 : 255;
    return image;
}

// A memory DC over an 8-bit gray DIB, white unless given the image.
struct MemoryDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    int side;
    explicit MemoryDc(int s, bool image) : side(s)
    {
        GrayInfo info = GrayDib(s, s);
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        if (!bits) return;
        std::fill_n(bits, static_cast<size_t>(s) * s, BYTE{255});
        if (image) {
            const std::vector<BYTE> src = ImageBytes();
            for (int y = 0; y < kImageSide; ++y) std::copy_n(&src[y * kImageSide], kImageSide, bits + y * s);
        }
        old = SelectObject(dc, bitmap);
    }
    ~MemoryDc()
    {
        if (old) SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

void ExpectImage(Ink& ink, int x, int y, int scale, bool inverted)
{
    for (int sy = 0; sy < kImageSide * scale; ++sy)
        for (int sx = 0; sx < kImageSide * scale; ++sx)
            if (ImageBlack(sx / scale, sy / scale) != inverted) ink.Set(x + sx, y + sy);
}

// The text as the engine draws it on a memory DC.
constexpr char16_t kText[] = u"Hg";
constexpr int kTextHeight = 60;
HFONT TextFont()
{
    LOGFONTW lf{};
    lf.lfHeight = -kTextHeight;
    const std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    return CreateFontIndirectW(&lf);
}
void DrawText(HDC dc, int x, int y)
{
    HFONT font = TextFont();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutW(dc, x, y, kText, 2));
    SelectObject(dc, old);
    DeleteObject(font);
}

// An 8 x 8 pattern brush of one-bit rows (bit 1 white).
constexpr BYTE kPatternRows[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x3C, 0x3C, 0xFF, 0x00};
HBRUSH PatternBrush()
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    info.colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                  nullptr, 0);
    if (!bm || !bits) return nullptr;
    for (int r = 0; r < 8; ++r) static_cast<BYTE*>(bits)[r * 4] = kPatternRows[r];
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return brush;
}

void Box(HDC dc, int x, int y, int w, int h, bool filled)
{
    HGDIOBJ old = SelectObject(dc, GetStockObject(filled ? BLACK_BRUSH : NULL_BRUSH));
    EXPECT_TRUE(Rectangle(dc, x, y, x + w, y + h));
    SelectObject(dc, old);
}

struct HookCase {
    const char* name; // the GDI call and the hooks it reaches
    void (*draw)(HDC dc, int x, int y);
    void (*expect)(Ink& ink, int x, int y);
};

const HookCase kCases[] = {
    {"LineTo: DrvStrokePath",
     [](HDC dc, int x, int y) {
         MoveToEx(dc, x, y + 10, nullptr);
         EXPECT_TRUE(LineTo(dc, x + 100, y + 10));
         MoveToEx(dc, x + 20, y + 20, nullptr);
         EXPECT_TRUE(LineTo(dc, x + 20, y + 120));
     },
     [](Ink& ink, int x, int y) {
         ink.Fill(x, y + 10, x + 100, y + 11);
         ink.Fill(x + 20, y + 20, x + 21, y + 120);
     }},
    {"Rectangle filled: DrvFillPath and DrvStrokePath", [](HDC dc, int x, int y) { Box(dc, x, y, 120, 80, true); },
     [](Ink& ink, int x, int y) { ink.Fill(x, y, x + 120, y + 80); }},
    {"Rectangle outline: DrvStrokePath", [](HDC dc, int x, int y) { Box(dc, x, y, 100, 60, false); },
     [](Ink& ink, int x, int y) {
         ink.Fill(x, y, x + 100, y + 60);
         for (int yy = y + 1; yy < y + 59; ++yy)
             for (int xx = x + 1; xx < x + 99; ++xx) ink.px[static_cast<size_t>(yy) * ink.width + xx] = 0;
     }},
    {"PatBlt BLACKNESS: DrvBitBlt", [](HDC dc, int x, int y) { EXPECT_TRUE(PatBlt(dc, x, y, 90, 50, BLACKNESS)); },
     [](Ink& ink, int x, int y) { ink.Fill(x, y, x + 90, y + 50); }},
    {"FillRect black: DrvBitBlt",
     [](HDC dc, int x, int y) {
         RECT r{x + 5, y + 7, x + 75, y + 140};
         EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
     },
     [](Ink& ink, int x, int y) { ink.Fill(x + 5, y + 7, x + 75, y + 140); }},
    {"FillRect pattern brush: DrvRealizeBrush and the DrvBitBlt fast path",
     [](HDC dc, int x, int y) {
         HBRUSH brush = PatternBrush();
         ASSERT_NE(brush, nullptr);
         RECT r{x, y, x + 120, y + 100};
         EXPECT_EQ(FillRect(dc, &r, brush), 1);
         DeleteObject(brush);
     },
     [](Ink& ink, int x, int y) {
         // Each pattern pixel a 4 x 4 block from the rectangle's corner.
         for (int yy = 0; yy < 100; ++yy)
             for (int xx = 0; xx < 120; ++xx)
                 if (!((kPatternRows[(yy / 4) % 8] >> (7 - (xx / 4) % 8)) & 1)) ink.Set(x + xx, y + yy);
     }},
    {"TextOutW: DrvTextOut", [](HDC dc, int x, int y) { DrawText(dc, x, y); },
     [](Ink& ink, int x, int y) {
         MemoryDc mem(160, false);
         ASSERT_NE(mem.bits, nullptr);
         DrawText(mem.dc, 10, 10);
         size_t black = 0;
         for (int yy = 0; yy < mem.side; ++yy)
             for (int xx = 0; xx < mem.side; ++xx)
                 if (mem.bits[yy * mem.side + xx] < 128) {
                     ink.Set(x - 10 + xx, y - 10 + yy);
                     ++black;
                 }
         EXPECT_GT(black, 400u) << "the reference text has no ink";
     }},
    {"StretchDIBits 1:1: DrvCopyBits",
     [](HDC dc, int x, int y) {
         const std::vector<BYTE> image = ImageBytes();
         GrayInfo info = GrayDib(kImageSide, kImageSide);
         EXPECT_EQ(StretchDIBits(dc, x, y, kImageSide, kImageSide, 0, 0, kImageSide, kImageSide, image.data(),
                                 reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
                   kImageSide);
     },
     [](Ink& ink, int x, int y) { ExpectImage(ink, x, y, 1, false); }},
    {"StretchDIBits twice the size: DrvStretchBlt",
     [](HDC dc, int x, int y) {
         const std::vector<BYTE> image = ImageBytes();
         GrayInfo info = GrayDib(kImageSide, kImageSide);
         EXPECT_EQ(StretchDIBits(dc, x, y, 2 * kImageSide, 2 * kImageSide, 0, 0, kImageSide, kImageSide,
                                 image.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
                   kImageSide);
     },
     [](Ink& ink, int x, int y) { ExpectImage(ink, x, y, 2, false); }},
    {"BitBlt NOTSRCCOPY from a memory DC: DrvBitBlt with a source",
     [](HDC dc, int x, int y) {
         MemoryDc mem(kImageSide, true);
         EXPECT_TRUE(BitBlt(dc, x, y, kImageSide, kImageSide, mem.dc, 0, 0, NOTSRCCOPY));
     },
     [](Ink& ink, int x, int y) { ExpectImage(ink, x, y, 1, true); }},
    {"AlphaBlend opaque: DrvAlphaBlend",
     [](HDC dc, int x, int y) {
         MemoryDc mem(kImageSide, true);
         EXPECT_TRUE(AlphaBlend(dc, x, y, kImageSide, kImageSide, mem.dc, 0, 0, kImageSide, kImageSide,
                                {AC_SRC_OVER, 0, 255, 0}));
     },
     [](Ink& ink, int x, int y) { ExpectImage(ink, x, y, 1, false); }},
    {"GradientFill black to black: DrvGradientFill",
     [](HDC dc, int x, int y) {
         TRIVERTEX v[2] = {{x, y, 0, 0, 0, 0}, {x + 70, y + 40, 0, 0, 0, 0}};
         GRADIENT_RECT mesh{0, 1};
         EXPECT_TRUE(GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
     },
     [](Ink& ink, int x, int y) { ink.Fill(x, y, x + 70, y + 40); }},
};

constexpr int kCell = 200, kMargin = 40, kColumns = 6;
int CellX(size_t i) { return kMargin + static_cast<int>(i % kColumns) * kCell; }
int CellY(size_t i) { return kMargin + static_cast<int>(i / kColumns) * kCell; }

void DrawCases(HDC dc)
{
    for (const HookCase& c : kCases) {
        SCOPED_TRACE(c.name);
        c.draw(dc, CellX(&c - kCases), CellY(&c - kCases));
    }
}

Ink ExpectedPage(int width, int height)
{
    Ink ink(width, height);
    for (const HookCase& c : kCases) {
        SCOPED_TRACE(c.name);
        c.expect(ink, CellX(&c - kCases), CellY(&c - kCases));
    }
    return ink;
}

// Writes an ink page as a PBM beside the test binaries.
void WritePbm(const fs::path& path, const Ink& ink)
{
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << ink.width << " " << ink.height << "\n";
    const int rowBytes = (ink.width + 7) / 8;
    std::vector<char> row(rowBytes);
    for (int y = 0; y < ink.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < ink.width; ++x)
            if (ink.At(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.write(row.data(), rowBytes);
    }
}

// Names every case whose cell differs and any ink outside the cells; on a
// mismatch both pages are written out for a person to look at.
void ExpectCasesLanded(const Ink& actual, const std::string& build)
{
    const Ink expected = ExpectedPage(actual.width, actual.height);
    if (actual.px == expected.px) return;
    std::map<std::string, size_t> wrong;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) == expected.At(x, y)) continue;
            std::string where = "outside every cell";
            for (size_t i = 0; i < std::size(kCases); ++i)
                if (x >= CellX(i) && x < CellX(i) + kCell && y >= CellY(i) && y < CellY(i) + kCell)
                    where = kCases[i].name;
            ++wrong[where];
        }
    const fs::path dir = platform_testing::BuildBinDir();
    WritePbm(dir / ("hook_pixels_" + build + ".actual.pbm"), actual);
    WritePbm(dir / ("hook_pixels_" + build + ".expected.pbm"), expected);
    for (const auto& [where, count] : wrong)
        ADD_FAILURE() << build << ": " << count << " pixels differ in \"" << where << "\"";
    ADD_FAILURE() << "images written to " << dir / ("hook_pixels_" + build + ".*.pbm");
}

} // namespace

TEST(GdiHookPixels, PrinterBuildLandsEachDrawingInThePage)
{
    PrintRenderMachine machine;
    PrintedJob job = machine.Print(SmallDevmode(), 1, [](HDC dc, int, int, int) { DrawCases(dc); });
    ASSERT_TRUE(job.printed);
    ASSERT_EQ(job.pages.size(), 1u);
    const BitPage& page = job.pages[0];
    Ink actual(static_cast<int>(page.width), static_cast<int>(page.height));
    for (DWORD y = 0; y < page.height; ++y)
        for (DWORD x = 0; x < page.width; ++x)
            if (page.Black(x, y)) actual.Set(static_cast<int>(x), static_cast<int>(y));
    ExpectCasesLanded(actual, "printer");
}

namespace {

constexpr char16_t kFaxQueue[] = u"ZE-RUV Fax";

// The recipient file the address book writes for a fax job.
void WriteFaxJobInformation(int jobId)
{
    char appData[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData), S_OK);
    const fs::path folder = platform::HostPath(platform::ToUtf16(std::string(appData) + "\\DUREVE\\Fax"));
    fs::create_directories(folder);
    std::vector<std::uint8_t> info;
    platform::ByteWriter out(info);
    out.ascii("000000-FAXINFO-00001");
    out.u8(1);
    out.ascii("5551234");
    out.zeros(32 - 7);
    out.u8(0);
    out.zeros(32);
    std::ofstream(folder / (std::to_string(jobId) + "INFO"), std::ios::binary)
        .write(reinterpret_cast<const char*>(info.data()), static_cast<std::streamsize>(info.size()));
}

// The trace's first dump of a page is the finished gray page buffer.
std::vector<BYTE> FirstPageDump(const fs::path& folder)
{
    int first = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("page") || !name.ends_with(".raw")) continue;
        const int n = std::stoi(name.substr(4));
        if (first == 0 || n < first) first = n;
    }
    if (first == 0) return {};
    std::ifstream in(folder / ("page" + std::to_string(first) + ".raw"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(GdiHookPixels, FaxBuildLandsEachDrawingInThePage)
{
    platform_testing::TempMachine machine;
    const fs::path bin = platform_testing::BuildBinDir();
    platform_testing::DriverAndQueue request;
    request.driverName = kFaxQueue;
    request.driver = {bin / "FaxRender.so", u"FaxRender.dll"};
    request.data = {bin / "FaxRender.so", u"FaxRender.dll.dat"};
    request.config = {bin / "FaxRender.so", u"FaxRenderUI.dll"};
    request.dependent = {{bin / "tiffLib.so", u"tiffLib.dll"}};
    ASSERT_EQ(platform_testing::InstallDriverAndQueue(request), static_cast<DWORD>(ERROR_SUCCESS));
    // The user's Templates folder, where the driver keeps its temporary files.
    char templates[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_TEMPLATES | CSIDL_FLAG_CREATE, nullptr, 0, templates), S_OK);
    // The fax trace on: its marker in C:\Trace, named by the machine's switch.
    fs::create_directories(machine.host(u"C:\\Trace"));
    std::ofstream(machine.host(u"C:\\Trace\\qvFaxLog.mark")).close();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quenlo", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const char16_t folder[] = u"C:\\Trace";
    ASSERT_EQ(RegSetValueExW(key, u"faxtrace", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder),
              ERROR_SUCCESS);
    RegCloseKey(key);

    HDC dc = CreateDCW(u"WINSPOOL", kFaxQueue, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    DOCINFOW doc{sizeof(DOCINFOW), u"hook pixels", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    WriteFaxJobInformation(job);
    EXPECT_GT(StartPage(dc), 0);
    DrawCases(dc);
    EXPECT_GT(EndPage(dc), 0);
    // Read while the job is open: the trace removes its dumps once the job is sent.
    const std::vector<BYTE> gray = FirstPageDump(machine.host(u"C:\\Trace"));
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    ASSERT_EQ(gray.size(), static_cast<size_t>(width) * height) << "no page dump of the device's size";
    Ink actual(width, height);
    size_t neither = 0; // black and white drawings leave no gray
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE v = gray[static_cast<size_t>(y) * width + x];
            if (v < 128) actual.Set(x, y);
            neither += v != 0 && v != 255;
        }
    EXPECT_EQ(neither, 0u) << "gray pixels on the page";
    ExpectCasesLanded(actual, "fax");
}
