// The printer build's two device-mode hooks: VaildateSetUIData puts a job's
// device mode into the range the renderer prints, CalcPaperSize turns paper,
// orientation, zoom and pages per sheet into the pixel geometry of the device
// record.
//
// Interim: the driver core's device record, device-mode layout, paper table
// and N-up scale have not landed yet. Until they do, the hooks work on the
// record fields they need (GeometryRecord, named as in the device record) and
// on the device mode's bytes (offsets in paper_geometry_interim.h), and they
// reach the core's paper table and N-up scale through the declarations below.
#pragma once

#include <platform/win_types.h>

#include <span>

// A row of the drivers' paper table.
struct PAPERINFO {
    SHORT id;         // DMPAPER value
    LONG width;       // tenths of a millimetre
    LONG height;      // tenths of a millimetre
    SHORT margin;     // millimetres lost on each side of the printable area
    SHORT deviceCode; // the device's paper code
    DWORD extra[2];   // reserved, copied into the device record
    DWORD manualFeed; // 1: must be fed by hand
    DWORD unused;
};

// The fields of the device record that CalcPaperSize reads and writes.
struct GeometryRecord {
    // Read (set by the core before the hook runs).
    DWORD xDpi = 600;
    DWORD yDpi = 600;
    DWORD orientation = 1; // 1 portrait, 2 landscape
    SHORT pagesPerSheet = 1;
    BYTE poster = 1; // 2 for a poster
    double zoom = 100;
    // Written.
    SHORT paperId = 0;
    SHORT devicePaperCode = 0;
    DWORD paperExtra[2] = {};
    LONG EntireSurfacePixel[2] = {};    // width, height
    LONG PrintableSurfacePixel[2] = {}; // width, height
    DWORD OrgSizePix[2] = {};
    DWORD sendPageFormat[2] = {};
    DWORD banding = 0;
};

// Provided by the driver core.
extern const PAPERINFO PaperTable[];
int GetPaperArrayIndex(SHORT paperId, const PAPERINFO* table);
double Nup_GetScale(GeometryRecord& record);

// Both take the whole device mode (public part and private part, 5,064
// bytes); a shorter one is left alone.
BOOL VaildateSetUIData(std::span<BYTE> devmode);
void CalcPaperSize(GeometryRecord& record, std::span<const BYTE> devmode);
