// Any byte stream, cut anywhere, decodes without fault and gives the same keys as when
// fed whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "joypad/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = data[0] % size;

    joypad::KeyDecoder whole_decoder;
    std::vector<joypad::Key> whole;
    whole_decoder.feed(bytes, whole);

    joypad::KeyDecoder split_decoder;
    std::vector<joypad::Key> split;
    split_decoder.feed(bytes.substr(0, cut), split);
    split_decoder.feed(bytes.substr(cut), split);
    if (split != whole) {
        std::abort();
    }
    return 0;
}
