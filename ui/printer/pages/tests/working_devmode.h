// A UI context with a working device mode of a paper and its size, for the
// paper tests.
#pragma once

#include "devmode/devmode_layout.h"
#include "plugin/ui_context.h"

struct WorkingDevmode {
    UI_CONTEXT context;
    SettingsAccess* s = &context.settings;
    devmode::Bytes pubPart;
    devmode::Bytes privPart;

    WorkingDevmode(short paper, short width, short length) {
        AimDevmodeParts(context);
        BuildPrivateFieldTable(context.settings);
        pubPart = context.settings.publicPart;
        privPart = context.settings.privatePart;
        Set(pubPart, devmode::pub::dmPaperSize, paper);
        Set(pubPart, devmode::pub::dmPaperWidth, width);
        Set(pubPart, devmode::pub::dmPaperLength, length);
    }
    WorkingDevmode(const WorkingDevmode&) = delete;
    WorkingDevmode& operator=(const WorkingDevmode&) = delete;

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
