// The parts of a path as the suite's programs take them apart: its folder, its last
// part, a name beside it, and the name /proc gives an open descriptor. Header only, on
// the C library alone.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// The folder of `path`: "." for a bare name, "/" for a name right under the root.
constexpr std::string_view directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The last part of `path`, after its last slash.
constexpr std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `name` in the folder of `path`, as a path of the same kind: relative to the working
// folder where `path` is a bare name (a program started through PATH has no folder to
// look beside, so its callers check that `path` has one).
inline std::string beside(std::string_view path, std::string_view name) {
    const std::size_t slash = path.rfind('/');
    std::string result(slash == std::string_view::npos ? std::string_view{}
                                                       : path.substr(0, slash + 1));
    result += name;
    return result;
}

// The name under which /proc shows the file open at `fd`: opened again, it is that very
// file, whatever became of its path since.
inline std::string descriptor_path(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace suite
