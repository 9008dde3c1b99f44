// One connection: read the start of one request, answer with an embedded
// asset or the fixed not-found response, close.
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

// Routes the NUL-terminated first chunk of a request. Pure: no I/O.
void route_request(const char* request, Reply* reply);

// Answers one request on s and closes s, whatever happens.
void handle_connection(net_socket s);
