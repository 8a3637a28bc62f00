// PrintRender in a queue of a fresh machine, driven through the platform's
// GDI as an application prints: a job's device mode is built field by field,
// its pages drawn by callbacks, and the spool file walked and decoded.
#pragma once

#include "printer/stream_walker.h"

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "devmode/printer_devmode.h"
#include "platform/gdi.h"
#include "platform_testing/temp_machine.h"

#include <functional>
#include <string>
#include <vector>

namespace print_road {

inline constexpr char16_t kQueue[] = u"ZE-RUV Printer";
// The smallest paper the driver accepts (a custom 75 x 148 mm): its page
// buffer is 1536 x 3264 pixels.
inline constexpr std::int16_t kSmallPaper = 256;

// Full device mode with the default private part: A4 portrait, one copy.
devmode::PrinterDevmode MakeDevmode(std::int16_t paper = 9, std::int16_t orientation = 1);
// The smallest custom paper.
devmode::PrinterDevmode SmallDevmode(std::int16_t orientation = 1);

// A page drawer gets the printer DC, its HORZRES and VERTRES and the page
// number (0-based).
using PageDrawer = std::function<void(HDC dc, int width, int height, int page)>;

// A decoded page: one bit per pixel, 1 black.
struct BitPage {
    DWORD width = 0;
    DWORD height = 0;
    std::vector<BYTE> bits;
    std::vector<StreamItem> items;

    bool Black(DWORD x, DWORD y) const { return (bits[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
    size_t BlackIn(DWORD x0, DWORD y0, DWORD x1, DWORD y1) const;
    size_t BlackCount() const { return BlackIn(0, 0, width, height); }
    DWORD Item(WORD id) const;
};

struct PrintedJob {
    bool printed = false; // every GDI call succeeded
    std::vector<BYTE> spool;
    std::vector<StreamChunk> chunks;
    std::vector<BitPage> pages;
};

class PrintRenderMachine {
public:
    PrintRenderMachine();
    // Prints `pages` pages with the device mode; walks and decodes the job.
    // The document is aborted after drawing page `abortAt` (0-based).
    PrintedJob Print(const devmode::PrinterDevmode& dm, int pages, const PageDrawer& draw, int abortAt = -1);
    // Files left in the folders the driver makes its temporary files in.
    std::vector<std::string> TemporaryFiles() const;

private:
    platform_testing::TempMachine machine_;
};

// Fills a rectangle with black, or any gray, on the printer DC.
void FillGray(HDC dc, int x, int y, int w, int h, BYTE gray);
// An 8-bit gray image put 1:1 on the page at (0, 0).
void DrawGrayImage(HDC dc, const std::vector<BYTE>& image, int w, int h);

// The halftone of an 8-bit image as the printer's 1-bit page.
BitPage Halftoned(const std::vector<BYTE>& image, DWORD w, DWORD h);

// Pixel-by-pixel comparison; on a mismatch both images are written beside
// the test binaries and the failure names them.
void ExpectSamePage(const BitPage& actual, const BitPage& expected, const std::string& name);

} // namespace print_road
