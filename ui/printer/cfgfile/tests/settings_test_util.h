// Helpers of the settings tests: the settings file's bytes and the texts the
// library must write.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cfgfile/settings_store.h"
#include "platform/paths.h"

namespace printprops_test {

// A UI context's working device mode as the favourite store takes it: the
// public part filled with `fill`, the private part with `fill` + 1.
struct WorkingDevmode {
    std::array<BYTE, devmode::kPublicSize> pub{};
    std::array<BYTE, devmode::kPrivateSize> priv{};
    SettingsAccess parts{pub, priv, {}};
    explicit WorkingDevmode(BYTE fill) {
        pub.fill(fill);
        priv.fill(static_cast<BYTE>(fill + 1));
    }
};

inline std::string operator""_bytes(const char* text, std::size_t size) { return std::string(text, size); }

inline std::u16string SettingsPath() {
    std::u16string path;
    printprops::GetSettingsFilePath(path);
    return path;
}

inline std::string ReadHost(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHost(const std::filesystem::path& host, const std::string& bytes) {
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadSettings() { return ReadHost(platform::HostPath(SettingsPath())); }
inline void WriteSettings(const std::string& bytes) { WriteHost(platform::HostPath(SettingsPath()), bytes); }

inline const std::string kVersionObject = "<object:version,type:string,len:6,childobjs:0>1.001\0<endobj>\n"_bytes;

inline const std::string kDefaultFile =
    "<object:cfgobj,type:null,len:0,childobjs:1>\n" + kVersionObject + "<endobj>\n";

inline std::string EmptySection(const std::string& name) {
    return "<object:" + name + ",type:null,len:0,childobjs:0>\n<endobj>\n";
}

inline const std::string kPreparedFile = "<object:cfgobj,type:null,len:0,childobjs:2>\n" + kVersionObject +
                                         "<object:UIParam,type:null,len:0,childobjs:4>\n" +
                                         EmptySection("savesetting") + EmptySection("cursetting") +
                                         EmptySection("cuspapersetting") + EmptySection("watermarksetting") +
                                         "<endobj>\n<endobj>\n";

} // namespace printprops_test
