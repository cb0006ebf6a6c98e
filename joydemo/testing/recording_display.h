// A display that keeps what went out as a stream before any screen mode, counts the
// presented screens and remembers the last one, and notes the restore at the end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "joydemo/facilities/devices.h"
#include "joydemo/facilities/text_screen.h"

namespace joydemo::testing {

class RecordingDisplay final : public Display {
  public:
    void stream_text(std::string_view cp437_text) override { stream_.append(cp437_text); }
    void stream_line_end() override { stream_.push_back('\n'); }
    void enter_screen_mode() override { ++screen_modes_entered_; }
    void present(const TextScreen& screen) override {
        ++presents_;
        last_presented_ = screen;
        if (observer_) {
            observer_();
        }
    }
    void restore() override { ++restores_; }
    void write_after_restore(std::string_view cp437_text) override {
        after_restore_.append(cp437_text);
    }

    // The stream output in code page 437, each line end as "\n".
    const std::string& stream() const { return stream_; }
    int screen_modes_entered() const { return screen_modes_entered_; }
    int presents() const { return presents_; }
    const std::optional<TextScreen>& last_presented() const { return last_presented_; }
    int restores() const { return restores_; }
    const std::string& after_restore() const { return after_restore_; }
    // Called at each present, so that a test can follow what the program shows as it
    // shows it.
    void on_present(std::function<void()> observer) { observer_ = std::move(observer); }

  private:
    std::string stream_;
    int screen_modes_entered_ = 0;
    int presents_ = 0;
    std::optional<TextScreen> last_presented_;
    int restores_ = 0;
    std::string after_restore_;
    std::function<void()> observer_;
};

}  // namespace joydemo::testing
