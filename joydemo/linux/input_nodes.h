// The names of the nodes in an input device folder (/dev/input): event nodes in the
// kernel's number order, for the search and for a pad followed to its next node alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_parts.h"

namespace joydemo {

inline constexpr std::string_view event_node_prefix = "event";

// The number of a name that is `prefix` followed by digits only (no leading zero), else
// nothing: event10 is 10, event01 and eventx are no event node.
std::optional<unsigned> node_number(std::string_view name, std::string_view prefix);

// The event nodes among the names of a directory (event0, event1, ...) as paths in it, in
// number order: event10 after event9.
std::vector<std::string> event_nodes_in_order(const std::string& directory,
                                              std::vector<std::string> names);
// The names in `directory`, none when it cannot be read.
std::vector<std::string> directory_names(const std::string& directory);

using suite::base_name;
using suite::directory_of;

}  // namespace joydemo
