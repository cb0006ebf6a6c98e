/*
 * Turns each device call into calls of the script's object, converting units, character codes and
 * memory layouts on the way. The program counts nanoseconds from the clock's construction, the
 * page milliseconds. Control returns to the page only inside page_wait, which the clock's waits
 * and end_on_page share; the other imports are plain synchronous calls. Text leaves as UTF-8, the
 * screen as four-byte cell records, and those only between enter_screen_mode and restore.
 */
#include "joydemo/web/page_devices.h"

#include <emscripten.h>

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "common/cp437.h"
#include "joydemo/facilities/text_screen.h"
#include "joydemo/web/axis_reading.h"

// The page's side of each call: Module.page is the run's object of page/page.js.
// clang-format off
EM_JS(double, page_now_ms, (), { return performance.now(); });
// The one import that suspends the program: its stack is parked until the promise settles, which
// needs a build with Asyncify or JSPI. Events are handled meanwhile, so what the page holds may
// differ afterwards.
EM_ASYNC_JS(void, page_wait, (double milliseconds), { await Module.page.wait(milliseconds); });
EM_JS(int, page_second_break, (), { return Module.page.secondBreak ? 1 : 0; });
// HEAPF64 counts in doubles, so the byte address is divided by 8: address 1024 gives elements 128
// to 131. The view lies over the program's own memory, so what the script writes lands in the
// caller's array.
EM_JS(int, page_sample_stick, (double* values), {
    return Module.page.sampleStick(HEAPF64.subarray(values >> 3, (values >> 3) + 4));
});
EM_JS(double, page_stick_still_for_ms, (), { return Module.page.stickStillFor(); });
EM_JS(int, page_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, page_take_break, (), { return Module.page.takeBreak() ? 1 : 0; });
EM_JS(void, page_discard_keys, (), { Module.page.discardKeys(); });
EM_JS(void, page_sound, (int frequency_hz, int milliseconds), {
    Module.page.sound(frequency_hz, milliseconds);
});
EM_JS(void, page_stream_text, (const char* utf8, int length), {
    Module.page.streamText(UTF8ToString(utf8, length));
});
EM_JS(void, page_enter_screen, (), { Module.page.enterScreen(); });
// The cells are lent as a view, not copied: the next present refills the same vector, so they hold
// good only during the call.
EM_JS(void, page_draw_cells, (const std::uint8_t* cells, int count, int border), {
    Module.page.drawCells(HEAPU8.subarray(cells, cells + 4 * count), border);
});
EM_JS(void, page_restore, (), { Module.page.restore(); });
EM_JS(int, page_sample_us, (), { return Module.page.sampleMicroseconds(); });
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });
// clang-format on

