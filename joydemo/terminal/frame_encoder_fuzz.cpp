// Any sequence of what the program does to the screen, at any terminal size and with the
// size changing between frames, makes FrameEncoder send exactly what the whole-frame
// reference sends: looking only at the marked cells, with its cursor and colour
// shortcuts, must never change a byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "joydemo/facilities/text_screen.h"
#include "joydemo/terminal/frame_encoder.h"
#include "joydemo/terminal/frame_encoder_reference.h"

namespace {

struct Size {
    int width;
    int height;
};

// The usual sizes, one too small each way, a tiny one and one past the frame's cap.
constexpr std::array<Size, 8> sizes{
    {{80, 25}, {90, 30}, {60, 20}, {80, 24}, {79, 25}, {1, 1}, {520, 210}, {81, 26}}};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return offset_ == size_; }
    std::uint8_t next() { return offset_ < size_ ? data_[offset_++] : 0; }
    std::string_view text(std::size_t most) {
        const std::size_t length = std::min<std::size_t>(most, size_ - offset_);
        const std::string_view taken(reinterpret_cast<const char*>(data_ + offset_), length);
        offset_ += length;
        return taken;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace joydemo;
    Input input(data, size);
    const auto encoding = (input.next() & 1) != 0 ? TextEncoding::latin1 : TextEncoding::utf8;
    TextScreen screen;
    screen.reset();
    FrameEncoder encoder(encoding);
    reference::WholeFrameEncoder whole_frames(encoding);
    Size terminal = sizes[0];
    const auto compare = [&] {
        std::string sent;
        encoder.update(screen, terminal.width, terminal.height, sent);
        screen.caught_up();
        if (sent != whole_frames.update(
                        reference::compose_frame(screen, terminal.width, terminal.height))) {
            __builtin_trap();
        }
    };
    compare();
    while (!input.empty()) {
        const std::uint8_t step = input.next();
        switch (step % 8) {
            case 0:
                screen.locate(1 + input.next() % TextScreen::rows,
                              1 + input.next() % TextScreen::columns);
                break;
            case 1:
                screen.set_colour(input.next());
                break;
            case 2:
                screen.print_text(input.text(1 + step / 8 % 16));
                break;
            case 3:
                screen.print_line_end();
                break;
            case 4:
                screen.clear();
                break;
            case 5:
                screen.set_border(input.next() % 16);
                break;
            case 6:
                terminal = sizes[input.next() % sizes.size()];
                break;
            default:
                compare();
                break;
        }
    }
    compare();
    return 0;
}
