// Draws the game's icon, a grass-topped dirt block on a light sky-blue
// field, as 8-bit RGB PNG files, plus a one-image .ico for the executables.
// usage: draw_icons <out dir>   ->  icone-192.png, icone-512.png, tramontilia.ico
#include "png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb { uint8_t r, g, b; };

const Rgb SKY = {0x9b, 0xd8, 0xf5};
const Rgb OUTLINE = {0x24, 0x1a, 0x10};
const Rgb GRASS_LIGHT = {0x7a, 0xd1, 0x4f};
const Rgb GRASS = {0x5c, 0xb8, 0x3a};
const Rgb GRASS_DARK = {0x3d, 0x8a, 0x26};
const Rgb SOIL = {0x8b, 0x5a, 0x2b};
const Rgb SOIL_LIGHT = {0xa8, 0x74, 0x42};
const Rgb SOIL_DARK = {0x6b, 0x42, 0x20};

const int GRID = 12;  // the block is drawn as 12 x 12 art cells
// How far the darker green drips hang into the soil, per column.
const int DRIP[GRID] = {4, 3, 5, 3, 4, 6, 3, 4, 5, 3, 4, 5};

uint32_t mix(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Rgb cell_colour(int cx, int cy) {
    if (cy == 0) return GRASS_LIGHT;
    if (cy < 3) return GRASS;
    if (cy < DRIP[cx]) return GRASS_DARK;
    uint32_t h = mix(uint32_t(cx), uint32_t(cy)) % 7;
    if (h == 0) return SOIL_LIGHT;
    if (h == 1) return SOIL_DARK;
    return SOIL;
}

std::vector<uint8_t> draw(int size) {
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    const int left = size * 3 / 16, right = size * 13 / 16;
    const int cell = (right - left) / GRID;
    const int border = size / 48 > 2 ? size / 48 : 2;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            Rgb c = SKY;
            bool inside = x >= left && x < left + cell * GRID && y >= left && y < left + cell * GRID;
            bool ring = x >= left - border && x < left + cell * GRID + border &&
                        y >= left - border && y < left + cell * GRID + border;
            if (inside) c = cell_colour((x - left) / cell, (y - left) / cell);
            else if (ring) c = OUTLINE;
            uint8_t* p = &rgb[(size_t(y) * size + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return rgb;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void put_le(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = 0; i < bytes; i++) v.push_back(uint8_t(x >> (8 * i)));
}

// An .ico holding the PNG as its one image: width and height 0 mean 256+.
std::vector<uint8_t> ico_from_png(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> ico;
    put_le(ico, 0, 2);   // reserved
    put_le(ico, 1, 2);   // type: icon
    put_le(ico, 1, 2);   // one image
    ico.push_back(0);    // width
    ico.push_back(0);    // height
    ico.push_back(0);    // colour count
    ico.push_back(0);    // reserved
    put_le(ico, 1, 2);   // planes
    put_le(ico, 32, 2);  // bits per pixel
    put_le(ico, uint32_t(png.size()), 4);
    put_le(ico, 22, 4);  // offset of the image
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons <out dir>\n");
        return 2;
    }
    std::string dir = argv[1];
    std::vector<uint8_t> png512;
    for (int size : {192, 512}) {
        std::vector<uint8_t> png = encode_png_rgb(draw(size).data(), size, size);
        std::string path = dir + "/icone-" + std::to_string(size) + ".png";
        if (!write_file(path, png)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        if (size == 512) png512 = png;
    }
    if (!write_file(dir + "/tramontilia.ico", ico_from_png(png512))) {
        std::fprintf(stderr, "cannot write %s/tramontilia.ico\n", dir.c_str());
        return 1;
    }
    return 0;
}
