// Build tool: draws the installer's pictures into <folder>/<id>.bmp, each at
// the size its page shows it, for the bitmap library and the language
// libraries to embed.
//   setup_pictures <folder>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bitmap_writer.h"
#include "installer_art.h"

namespace {

using installer_art::ButtonState;
using installer_art::Canvas;

struct Picture {
    int id;
    int width, height;
    std::function<void(Canvas&)> draw;
};

std::function<void(Canvas&)> Face(std::uint32_t rgb, ButtonState state) {
    const installer_art::Rgb colour{(rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    return [colour, state](Canvas& canvas) { installer_art::DrawButtonFace(canvas, colour, state); };
}

// Sizes at 7 x 14 dialog-font base units: a method picture's static is 24 x
// 24 dialog units, a skinned button 62-64 x 18 and a page's client area its
// template's size.
const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = {
        {144, 42, 42, installer_art::DrawWiredIcon},
        {145, 42, 42, installer_art::DrawUsbIcon},
        {146, 42, 42, installer_art::DrawWirelessIcon},
        {12010, 42, 42, installer_art::DrawOneStepWirelessIcon},
        {147, 553, 320, installer_art::DrawPageBackground}, // 316 x 183: install, search, finish pages
        {148, 557, 523, installer_art::DrawPageBackground}, // 318 x 299: the main page
        {153, 553, 427, installer_art::DrawPageBackground}, // 316 x 244: licence, list pages
        {149, 110, 32, Face(0xD8E4F0, ButtonState::Normal)},
        {150, 110, 32, Face(0xA8B8D0, ButtonState::Down)},
        {151, 110, 32, Face(0xF0E0A0, ButtonState::Over)},
        {152, 110, 32, Face(0xC8C8C8, ButtonState::Disabled)},
    };
    return pictures;
}

bool Write(const std::string& folder, const Picture& picture) {
    Canvas canvas(picture.width, picture.height, {1, 1, 1});
    picture.draw(canvas);
    return picture_art::WriteBitmap8(canvas, folder + "/" + std::to_string(picture.id) + ".bmp", "setup_pictures");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: setup_pictures <folder>\n";
        return 2;
    }
    for (const Picture& picture : Pictures())
        if (!Write(argv[1], picture))
            return 1;
    return 0;
}
