// A FIFO or a regular file of js records: joypad's stick, a recording, a test's.
//
// A FIFO whose writer is gone is a stick pulled out; the path is then opened afresh at
// once, since it may name a new FIFO by now (joypad quit and started again), and a read
// end opened while no writer is there reports no hang-up, so the clock goes on watching
// it and wakes for the next writer's records instead of for the hang-up over and over.
// While it waits for a writer, the path is looked at from time to time: either a writer
// comes back to this FIFO, or the path comes to name another one, which no record on
// this one would tell. A file's end is the end of the stick, as an unplug.
#pragma once

#include <chrono>
#include <string>

#include <sys/types.h>

#include "common/unique_fd.h"
#include "joydemo/linux/js_event_decoder.h"
#include "joydemo/linux/stick_source.h"

namespace joydemo {

class StickFileSource final : public StickSource {
  public:
    // `waiting_for_writer`: opened again after a writer left, so that it is known to have
    // none for now.
    StickFileSource(std::string path, OpenRule rule, OpenedDevice opened, Clock& clock,
                    bool waiting_for_writer);

    const std::string& path() const override { return path_; }
    int wake_fd() const override { return fd_.get(); }
    SourceRead read(JoystickState& state) override;
    std::chrono::nanoseconds next_look() const override;

  private:
    std::string path_;
    OpenRule rule_;
    suite::UniqueFd fd_;
    bool is_fifo_;
    dev_t device_;
    ino_t inode_;
    Clock& clock_;
    bool without_writer_;
    std::chrono::nanoseconds next_path_check_{0};
    JsEventDecoder decoder_;
};

}  // namespace joydemo
