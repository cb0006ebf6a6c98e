/*
 * Decodes one sample's records into the caller's state; the decoder outlives the call, so a later
 * read can complete a split record.
 */
#include "joydemo/linux/js_node_source.h"

namespace joydemo {

SourceRead JsNodeSource::read(JoystickState& state) {
    const SampleBytes bytes =
        read_one_sample(fd_.get(), JsEventDecoder::record_size, true,
                        [&](std::string_view records) { return decoder_.feed(records, state); });
    // On either loss LinuxJoystick destroys this source, partial record included, and waits
    // `reopen_interval` before opening the path again.
    return sample_read(bytes, SourceRead::Loss::reopen_later, SourceRead::Loss::reopen_later);
}

}  // namespace joydemo
