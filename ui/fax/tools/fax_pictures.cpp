// Build tool: draws the fax settings dialog's pictures into <folder>/<id>.bmp,
// each at the pixel size of the control that shows it (the dialog's font
// gives 6 x 13 base units), for FaxProps and the fax language libraries, and
// again mirrored in <folder>/mirrored/ for the right-to-left libraries.
//   fax_pictures <folder>
#include <filesystem>
#include <iostream>
#include <string>

#include "bitmap_writer.h"
#include "fax_art.h"

namespace {

struct Picture {
    int id;
    int width, height;
    void (*draw)(fax_art::Canvas&);
};

// Portrait picture 64 x 83 dialog units, landscape 90 x 59, logo 21 x 20.
const Picture kPictures[] = {
    {7002, 135, 96, fax_art::DrawLandscapePage},
    {7003, 96, 135, fax_art::DrawPortraitPage},
    {7004, 32, 33, fax_art::DrawFaxMachine},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fax_pictures <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder + "/mirrored");
    for (const Picture& picture : kPictures) {
        // On the dialog's face colour, as if see-through.
        fax_art::Canvas canvas(picture.width, picture.height, picture_art::kFace);
        picture.draw(canvas);
        const std::string name = std::to_string(picture.id) + ".bmp";
        if (!picture_art::WriteBitmap8(canvas, folder + "/" + name, "fax_pictures") ||
            !picture_art::WriteBitmap8(canvas, folder + "/mirrored/" + name, "fax_pictures", true))
            return 1;
    }
    return 0;
}
