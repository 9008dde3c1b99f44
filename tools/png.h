// Minimal PNG writer for the build-time icon drawing: 8-bit RGB, no alpha,
// compressed with our own LZ77 + fixed-Huffman deflate.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> encode_png_rgb(const uint8_t* rgb, int width, int height);
