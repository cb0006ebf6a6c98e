/*
 * Feeds js records from a FIFO or file into the joystick state, one bounded sample a call. While a
 * FIFO is known to have no writer, read also checks the path at intervals, and next_look gives the
 * time of the next check; the first bytes to arrive end that state.
 */
#include "joydemo/linux/stick_file_source.h"

#include <utility>

#include <sys/stat.h>

namespace joydemo {

StickFileSource::StickFileSource(std::string path, OpenRule rule, OpenedDevice opened, Clock& clock,
                                 bool waiting_for_writer)
    : path_(std::move(path)),
      rule_(rule),
      fd_(std::move(opened.fd)),
      is_fifo_(opened.type == S_IFIFO),
      device_(opened.device),
      inode_(opened.inode),
      clock_(clock),
      without_writer_(waiting_for_writer && is_fifo_) {
    if (without_writer_) {
        next_path_check_ = clock_.now() + look_again_interval;
    }
}

std::chrono::nanoseconds StickFileSource::next_look() const {
    return without_writer_ ? next_path_check_ : std::chrono::nanoseconds::max();
}

SourceRead StickFileSource::read(JoystickState& state) {
    if (without_writer_) {
        const auto now = clock_.now();
        if (now >= next_path_check_) {
            // Counted from now and not from the missed time, so a late call does not bring a burst
            // of checks.
            next_path_check_ = now + look_again_interval;
            // The device and inode kept from the opening tell a new FIFO under the same name from
            // the one held here.
            if (!path_names_file(path_, rule_, device_, inode_)) {
                SourceRead replaced;
                replaced.loss = SourceRead::Loss::reopen_now;
                return replaced;
            }
        }
    }
    const SampleBytes bytes = read_one_sample(fd_.get(), JsEventDecoder::record_size, is_fifo_,
                                              [&](std::string_view records) {
                                                  // The feed runs only when a read gave bytes, so even
                                                  // part of a record proves that a writer is there.
                                                  without_writer_ = false;
                                                  return decoder_.feed(records, state);
                                              });
    // No writer at the moment is a stick pulled out, which the next writer plugs in again.
    return sample_read(bytes,
                       is_fifo_ ? SourceRead::Loss::reopen_now : SourceRead::Loss::reopen_later,
                       SourceRead::Loss::reopen_later);
}

}  // namespace joydemo
