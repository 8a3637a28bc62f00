// A working device mode for the rules' tests: the driver's defaults with the
// private-field table, as a UI context holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devmode/devmode_layout.h"
#include "model/default_devmode.h"
#include "model/private_field_table.h"

namespace printprops_test {

struct WorkingSettings {
    std::array<std::uint8_t, devmode::kDevmodeSize> dm{};
    SettingsAccess access{};

    WorkingSettings() {
        InitDefaultDevmode(dm, std::u16string_view(u"ZE-RUV"));
        access.publicPart = devmode::Bytes(dm).first(devmode::kPublicSize);
        access.privatePart = devmode::Bytes(dm).subspan(devmode::kPublicSize);
        BuildPrivateFieldTable(access);
    }
    WorkingSettings(const WorkingSettings&) = delete;
    WorkingSettings& operator=(const WorkingSettings&) = delete;

    int pub(devmode::I16Field f) const { return devmode::Get(access.publicPart, f); }
    int priv(devmode::I16Field f) const { return devmode::Get(access.privatePart, f); }
    void setPub(devmode::I16Field f, int v) { devmode::Set(access.publicPart, f, static_cast<std::int16_t>(v)); }
    void setPriv(devmode::I16Field f, int v) { devmode::Set(access.privatePart, f, static_cast<std::int16_t>(v)); }
    std::u16string favoriteName() const { return devmode::Get(access.privatePart, devmode::priv::FavoriteName); }
    void setFavoriteName(std::u16string_view name) { devmode::Set(access.privatePart, devmode::priv::FavoriteName, name); }
};

} // namespace printprops_test
