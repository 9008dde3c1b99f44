// Our PNG encoder against a standard decoder: every image written by
// encode_png_rgb must read back through libpng pixel for pixel, whatever
// its size and however well or badly it compresses.
#include "../png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Decoded {
    bool ok = false;
    std::string message;
    int width = 0, height = 0;
    uint32_t format = 0;
    std::vector<uint8_t> rgb;
};

Decoded decode(const std::vector<uint8_t>& file) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        d.message = image.message;
        return d;
    }
    d.width = int(image.width);
    d.height = int(image.height);
    d.format = image.format;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
    d.message = image.message;
    png_image_free(&image);
    return d;
}

uint32_t next_random(uint32_t* state) {  // xorshift32: the same noise on every run
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

enum class Content { Flat, Noise, Stripes, Blocks };

// Flat colour compresses to long runs; noise to literals only; stripes and
// blocks mix short and long matches at many distances, some beyond the
// 32 KiB window in the larger images.
std::vector<uint8_t> paint(int w, int h, Content content) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint32_t state = 0x9E3779B9u ^ uint32_t(w * 131 + h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            switch (content) {
                case Content::Flat: p[0] = 40; p[1] = 170; p[2] = 90; break;
                case Content::Noise: {
                    uint32_t r = next_random(&state);
                    p[0] = uint8_t(r); p[1] = uint8_t(r >> 8); p[2] = uint8_t(r >> 16);
                    break;
                }
                case Content::Stripes:
                    p[0] = uint8_t((x / 3) * 17); p[1] = uint8_t(y * 5); p[2] = uint8_t((x + y) % 7 * 30);
                    break;
                case Content::Blocks: {
                    bool noisy = ((x / 16) + (y / 16)) % 3 == 0;
                    uint32_t r = noisy ? next_random(&state) : 0;
                    p[0] = noisy ? uint8_t(r) : uint8_t(x / 16 * 20);
                    p[1] = noisy ? uint8_t(r >> 8) : uint8_t(y / 16 * 30);
                    p[2] = noisy ? uint8_t(r >> 16) : 200;
                    break;
                }
            }
        }
    }
    return rgb;
}

TEST(PngEncoder, EveryPixelReadsBackThroughLibpng) {
    const struct { int w, h; } sizes[] = {{1, 1}, {2, 3}, {17, 5}, {192, 192}, {257, 300}, {512, 512}};
    const struct { Content content; const char* name; } contents[] = {
        {Content::Flat, "flat"}, {Content::Noise, "noise"},
        {Content::Stripes, "stripes"}, {Content::Blocks, "blocks"},
    };
    for (const auto& size : sizes) {
        for (const auto& c : contents) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " " + c.name);
            std::vector<uint8_t> rgb = paint(size.w, size.h, c.content);
            Decoded d = decode(encode_png_rgb(rgb.data(), size.w, size.h));
            ASSERT_TRUE(d.ok) << d.message;
            EXPECT_EQ(d.message, "");  // no warning either (a bad CRC or checksum would give one)
            EXPECT_EQ(d.width, size.w);
            EXPECT_EQ(d.height, size.h);
            EXPECT_EQ(d.format, uint32_t(PNG_FORMAT_RGB));
            ASSERT_EQ(d.rgb.size(), rgb.size());
            size_t first_bad = 0;
            while (first_bad < rgb.size() && d.rgb[first_bad] == rgb[first_bad]) first_bad++;
            EXPECT_EQ(first_bad, rgb.size()) << "first wrong byte at pixel " << first_bad / 3;
        }
    }
}

TEST(PngEncoder, AFlippedByteIsCaughtByTheDecoder) {
    // The check above is only as good as the decoder's own checks: a file
    // with one damaged byte of image data must not read back silently.
    std::vector<uint8_t> rgb = paint(64, 64, Content::Stripes);
    std::vector<uint8_t> file = encode_png_rgb(rgb.data(), 64, 64);
    file[file.size() - 20] ^= 0x10;  // inside the IDAT data, before its CRC and IEND
    Decoded d = decode(file);
    EXPECT_FALSE(d.ok && d.message.empty() && d.rgb == rgb);
}

}  // namespace
