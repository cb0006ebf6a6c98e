#include "joypad/joydemo_command.h"

#include "common/path_parts.h"

namespace joypad {

std::string joydemo_command(std::string_view invoked_as, suite::NameCharset charset,
                            const std::function<bool(const std::string&)>& executable) {
    // Started by a bare name, joypad came from PATH: there is no folder to look beside.
    if (invoked_as.find('/') != std::string_view::npos) {
        const std::string beside = suite::beside(invoked_as, "joydemo");
        if (executable(beside)) {
            return suite::shown_name(beside, charset);
        }
    }
    return "joydemo";
}

}  // namespace joypad
