// The job's text or bitmap watermark blended into the page buffer.
#pragma once

#include "core/pdev.h"

#include <string>
#include <vector>

// A watermark as one byte per page-buffer pixel: 255 leaves the page alone.
// The mask covers width x height pixels from (left, top) of the canvas; the
// canvas elsewhere is left alone.
struct WatermarkMask {
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    std::vector<BYTE> bytes;
};

// Builds the mask for the record's watermark kind and blends it into the
// page buffer; FALSE (page unchanged) when the watermark cannot be made.
BOOL DrawWatermark(PDEV* pdev);
// Called with the canvas size in the mask; the text mask is only the box the
// text can touch.
BOOL RenderTextWatermark(PDEV* pdev, WatermarkMask& mask);
// Draws the text on a canvasW x canvasH canvas and blends it into the
// pageW x pageH page where they overlap; FALSE (page unchanged) when the text
// cannot be drawn.
BOOL BlendTextWatermark(PDEV* pdev, LONG canvasW, LONG canvasH, BYTE* page, LONG pageW, LONG pageH);
// Frees what the text watermark keeps in the record's document buffer
// between the pages of a document.
void ReleaseWatermarkCanvas(PDEV* pdev);
BOOL RenderBitmapWatermark(PDEV* pdev, WatermarkMask& mask);

HFONT CreateWatermarkFont(HDC printerDc, const WCHAR* face, LONG heightValue, LONG escapement, SHORT style);
// The queue's printer name (PRINTER_INFO_2), at most 260 characters.
BOOL GetQueuePrinterName(HANDLE hPrinter, WCHAR (&name)[260]);

// Blend weights of the two kinds.
inline constexpr int kTextWeight = 40;
inline constexpr int kBitmapWeight = 200;
enum class BlendRule { Text, BitmapBlend, BitmapCover };

// The text watermark's gray for a darkness percent.
BYTE TextWatermarkGray(int darknessPercent);
// One page byte under one mask byte.
BYTE BlendPixel(BYTE q, BYTE m, int weight, bool blend);
// Blends a mask of the page's size into the page (text masks are coloured
// first by the darkness percent).
void BlendWatermark(BYTE* page, const BYTE* mask, size_t n, BlendRule rule, int darknessPercent);

// Bitmap watermark files: the size cap and a strict reading of the file.
inline constexpr size_t kMaxWatermarkFileBytes = 64u << 20;
inline constexpr LONG kMaxWatermarkSide = 16384;
// Whether the path may be opened by the driver: a plain drive path, not a
// device, a network share or a device namespace.
bool IsAllowedWatermarkPath(const std::u16string& path);
