// The bitmap watermark: a BMP file named by the job's device mode, read by
// the driver itself, stretched over the canvas with GDI and turned to gray.
#include "printer/watermark.h"

#include "platform/bitmap_file.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/handles.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kFileHeaderBytes = 14;

bool IsSlash(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with or without an extension, open
// a device wherever they stand in a path.
bool IsDeviceName(std::u16string_view part)
{
    const size_t dot = part.find(u'.');
    std::u16string base(part.substr(0, dot));
    while (!base.empty() && (base.back() == u' ' || base.back() == u':')) base.pop_back();
    for (char16_t& ch : base) ch = Upper(ch);
    if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL" || base == u"CONIN$" ||
        base == u"CONOUT$")
        return true;
    return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) && base[3] >= u'1' &&
           base[3] <= u'9';
}

struct FileHandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~FileHandle()
    {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// The whole file when it is a plausible BMP: every byte read, "BM", the size
// field equal to the file's size, within the cap.
bool ReadBitmapFile(const WCHAR* path, std::vector<BYTE>& file)
{
    FileHandle f;
    f.h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!f.h || f.h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.h, &size) || size.QuadPart < static_cast<LONGLONG>(kFileHeaderBytes) ||
        size.QuadPart > static_cast<LONGLONG>(kMaxWatermarkFileBytes))
        return false;
    file.assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD read = 0;
    if (!ReadFile(f.h, file.data(), static_cast<DWORD>(file.size()), &read, nullptr) || read != file.size())
        return false;
    return file[0] == 'B' && file[1] == 'M' && platform::GetU32LE(file, 2) == file.size();
}

// Header sizes of the Windows and OS/2 forms.
bool KnownHeaderSize(DWORD size)
{
    static constexpr std::array<DWORD, 7> kSizes = {12, 40, 52, 56, 64, 108, 124};
    for (DWORD s : kSizes)
        if (s == size) return true;
    return false;
}

// The file checked field by field: header size, pixel offset behind the
// headers and colour table, sides within the caps, and (by the decoder) the
// colour table and pixel rows inside the file.
bool DecodeWatermarkBitmap(const std::vector<BYTE>& file, platform::DecodedBitmap& bitmap)
{
    platform::ByteReader r(file);
    r.seek(10);
    const DWORD bitsOffset = r.u32le();
    const DWORD headerSize = r.u32le();
    if (!r.ok() || !KnownHeaderSize(headerSize) || headerSize > file.size() - kFileHeaderBytes) return false;
    if (bitsOffset < kFileHeaderBytes + headerSize || bitsOffset >= file.size()) return false;
    DWORD error = 0;
    if (!platform::DecodeBmpFile(file, bitmap, error)) return false;
    const size_t entry = headerSize == 12 ? 3 : 4;
    if (bitmap.bitsPerPixel <= 8 && bitsOffset < kFileHeaderBytes + headerSize + entry) return false;
    return bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= kMaxWatermarkSide &&
           bitmap.height <= kMaxWatermarkSide;
}

struct BitmapCanvas {
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ~BitmapCanvas()
    {
        if (memory && old) SelectObject(memory, old);
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
    }
};

} // namespace

bool IsAllowedWatermarkPath(const std::u16string& path)
{
    // Only a plain drive path: no share ("\\server\..."), no device namespace
    // ("\\.\", "\\?\"), no path relative to wherever the spooler runs.
    if (path.size() < 4 || path.size() >= 260 || !IsSlash(path[2]) || path[1] != u':') return false;
    const char16_t drive = Upper(path[0]);
    if (drive < u'A' || drive > u'Z') return false;
    size_t start = 3;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSlash(path[end])) ++end;
        const std::u16string_view part(path.data() + start, end - start);
        if (part.find(u':') != std::u16string_view::npos || IsDeviceName(part)) return false;
        start = end + 1;
    }
    return true;
}

BOOL RenderBitmapWatermark(PDEV* pdev, WatermarkMask& mask)
{
    const LONG W = mask.width;
    const LONG H = mask.height;
    BitmapCanvas c;
    c.memory = CreateCompatibleDC(nullptr);
    if (!c.memory) return FALSE;
    BITMAPINFO canvasInfo{};
    canvasInfo.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    c.bitmap = CreateDIBSection(c.memory, &canvasInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!c.bitmap || !bits) return FALSE;
    c.old = SelectObject(c.memory, c.bitmap);

    const WCHAR* path = pdev->dd.watermark.bitmapPath;
    size_t n = 0;
    while (n < 260 && path[n] != 0) ++n;
    if (!IsAllowedWatermarkPath(std::u16string(path, n))) return FALSE;
    std::vector<BYTE> file;
    platform::DecodedBitmap bitmap;
    if (!ReadBitmapFile(path, file) || !DecodeWatermarkBitmap(file, bitmap)) return FALSE;

    // GDI is handed the decoded rows top-down with a Windows header, whatever
    // form (OS/2 or Windows, bit fields) the file used.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), bitmap.width, -bitmap.height, 1, bitmap.bitsPerPixel, BI_RGB, 0, 0, 0,
                   static_cast<DWORD>(bitmap.palette.size()), 0};
    for (size_t i = 0; i < bitmap.palette.size() && i < 256; ++i)
        info.colours[i] = {bitmap.palette[i].blue, bitmap.palette[i].green, bitmap.palette[i].red, 0};
    LONG tw = W, th = H;
    if (pdev->dd.zoom > 100) {
        tw = static_cast<LONG>(W * pdev->dd.zoom / 100);
        th = static_cast<LONG>(H * pdev->dd.zoom / 100);
    }
    const int drawn = StretchDIBits(c.memory, 0, 0, tw, th, 0, 0, bitmap.width, bitmap.height, bitmap.rows.data(),
                                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    if (drawn <= 0) return FALSE;

    const size_t stride = (static_cast<size_t>(W) * 3 + 3) / 4 * 4;
    mask.bytes.resize(static_cast<size_t>(W) * H);
    const BYTE* canvas = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < H; ++y) {
        const BYTE* px = canvas + y * stride;
        BYTE* out = mask.bytes.data() + static_cast<size_t>(y) * W;
        for (LONG x = 0; x < W; ++x, px += 3) out[x] = static_cast<BYTE>((px[0] * 117 + px[1] * 601 + px[2] * 306) >> 10);
    }
    return TRUE;
}
