/*
 * Tests use these helpers to print through GDI into a queue on a temporary machine and read back
 * what the driver produced. The constructor installs the driver under the queue name, and Print
 * needs it to have run, because Print opens that queue. Print goes through StartDoc, then for each
 * page StartPage, the draw callback and EndPage, then EndDoc. It then reads the spool file for the
 * job id, walks it into chunks and pages, and decodes each page into a BitPage. FillGray and
 * DrawGrayImage draw inside page callbacks; Halftoned builds the expected page and ExpectSamePage
 * compares pages, writing PBM files on mismatch.
 */
#include "print_road_support.h"

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"
#include "printer/halftone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace print_road {

using namespace devmode;

devmode::PrinterDevmode MakeDevmode(std::int16_t paper, std::int16_t orientation)
{
    PrinterDevmode dm;
    Bytes b = dm.bytes();
    Set(b, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(b, pub::dmDriverVersion, static_cast<std::int16_t>(kDriverVersion));
    // dmSize and dmDriverExtra give the public and private sizes, and Print copies the private
    // part to sit right behind the public structure using these sizes.
    Set(b, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(b, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
    Set(b, pub::dmOrientation, orientation);
    Set(b, pub::dmPaperSize, paper);
    Set(b, pub::dmScale, 100);
    Set(b, pub::dmCopies, 1);
    Set(b, pub::dmPrintQuality, 600);
    Set(b, pub::dmYResolution, 600);
    WriteDefaultPrivatePart(dm.priv(), u"Default", kNoWatermarkName);
    return dm;
}

// dmPaperWidth and dmPaperLength are in tenths of a millimetre, so 750 x 1480 is a 75 x 148 mm
// sheet.
devmode::PrinterDevmode SmallDevmode(std::int16_t orientation)
{
    PrinterDevmode dm = MakeDevmode(kSmallPaper, orientation);
    Set(dm.bytes(), pub::dmPaperWidth, 750);
    Set(dm.bytes(), pub::dmPaperLength, 1480);
    return dm;
}

// Counts black pixels in the half-open rectangle [x0, x1) x [y0, y1), clipped to the page. Any
// part past the page adds nothing, and x0 >= x1 gives 0. For example, BlackIn(0, 0, width + 10, 2)
// counts only the first two full rows.
size_t BitPage::BlackIn(DWORD x0, DWORD y0, DWORD x1, DWORD y1) const
{
    size_t n = 0;
    for (DWORD y = y0; y < y1 && y < height; ++y)
        for (DWORD x = x0; x < x1 && x < width; ++x) n += Black(x, y);
    return n;
}

// Returns the value of the first item with this id. When no item matches it returns ~0u rather
// than 0, so a test expecting a real value fails.
DWORD BitPage::Item(WORD id) const
{
    for (const StreamItem& item : items)
        if (item.id == id) return item.value;
    return ~0u;
}

// Writes a small data file into the machine root and registers the built driver library under its
// DLL name, also using it as the config file. Print later opens the queue named kQueue that this
// creates.
PrintRenderMachine::PrintRenderMachine()
{
    const auto bin = platform_testing::BuildBinDir();
    const auto data = machine_.root() / "PrintRender.dat";
    std::ofstream(data) << "data";
    platform_testing::DriverAndQueue request;
    request.driverName = kQueue;
    request.driver = {bin / "PrintRender.so", u"PrintRender.dll"};
    request.data = {data, u"PrintRender.dat"};
    request.config = request.driver;
    EXPECT_EQ(platform_testing::InstallDriverAndQueue(request), 0u);
}

namespace {

// Keeps the private bytes in the same allocation, right after the public structure, so the driver
// can find them past dmSize.
struct WholeDevmode {
    DEVMODEW pub;
    BYTE priv[kPrivateSize];
};

// A missing or unreadable file gives an empty vector.
std::vector<BYTE> ReadHostFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

PrintedJob PrintRenderMachine::Print(const devmode::PrinterDevmode& dm, int pages, const PageDrawer& draw,
                                     int abortAt)
{
    PrintedJob job;
    auto whole = std::make_unique<WholeDevmode>();
    whole->pub = dm.Public();
    std::copy(dm.priv().begin(), dm.priv().end(), whole->priv);
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, &whole->pub);
    if (!dc) {
        ADD_FAILURE() << "CreateDCW failed: " << GetLastError();
        return job;
    }
    // These sizes are what each drawer receives as width and height.
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    DOCINFOW doc{sizeof(DOCINFOW), u"print road", nullptr, nullptr, 0};
    // A positive return is the job id, which also names the spool file read below.
    const int id = StartDocW(dc, &doc);
    bool ok = id > 0;
    bool aborted = false;
    // The loop stops at the first StartPage or EndPage that fails.
    for (int page = 0; ok && page < pages; ++page) {
        ok = StartPage(dc) > 0;
        if (ok) draw(dc, width, height, page);
        // The abort comes after page abortAt is drawn, so that page never gets EndPage. The
        // default of -1 never matches a page number.
        if (page == abortAt) {
            AbortDoc(dc);
            aborted = true;
            ok = false;
            break;
        }
        ok = ok && EndPage(dc) > 0;
    }
    const auto spoolFile = platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(id)));
    // A failed job is gone after its end: its bytes are the ones written when it stopped.
    if (!ok && !aborted && id > 0) job.spool = ReadHostFile(spoolFile);
    // EndDoc is skipped for an aborted job, and the job counts as printed only if EndDoc and every
    // earlier call succeeded.
    ok = !aborted && EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    job.printed = ok;
    // Without a job id there is no spool file to read.
    if (id <= 0) return job;
    if (ok) job.spool = ReadHostFile(spoolFile);
    std::string error;
    auto walked = WalkJobStream(job.spool, error);
    // A failed job may leave a partial stream, so a walk failure is reported only for a job that
    // printed.
    if (!walked) {
        if (ok) ADD_FAILURE() << "the job stream does not walk: " << error;
        return job;
    }
    job.chunks = walked->chunks;
    // A page that fails to decode is reported and skipped, so pages can be shorter than
    // walked->pages.
    for (const StreamPage& page : walked->pages) {
        auto decoded = DecodeJbigPage(page, error);
        if (!decoded) {
            ADD_FAILURE() << "a page does not decode: " << error;
            continue;
        }
        job.pages.push_back({decoded->width, decoded->height, decoded->bits, page.items});
    }
    return job;
}

// Looks in the two folders, skipping one whose path cannot be resolved. Only the top level is
// listed, and the error_code overload means a missing folder yields nothing instead of throwing.
std::vector<std::string> PrintRenderMachine::TemporaryFiles() const
{
    std::vector<std::string> left;
    for (int folder : {CSIDL_TEMPLATES, CSIDL_COMMON_APPDATA}) {
        char path[MAX_PATH] = {};
        if (SHGetFolderPathA(nullptr, folder, nullptr, 0, path) < 0) continue;
        const auto host = platform::HostPath(platform::ToUtf16(path));
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(host, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".tmp") left.push_back(entry.path().string());
    }
    return left;
}

// Stretches one 8-bit palette index over the w x h rectangle. The palette maps index i to gray
// level i, so 0 is black and 255 is white.
void FillGray(HDC dc, int x, int y, int w, int h, BYTE gray)
{
    std::vector<BYTE> image(static_cast<size_t>(w) * h, gray);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 1, -1, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    const DWORD pixel = gray;
    StretchDIBits(dc, x, y, w, h, 0, 0, 1, 1, &pixel, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                  SRCCOPY);
}

void DrawGrayImage(HDC dc, const std::vector<BYTE>& image, int w, int h)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    // The negative height makes the image top-down, so image row 0 lands at the top of the page.
    // 8-bit DIB rows are padded to four bytes, so only widths that are multiples of 4 match the
    // packed vector. A failed ASSERT_EQ returns before anything is drawn.
    info.header = {sizeof(BITMAPINFOHEADER), w, -h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i) info.colours[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    ASSERT_EQ(w % 4, 0);
    StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, image.data(), reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, SRCCOPY);
}

