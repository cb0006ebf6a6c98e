/*
 * Turns the names found in a folder into paths ordered by node number. directory_names lists the
 * folder, and event_nodes_in_order keeps the names node_number accepts and sorts them. They share
 * no state, so the names may come from any folder.
 */
#include "joydemo/linux/input_nodes.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <system_error>
#include <utility>

#include <dirent.h>

namespace joydemo {

std::optional<unsigned> node_number(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character that is no digit, so an end short of the text turns
    // down event1x; a number too large for unsigned comes back as an error.
    if (error != std::errc{} || end != digits.data() + digits.size() ||
        (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    return number;
}

std::vector<std::string> event_nodes_in_order(const std::string& directory,
                                              std::vector<std::string> names) {
    std::vector<std::pair<unsigned, std::string>> numbered;
    for (std::string& name : names) {
        if (const auto number = node_number(name, event_node_prefix)) {
            numbered.emplace_back(*number, std::move(name));
        }
    }
    // Pairs compare the number first; sorted as text, event10 would come before event9.
    std::ranges::sort(numbered);
    std::vector<std::string> paths;
    paths.reserve(numbered.size());
    for (const auto& [number, name] : numbered) {
        std::string path = directory;
        path += '/';
        path += name;
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> directory_names(const std::string& directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing) {
        return names;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        // Copied at once, as the next readdir may overwrite the entry.
        names.emplace_back(entry->d_name);
    }
    return names;
}

}  // namespace joydemo
