// One connection: read the start of one request, answer with an embedded
// asset or the fixed not-found response, close gracefully.
#pragma once
#include <cstddef>

#include "platform.h"

struct Reply {
    char header[256];
    std::size_t header_len;
    const unsigned char* body;  // null for the not-found response
    std::size_t body_len;
};

extern const char NOT_FOUND_RESPONSE[];  // the 64-byte answer to unknown paths

// After the answer, what the client still sends is read and dropped, up to
// these bounds, before the socket is closed.
const std::size_t DRAIN_MAX_BYTES = 64 * 1024;
const int DRAIN_MAX_MS = 2000;

// Formats the 200 header into out[cap]; 0 when it does not fit whole.
std::size_t format_success_header(char* out, std::size_t cap, const char* content_type,
                                  std::size_t length);

// Routes the NUL-terminated first chunk of a request. Pure: no I/O. A
// header that cannot be formatted leaves the reply empty (nothing is sent).
void route_request(const char* request, Reply* reply);

// Answers one request on s and closes s, whatever happens.
void handle_connection(net_socket s);
