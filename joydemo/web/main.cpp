// joydemo in a web page: the program over the page's devices (page_devices.h). It starts
// as the page loads; every wait yields to the page, which keeps running meanwhile.
#include <emscripten.h>

#include "joydemo/facilities/facilities.h"
#include "joydemo/program/program.h"
#include "joydemo/web/page_devices.h"
#include "joydemo/web/pc_font.h"

namespace {

// The status of a program that a Ctrl+C ended, as a shell gives it.
constexpr int ended_by_break_status = 130;

}  // namespace

// clang-format off
EM_JS(void, page_set_font, (const std::uint8_t* glyphs, int size), {
    Module.page.setFont(HEAPU8.slice(glyphs, glyphs + size));
});
// clang-format on

// The web build catches no exception (emscripten's default): one thrown aborts the run,
// and the page reports the abort.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main() {
    const joydemo::web::FontTable& font = joydemo::web::pc_font_8x16();
    page_set_font(font.front().data(), static_cast<int>(sizeof font));
    joydemo::web::PageDisplay display;
    joydemo::web::PageClock clock([&display] {
        display.restore();
        joydemo::web::end_on_page(ended_by_break_status);
    });
    joydemo::web::PageJoystick joystick(clock);
    joydemo::web::PageKeyboard keyboard;
    joydemo::web::PageSpeaker speaker;

    joydemo::Settings settings;
    if (const auto duration = joydemo::web::page_sample_duration()) {
        settings.sample_duration = *duration;
    }
    joydemo::Facilities facilities(
        joydemo::Devices{joystick, clock, keyboard, speaker, display,
                         [](int status) { joydemo::web::end_on_page(status); }},
        settings);
    joydemo::ProgramState state;
    joydemo::run_program(facilities, state);
}
