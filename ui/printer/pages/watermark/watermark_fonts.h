// The installed font families the text watermark dialog offers, listed once
// and shared by every sheet of the process until a Watermark page releases
// the list (apply or cancel); reads and the release are locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_types.h"

inline constexpr std::uint32_t kTrueTypeFontTag = 0xFA12;
inline constexpr std::uint32_t kDeviceFontTag = 0xFA3E;

struct FontFamily {
    std::u16string name;
    std::uint32_t tag = 0; // kTrueTypeFontTag or kDeviceFontTag
    std::uint16_t charset = 0;
};

// The families of the device context, raster families left out, each name once.
std::vector<FontFamily> BuildFontList(HDC dc);

// The process's list, built on first use from the screen.
std::shared_ptr<const std::vector<FontFamily>> SharedFontList();
void ReleaseFontList();

// The TrueType names in ascending order of their UTF-16 code units.
std::vector<std::u16string> SortedTrueTypeNames(const std::vector<FontFamily>& families);

// Fills combo `comboId` of the dialog with the sorted TrueType names and
// selects `face` (the last item equal to it); an empty face selects item 0.
void FillFontCombo(HWND dialog, int comboId, const std::u16string& face);
