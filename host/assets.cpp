// Embeds the built web files byte for byte with the assembler's .incbin, so
// a page edit only re-assembles this one file. TRAMO_ASSET_DIR is set by
// the build; each length is the distance between the start and end labels.
#include "assets.h"

#ifdef _WIN32
#define TRAMO_RODATA ".section .rdata,\"dr\"\n"
#else
#define TRAMO_RODATA ".section .rodata\n"
#endif

#define TRAMO_EMBED(sym, file)                                   \
    asm(TRAMO_RODATA ".balign 16\n"                              \
        ".globl tramo_" #sym "_start\n"                          \
        "tramo_" #sym "_start:\n"                                \
        ".incbin \"" TRAMO_ASSET_DIR "/" file "\"\n"             \
        ".globl tramo_" #sym "_end\n"                            \
        "tramo_" #sym "_end:\n"                                  \
        ".byte 0\n"                                              \
        ".text\n");                                              \
    extern "C" const unsigned char tramo_##sym##_start[];        \
    extern "C" const unsigned char tramo_##sym##_end[];

TRAMO_EMBED(page, "jogar.html")
TRAMO_EMBED(manifest, "manifest.webmanifest")
TRAMO_EMBED(sw, "sw.js")
TRAMO_EMBED(icon192, "icone-192.png")
TRAMO_EMBED(icon512, "icone-512.png")
TRAMO_EMBED(peerjs, "peerjs.min.js")

#define TRAMO_ASSET(fn, sym, type)                                                       \
    const Asset& fn() {                                                                  \
        static const Asset a = {type, tramo_##sym##_start,                               \
                                std::size_t(tramo_##sym##_end - tramo_##sym##_start)};   \
        return a;                                                                        \
    }

TRAMO_ASSET(asset_page, page, "text/html; charset=utf-8")
TRAMO_ASSET(asset_manifest, manifest, "application/manifest+json")
TRAMO_ASSET(asset_service_worker, sw, "text/javascript")
TRAMO_ASSET(asset_icon192, icon192, "image/png")
TRAMO_ASSET(asset_icon512, icon512, "image/png")
TRAMO_ASSET(asset_peerjs, peerjs, "text/javascript; charset=utf-8")
