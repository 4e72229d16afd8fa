/*
 * Converts a packed colour to the 8 bytes of application/x-color and back; the low 24 bits survive
 * the round trip.
 */
#include "forms/dnd.h"

#include <cstdint>
#include <cstring>

namespace forms::dnd {

std::string colourBytes(Colour plain) {
    // Red is the lowest byte: 0x000080 gives 32896, 0, 0, 65535.
    const uint16_t v[4] = {
        static_cast<uint16_t>((plain & 0xFF) * 257),
        static_cast<uint16_t>(((plain >> 8) & 0xFF) * 257),
        static_cast<uint16_t>(((plain >> 16) & 0xFF) * 257),
        0xFFFF,
    };
    std::string out(sizeof v, '\0');
    std::memcpy(out.data(), v, sizeof v);
    return out;
}

std::optional<Colour> colourOfBytes(std::string_view bytes) {
    uint16_t v[4];
    if (bytes.size() != sizeof v) return std::nullopt;
    std::memcpy(v, bytes.data(), sizeof v);
    // Nearest 8-bit value: v / 257 rounded (257 * 255 = 65535, so c * 257 comes back as c).
    auto channel = [](uint16_t x) { return static_cast<Colour>((static_cast<uint32_t>(x) + 128) / 257); };
    // The largest input gives (65535 + 128) / 257 = 255, so no channel spills into the next.
    return channel(v[0]) | channel(v[1]) << 8 | channel(v[2]) << 16;
}

}  // namespace forms::dnd
