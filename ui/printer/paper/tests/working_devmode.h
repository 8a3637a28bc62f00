// A working device mode as a UI context holds it, for the paper tests.
#pragma once

#include <array>
#include <cstdint>

#include "devmode/devmode_layout.h"
#include "model/private_field_table.h"

struct WorkingDevmode {
    std::array<std::uint8_t, devmode::kPublicSize> pubPart{};
    std::array<std::uint8_t, devmode::kPrivateSize> privPart{};
    SettingsAccess s{pubPart, privPart, {}};

    WorkingDevmode(short paper, short width, short length) {
        BuildPrivateFieldTable(s);
        Set(pubPart, devmode::pub::dmPaperSize, paper);
        Set(pubPart, devmode::pub::dmPaperWidth, width);
        Set(pubPart, devmode::pub::dmPaperLength, length);
    }
    short paper() const { return Get(pubPart, devmode::pub::dmPaperSize); }
    short width() const { return Get(pubPart, devmode::pub::dmPaperWidth); }
    short length() const { return Get(pubPart, devmode::pub::dmPaperLength); }
    int media() const { return static_cast<int>(Get(pubPart, devmode::pub::dmMediaType)); }
    short duplex() const { return Get(pubPart, devmode::pub::dmDuplex); }
    short source() const { return Get(pubPart, devmode::pub::dmDefaultSource); }
    short tray() const { return Get(privPart, devmode::priv::SourceTray); }
    short feed() const { return Get(privPart, devmode::priv::FeedOrient); }
    std::u16string favorite() const { return Get(privPart, devmode::priv::FavoriteName); }
};
