// Any bytes at all, split anywhere and with any timing, decode without fault into keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "joydemo/terminal/pc_key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the encoding and how the rest is cut into reads.
    const auto encoding =
        (data[0] & 1) != 0 ? joydemo::TextEncoding::latin1 : joydemo::TextEncoding::utf8;
    const std::size_t chunk = 1 + (data[0] >> 1) % 16;
    joydemo::PcKeyDecoder decoder(encoding);
    joydemo::DecodedKeys decoded;
    std::chrono::nanoseconds now{0};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        decoder.feed(bytes.substr(start, chunk), now, decoded);
        now += std::chrono::milliseconds(37);
        decoder.expire(now, decoded);
    }
    decoder.finish(decoded);
    // At the end of the input nothing may be left half decoded.
    if (!decoder.idle()) {
        __builtin_trap();
    }
    return 0;
}
