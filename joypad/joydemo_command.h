// How the user starts joydemo, as joypad's help and replay line show it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/shown_name.h"

namespace joypad {

// By the path joypad was started by (`invoked_as`), where joydemo sits beside it (a build
// tree, which is on nobody's PATH), shown in `charset`; else by its name. `executable`
// tells whether a path names a program this user may run.
std::string joydemo_command(std::string_view invoked_as, suite::NameCharset charset,
                            const std::function<bool(const std::string&)>& executable);

}  // namespace joypad
