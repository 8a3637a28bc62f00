// What the device mode gives the device record: the fields FillDevData and the
// back ends' CalcPaperSize fill. The device record (PDEV) embeds it; the fax
// build's own part lies in the fax block behind the record's end identifier.
#pragma once

#include <array>
#include <cstdint>

#include "devmode/printer_devmode.h"
#include "platform/records.h"
#include "platform/win_types.h"

// The watermark as the renderer draws it.
struct WATERMARKINFO {
    SHORT kind = 0;     // 0 none, 1 text, 2 bitmap
    SHORT darkness = 0; // percent
    WCHAR fontFace[32] = {};
    SHORT fontSize = 0; // points
    SHORT style = 0;    // 1 bold, 2 italic
    SHORT angle = 0;
    WCHAR text[64] = {};
    DWORD notCentred = 0;
    DWORD xPercent = 0;
    DWORD yPercent = 0;
    WCHAR bitmapPath[260] = {};
    DWORD bitmapMode = 0;
    DWORD firstPageOnly = 0;
};

inline constexpr std::size_t kFaxNumberSize = 32;
inline constexpr std::size_t kMaxFaxNumbers = 99;
inline constexpr std::size_t kCoverNameSize = 128;
inline constexpr std::size_t kFaxPrefixSize = 32;

// Fax build: what the device mode decides of the fax job.
// Fields ordered widest first: the whole fax block must fit its 3,432 bytes.
struct FAXDEVDATA {
    double faxXDpi = 0;
    double faxYDpi = 0;
    DWORD faxWidth = 0;
    DWORD faxHeight = 0;
    SHORT faxPaperIndex = 0;
    SHORT faxResolutionIndex = 0;
    // Resolution index, number count, then the numbers (filled with the job).
    std::array<BYTE, 2 + kMaxFaxNumbers * kFaxNumberSize> FaxSettings{};
};

// The outside TIFF library's entry points; a frame is handed over as the
// 40-byte AddFrameParam of the fax back end.
using PFN_OpenTiff = void* (*)(const char* path);
using PFN_AddFrame = int (*)(void* tiff, const void* frameParam);
using PFN_CloseTiff = int (*)(void* tiff);

// Fax build: the job's own state (job information, TIFF file, escapes).
struct FAXJOBSTATE {
    void* hTiffLib = nullptr;
    void* hTiff = nullptr;
    PFN_OpenTiff pfn_startTiff = nullptr;
    PFN_CloseTiff pfn_endTiff = nullptr;
    PFN_AddFrame fnAddFrame = nullptr;
    DWORD pageTotal = 0; // shown by the trace only
    DWORD coverFlag = 0;
    DWORD FileSizeOut = 0; // 1 when the job's TIFF file was over the size limit
    char coverName[kCoverNameSize] = {};
    char prefix[kFaxPrefixSize] = {};
    SYSTEMTIME jobTime{};
};

// The fax block: kept behind the device record's end identifier in the fax
// build, carried whole by DrvResetPDEV.
struct FAXBLOCK {
    FAXDEVDATA dev;
    FAXJOBSTATE job;
};

struct DEVDATA {
    DWORD xDpi = 0;
    DWORD yDpi = 0;
    SHORT printQuality = 0;
    DWORD orientation = 0; // 1 portrait, 2 landscape
    BYTE poster = 1;       // 2 for a poster
    double scale = 100;    // dmScale, percent
    double zoom = 100;     // percent
    SHORT pagesPerSheet = 1;
    DWORD nupLayout = 1;
    DWORD pageBorder = 0;

    SHORT paperId = 0;
    SHORT devicePaperCode = 0;
    DWORD paperExtra[2] = {};
    LONG EntireSurfacePixel[2] = {};    // width, height
    LONG PrintableSurfacePixel[2] = {}; // width, height: the page buffer
    DWORD OrgSizePix[2] = {};           // drawing area after zoom
    DWORD sendPageFormat[2] = {};       // page as it leaves the core
    DWORD banding = 0;

    DWORD mediaType = 0;
    DWORD effects = 0; // 8 mirror, 4 rotate by 180 degrees, 2 negative
    BYTE darkness = 0;
    BYTE feedOrient = 1;
    WORD copies = 0;
    DWORD collate = 0;
    DWORD reverse = 0;
    WATERMARKINFO watermark;
    BYTE manualDuplex = 0;
    SHORT sourceCode = 0;
    DWORD bitmapFormat = 0;
    DWORD docFlags = 0;

    // Copy of the validated device mode in the current form, kept when the
    // job had a device mode (devmodeKept).
    devmode::PrinterDevmode devmode;
    bool devmodeKept = false;
};

inline constexpr DWORD kEffectMirror = 8;
inline constexpr DWORD kEffectRotate180 = 4;
inline constexpr DWORD kEffectNegative = 2;
inline constexpr DWORD kBitmapFormat8Bpp = 3;
