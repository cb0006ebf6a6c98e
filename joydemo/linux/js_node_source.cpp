#include "joydemo/linux/js_node_source.h"

namespace joydemo {

SourceRead JsNodeSource::read(JoystickState& state) {
    const ReadEnd end =
        read_one_sample(fd_.get(), JsEventDecoder::record_size, true,
                        [&](std::string_view bytes) { decoder_.feed(bytes, state); });
    return sample_read(end, SourceRead::Loss::reopen_later, SourceRead::Loss::reopen_later);
}

}  // namespace joydemo
