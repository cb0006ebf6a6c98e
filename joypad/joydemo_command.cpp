#include "joypad/joydemo_command.h"

namespace joypad {

std::string joydemo_command(std::string_view invoked_as, suite::NameCharset charset,
                            const std::function<bool(const std::string&)>& executable) {
    const std::size_t slash = invoked_as.rfind('/');
    if (slash != std::string_view::npos) {
        const std::string beside = std::string(invoked_as.substr(0, slash + 1)) + "joydemo";
        if (executable(beside)) {
            return suite::shown_name(beside, charset);
        }
    }
    return "joydemo";
}

}  // namespace joypad
