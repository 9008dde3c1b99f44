// The six served assets, compiled in as constant bytes (assets.cpp).
#pragma once
#include <cstddef>

struct Asset {
    const char* content_type;
    const unsigned char* data;
    std::size_t size;
};

const Asset& asset_page();
const Asset& asset_manifest();
const Asset& asset_service_worker();
const Asset& asset_icon192();
const Asset& asset_icon512();
// The vendored PeerJS library, for pages that cannot reach the CDN.
const Asset& asset_peerjs();
