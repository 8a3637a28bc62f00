// The cover page drawn with GDI: the fonts and pens of the page's
// resolution, an 8-bit gray page surface laid out by the cover language, the
// cover file written from it, and the scaled preview.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cover/cover_page.h"
#include "platform/gdi.h"

// A white W x H 8-bit gray, top-down page in a memory DC, right to left for
// Hebrew and Arabic covers; text draws black without background.
class CoverCanvas {
public:
    CoverCanvas(int width, int height, int language);
    ~CoverCanvas();
    CoverCanvas(const CoverCanvas&) = delete;
    CoverCanvas& operator=(const CoverCanvas&) = delete;

    bool Ok() const { return m_bits != nullptr; }
    // White again, laid out for `language`.
    void Reset(int language);
    HDC Dc() const { return m_dc; }
    std::span<const std::uint8_t> Pixels() const;
    std::size_t Stride() const { return m_stride; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    std::uint8_t* m_bits = nullptr;
    std::size_t m_stride = 0;
    int m_height = 0;
};

class CoverPainter : public CoverPage {
public:
    CoverPainter() = default;
    ~CoverPainter();
    CoverPainter(const CoverPainter&) = delete;
    CoverPainter& operator=(const CoverPainter&) = delete;

    // Fixes the page size and metrics for the job's resolution and paper and
    // makes the fonts and pens that go with them.
    void CreateDrawingObjects();
    // Draws the current cover into a canvas of the page's size.
    void DrawPage(CoverCanvas& canvas);
    // Draws the cover and writes it as the cover file `name` in the fax work
    // folder; false when it could not be written whole.
    bool RenderCoverFile(const std::u16string& name);
    // The same, to a full path.
    bool WriteCover(const std::u16string& path);
    // The preview: the page scaled into the top-left zoom x zoom rectangle
    // of a second page (black wins over white), of which the view-sized
    // block at the offset goes to `target` at (0, 0).
    void PaintPreview(HDC target, SIZE view, SIZE zoom, POINT offset);

    HFONT m_fontTitle = nullptr, m_fontBody = nullptr;
    HPEN m_penThick = nullptr, m_penThin = nullptr, m_penUnderline = nullptr;

private:
    void DeleteDrawingObjects();

    // The preview's two page surfaces, kept from one paint to the next: a
    // page of the largest size is 10 MB, too dear to allocate on every key.
    std::unique_ptr<CoverCanvas> m_previewPage, m_previewScaled;
};
