// PNG encoding: chunk framing with CRC-32, a zlib stream with Adler-32 and
// one fixed-Huffman deflate block fed by a hash-chain LZ77 matcher.
#include "png.h"

#include <cstring>

namespace {

// Turns packed RGB rows into a complete PNG held in memory. encode_png_rgb puts a filter byte
// before each row, and deflate_fixed compresses the result into a single block. That block is
// wrapped with a zlib header and a checksum of the uncompressed bytes, then framed by put_chunk.
// Compressed output passes through one BitWriter, which holds up to seven pending bits between
// calls, so its flush must come last.
struct BitWriter {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int nbits = 0;
    // Bits above count must be zero, or the OR would corrupt the fields that follow.
    void put(uint32_t bits, int count) {  // LSB first
        acc |= bits << nbits;
        nbits += count;
        while (nbits >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            nbits -= 8;
        }
    }
    // Reverses the code so that put's low-bit-first order emits its top bit first: 0x30 in 8 bits
    // becomes 0x0C.
    void put_huffman(uint32_t code, int len) {  // Huffman codes go MSB first
        uint32_t rev = 0;
        for (int i = 0; i < len; i++) rev |= ((code >> i) & 1u) << (len - 1 - i);
        put(rev, len);
    }
    void flush() {
        if (nbits > 0) out.push_back(uint8_t(acc));
        acc = 0;
        nbits = 0;
    }
};

// Takes the whole literal/length alphabet: bytes 0 to 255, end of block 256, and match lengths
// from 257.
void put_literal(BitWriter& bw, int v) {
    if (v < 144) bw.put_huffman(0x30 + v, 8);
    else if (v < 256) bw.put_huffman(0x190 + (v - 144), 9);
    else if (v < 280) bw.put_huffman(v - 256, 7);
    else bw.put_huffman(0xC0 + (v - 280), 8);
}

const int LEN_BASE[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                          35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LEN_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                           3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DIST_BASE[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                           257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145,
                           8193, 12289, 16385, 24577};
const int DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Expects len 3 to 258 and dist 1 to 32768. Length 20 gives base 19, symbol 269 and extra value 1
// in 2 bits; distance 100 gives base 97, code 13 and extra value 3 in 5 bits.
void put_match(BitWriter& bw, int len, int dist) {
    int li = 28;
    while (LEN_BASE[li] > len) li--;
    put_literal(bw, 257 + li);
    bw.put(uint32_t(len - LEN_BASE[li]), LEN_EXTRA[li]);
    int di = 29;
    while (DIST_BASE[di] > dist) di--;
    bw.put_huffman(uint32_t(di), 5);
    bw.put(uint32_t(dist - DIST_BASE[di]), DIST_EXTRA[di]);
}

std::vector<uint8_t> deflate_fixed(const std::vector<uint8_t>& data) {
    const int WINDOW = 32768, HASH = 1 << 15, MAX_CHAIN = 128;
    std::vector<int> head(HASH, -1), prev(data.size(), -1);
    auto hash_at = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (HASH - 1);
    };
    // Pushes position i onto the front of its hash chain, so chains run from newest to oldest.
    auto insert = [&](size_t i) {
        if (i + 2 >= data.size()) return;
        int h = hash_at(i);
        prev[i] = head[h];
        head[h] = int(i);
    };
    BitWriter bw;
    bw.put(1, 1);  // final block
    bw.put(1, 2);  // fixed Huffman
    size_t i = 0;
    while (i < data.size()) {
        int best_len = 0, best_dist = 0;
        if (i + 2 < data.size()) {
            int cand = head[hash_at(i)];
            for (int chain = 0; cand >= 0 && chain < MAX_CHAIN; chain++, cand = prev[cand]) {
                int dist = int(i) - cand;
                // Distances only grow along a chain, so every later candidate is too far as well.
                if (dist > WINDOW) break;
                int len = 0;
                while (len < 258 && i + len < data.size() && data[cand + len] == data[i + len]) len++;
                // Hash collisions are harmless because len counts bytes really compared. On a tie
                // the nearer candidate stays. A match may overlap its own output: ten equal bytes
                // become one literal plus length 9 at distance 1.
                if (len > best_len) {
                    best_len = len;
                    best_dist = dist;
                    if (len == 258) break;
                }
            }
        }
        if (best_len >= 3) {
            put_match(bw, best_len, best_dist);
            // Positions inside the match are indexed too, so later matches can start there.
            for (int k = 0; k < best_len; k++) insert(i + k);
            i += best_len;
        } else {
            put_literal(bw, data[i]);
            insert(i);
            i++;
        }
    }
    put_literal(bw, 256);
    bw.flush();
    return bw.out;
}

// The inversions at both ends let a previous result be passed as crc to continue a running
// checksum.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_be32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

void put_chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    // The length counts the body alone, while the CRC also covers the four type bytes.
    put_be32(png, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put_be32(png, crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<uint8_t> encode_png_rgb(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // filter: none; flat colours compress well as they are
        raw.insert(raw.end(), rgb + size_t(y) * width * 3, rgb + size_t(y + 1) * width * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    std::vector<uint8_t> def = deflate_fixed(raw);
    z.insert(z.end(), def.begin(), def.end());
    // Adler-32 runs over raw, filter bytes included. A single black pixel gives four zero bytes,
    // so a = 1, b = 4 and the stored value is 0x00040001.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, uint32_t(width));
    put_be32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit, truecolour RGB, no interlace
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", {});
    return png;
}