namespace joydemo::web {
namespace {

// How much longer than this a deadline lies, it is no deadline: the wait lasts until the
// page has news. setTimeout takes no more than 2^31 - 1 ms and fires at once beyond.
constexpr double longest_timed_wait_ms = 24.0 * 60 * 60 * 1000;
// The longest run of passes without a wait before the program gives the page its turn.
constexpr double longest_without_yield_ms = 50;

constexpr int no_stick = 0;

// The result must fit 64 bits, about 9.2e12 ms, since casting a larger or infinite double is
// undefined. The fraction of a nanosecond is dropped.
std::chrono::nanoseconds from_ms(double milliseconds) {
    return std::chrono::nanoseconds{static_cast<std::int64_t>(milliseconds * 1e6)};
}

void send_utf8(std::string_view cp437_text) {
    std::string utf8;
    std::array<char, 4> bytes{};
    for (const char byte : cp437_text) {
        // Where char is signed, the byte 0xE1 is -31; the cast makes it 225 again before the glyph
        // is looked up.
        const std::size_t length =
            cp437::encode_utf8(cp437::glyph(static_cast<std::uint8_t>(byte)), bytes.data());
        // Only the bytes just written count: the rest of the buffer may still hold part of an
        // earlier glyph.
        utf8.append(bytes.data(), length);
    }
    page_stream_text(utf8.data(), static_cast<int>(utf8.size()));
}

}  // namespace

PageClock::PageClock(std::function<void()> second_break)
    : second_break_(std::move(second_break)), start_ms_(page_now_ms()), last_yield_ms_(start_ms_) {}

std::chrono::nanoseconds PageClock::now() {
    return from_ms(page_now_ms() - start_ms_);
}

void PageClock::wait_until(std::chrono::nanoseconds deadline, std::chrono::nanoseconds now) {
    // Compared before the difference is taken, which a deadline far in the past would
    // overflow.
    if (deadline <= now) {
        return;
    }
    // An unchanged_until of nanoseconds::max() comes to some 9.2e12 ms, far beyond a day's
    // 86,400,000, and so becomes an endless wait.
    const double remaining_ms = static_cast<double>((deadline - now).count()) / 1e6;
    wait_for(remaining_ms > longest_timed_wait_ms ? std::numeric_limits<double>::infinity()
                                                  : remaining_ms);
}

void PageClock::look_without_waiting() {
    // Counted from the end of the last wait: after 49 ms nothing happens, after 50 a wait of zero
    // lets the page run.
    if (page_now_ms() - last_yield_ms_ >= longest_without_yield_ms) {
        wait_for(0);
    }
}

void PageClock::wait_for(double milliseconds) {
    page_wait(milliseconds);
    // Read after the wait, so that the time spent away does not count towards the next 50 ms.
    last_yield_ms_ = page_now_ms();
    if (page_second_break() != 0) {
        second_break_();
    }
}

JoystickState PageJoystick::sample() {
    // Kind, x, y, then the two buttons as 0 or 1.
    alignas(double) std::array<double, 4> values{};
    const int kind = page_sample_stick(values.data());
    if (kind == no_stick) {
        state_.buttons = {};
        return state_;
    }
    // A push of 0.5 becomes 16384 on joydev's scale and reads 128 + 16384 / 256 = 192.
    state_.axes[0] = axis_reading(values[0]);
    state_.axes[1] = axis_reading(values[1]);
    state_.buttons[0] = values[2] != 0;
    state_.buttons[1] = values[3] != 0;
    return state_;
}

std::chrono::nanoseconds PageJoystick::unchanged_until() {
    const double still_for_ms = page_stick_still_for_ms();
    // A negative time promises nothing: min() lies before any reading of the clock, so a wait
    // until then returns at once.
    if (still_for_ms < 0) {
        return std::chrono::nanoseconds::min();
    }
    // This also keeps an infinite time out of from_ms, whose cast could not take it.
    if (still_for_ms > longest_timed_wait_ms) {
        return std::chrono::nanoseconds::max();
    }
    return clock_.now() + from_ms(still_for_ms);
}

std::optional<std::uint8_t> PageKeyboard::take_key() {
    // Negative means that no key is there. The 0 given below is still a key, so a caller must test
    // the optional and not the byte.
    const int code_point = page_take_key();
    if (code_point < 0) {
        return std::nullopt;
    }
    // A key whose character code page 437 lacks is a key without one, as a PC's would be.
    return cp437::from_unicode(static_cast<char32_t>(code_point)).value_or(0);
}

bool PageKeyboard::take_break_request() {
    return page_take_break() != 0;
}

void PageKeyboard::discard_keys() {
    page_discard_keys();
}

void PageSpeaker::sound(int frequency_hz, std::chrono::milliseconds duration) {
    page_sound(frequency_hz, static_cast<int>(duration.count()));
}

PageDisplay::PageDisplay() {
    // Room for a full repaint, 4 bytes for each of 80 x 25 cells, or 8000; clear() keeps that
    // capacity.
    changed_.reserve(4 * TextScreen::cell_count);
}

void PageDisplay::stream_text(std::string_view cp437_text) {
    if (!cp437_text.empty()) {
        send_utf8(cp437_text);
    }
}

void PageDisplay::stream_line_end() {
    page_stream_text("\n", 1);
}

void PageDisplay::enter_screen_mode() {
    screen_mode_ = true;
    page_enter_screen();
}

void PageDisplay::add_cell(const TextScreen& screen, std::size_t index) {
    // The index counts from 0 along the rows, TextScreen's rows and columns from 1: in 80 columns,
    // index 285 is row 4, column 46, and is sent as the bytes 29 and 1.
    const int row = static_cast<int>(index) / TextScreen::columns + 1;
    const int column = static_cast<int>(index) % TextScreen::columns + 1;
    const Cell& cell = screen.cell(row, column);
    changed_.push_back(static_cast<std::uint8_t>(index & 0xFF));
    changed_.push_back(static_cast<std::uint8_t>(index >> 8));
    changed_.push_back(cell.character);
    changed_.push_back(cell.colour);
}

void PageDisplay::present(const TextScreen& screen) {
    if (!screen_mode_ || !screen.anything_changed()) {
        return;
    }
    changed_.clear();
    if (screen.every_cell_changed()) {
        for (std::size_t index = 0; index < TextScreen::cell_count; ++index) {
            add_cell(screen, index);
        }
    } else {
        const TextScreen::ChangeWords& words = screen.changed_cells();
        // Words outside this range hold no changes, so a small change costs a short scan.
        for (std::size_t word = screen.first_changed_word(); word < screen.changed_words_end();
             ++word) {
            for (std::size_t bit = 0; bit < TextScreen::change_word_bits; ++bit) {
                const std::size_t index = word * TextScreen::change_word_bits + bit;
                // The lowest bit is a word's first cell. The last word may reach beyond the
                // screen, and the bound keeps its spare bits from naming cells that do not exist.
                if ((words[word] >> bit & 1) != 0 && index < TextScreen::cell_count) {
                    add_cell(screen, index);
                }
            }
        }
    }
    // The count is in cells, not bytes; the import multiplies by four again.
    page_draw_cells(changed_.data(), static_cast<int>(changed_.size() / 4), screen.border());
}

void PageDisplay::restore() {
    screen_mode_ = false;
    page_restore();
}

void PageDisplay::write_after_restore(std::string_view cp437_text) {
    send_utf8(cp437_text);
    stream_line_end();
}

std::optional<std::chrono::microseconds> page_sample_duration() {
    const int microseconds = page_sample_us();
    // Zero is passed on as a duration; only a negative number stands for none.
    if (microseconds < 0) {
        return std::nullopt;
    }
    return std::chrono::microseconds{microseconds};
}

void end_on_page(int status) {
    page_ended(status);
    // The run is over, but its instance is the page's to drop: it waits for good rather
    // than unwind through the page's callbacks with an exit's exception.
    for (;;) {
        // The page can end even an endless wait early, for a key say; the loop then waits again,
        // which keeps the promise of [[noreturn]].
        page_wait(std::numeric_limits<double>::infinity());
    }
}

}  // namespace joydemo::web
