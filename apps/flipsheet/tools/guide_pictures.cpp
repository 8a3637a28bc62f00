// Build tool: draws the guide's pictures into a folder as 24-bit BMP files
// named by their resources ("BITMAP4.bmp"...), for its resource script.
//   guide_pictures <folder>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "guide_art.h"
#include "guide_pictures.h"
#include "platform/bitmap_file.h"

int main(int argc, char** argv) {
    constexpr char kUsage[] = "usage: guide_pictures <folder>\n"
                              "Build tool: draws the duplex guide's pictures into <folder> as BMP files.\n"
                              "  --help  print this and do nothing else\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 2) {
        std::cerr << kUsage;
        return 2;
    }
    for (const auto& picture : guide_pictures::kPictures) {
        picture_art::Canvas canvas(picture.width, picture.height, picture_art::kPaper);
        if (!guide_pictures::DrawGuidePicture(picture.name, canvas) || !canvas.ok()) {
            std::cerr << "cannot draw " << picture.name << "\n";
            return 1;
        }
        const std::vector<std::uint32_t> pixels = canvas.Pixels();
        const std::vector<std::uint8_t> bmp = platform::EncodeBmp24(picture.width, picture.height, pixels);
        const std::string path = std::string(argv[1]) + "/" + picture.name + ".bmp";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
