#include "fax_job_reader.h"

#include <cstring>

namespace faxread {

std::vector<std::string> FaxJobStream::Numbers() const {
    std::vector<std::string> out;
    for (std::size_t at = 2; at + 32 <= settings.size(); at += 32) {
        const char* text = reinterpret_cast<const char*>(settings.data() + at);
        out.emplace_back(text, strnlen(text, 32));
    }
    return out;
}

FaxJobStream ParseFaxJobStream(std::span<const std::uint8_t> rest) {
    FaxJobStream out;
    if (rest.size() < 4 || std::string(rest.begin(), rest.begin() + 4) != "@FAX") {
        out.error = "no @FAX mark";
        return out;
    }
    rest = rest.subspan(4);
    auto frame = [&](MsgHead& head, std::vector<std::uint8_t>& payload, std::uint32_t kind) {
        auto read = ReadMsgHead(rest);
        if (!read || read->command != kMsgCmdFaxJob || read->kind != kind || read->Status != 0) {
            out.error = "bad header of kind " + std::to_string(kind);
            return false;
        }
        head = *read;
        rest = rest.subspan(kMsgHeadSize);
        if (rest.size() < head.length) {
            out.error = "frame of kind " + std::to_string(kind) + " cut short";
            return false;
        }
        payload.assign(rest.begin(), rest.begin() + head.length);
        rest = rest.subspan(head.length);
        return true;
    };
    if (!frame(out.settingsHead, out.settings, kMsgKindFaxSettings) ||
        !frame(out.tiffHead, out.tiff, kMsgKindFaxTiff)) {
        return out;
    }
    if (out.settings.size() < 2 || out.settings.size() != 2 + 32u * out.settings[1]) {
        out.error = "settings record of the wrong length";
    } else if (!rest.empty()) {
        out.error = std::to_string(rest.size()) + " bytes after the TIFF frame";
    }
    return out;
}

} // namespace faxread