BitPage Halftoned(const std::vector<BYTE>& image, DWORD w, DWORD h)
{
    // Halftones at quality 600. Items stay empty, so Item on the result returns ~0u.
    BitPage page{w, h, std::vector<BYTE>(HalftoneTargetBytes(w, h, 600), 0), {}};
    HalftoneImage(image.data(), static_cast<LONG>(w), static_cast<LONG>(h), page.bits.data(), 600);
    return page;
}

namespace {

// Raw PBM uses 1 for black and pads each row to whole bytes, the same layout Black reads, so the
// bits are written unchanged.
void WritePbm(const std::filesystem::path& path, const BitPage& page)
{
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << page.width << " " << page.height << "\n";
    out.write(reinterpret_cast<const char*>(page.bits.data()), static_cast<std::streamsize>(page.bits.size()));
}

} // namespace

void ExpectSamePage(const BitPage& actual, const BitPage& expected, const std::string& name)
{
    // Only the sizes and bits are compared; stream items are not.
    if (actual.width == expected.width && actual.height == expected.height && actual.bits == expected.bits) return;
    const auto dir = platform_testing::BuildBinDir();
    WritePbm(dir / (name + ".actual.pbm"), actual);
    WritePbm(dir / (name + ".expected.pbm"), expected);
    ADD_FAILURE() << name << ": the page (" << actual.width << " x " << actual.height << ") differs from the expected ("
                  << expected.width << " x " << expected.height << "); images written to " << dir;
}

} // namespace print_road
