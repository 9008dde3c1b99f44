// The built game host, embedded byte for byte with the assembler's .incbin.
// TRAMO_PAYLOAD_FILE is set by the build; the length is the distance
// between the start and end labels.
#include "payload.h"

asm(".section .rdata,\"dr\"\n"
    ".balign 16\n"
    ".globl tramo_payload_start\n"
    "tramo_payload_start:\n"
    ".incbin \"" TRAMO_PAYLOAD_FILE "\"\n"
    ".globl tramo_payload_end\n"
    "tramo_payload_end:\n"
    ".byte 0\n"
    ".text\n");
extern "C" const unsigned char tramo_payload_start[];
extern "C" const unsigned char tramo_payload_end[];

Payload payload_image() {
    return {tramo_payload_start, std::uint32_t(tramo_payload_end - tramo_payload_start)};
}
