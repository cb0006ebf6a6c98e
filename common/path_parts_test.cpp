#include "common/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathParts, FolderLastPartAndANameBeside) {
    struct Case {
        const char* path;
        const char* folder;
        const char* last;
        const char* joydemo_beside;
    };
    const Case cases[] = {
        {"/dev/input/event3", "/dev/input", "event3", "/dev/input/joydemo"},
        {"/event3", "/", "event3", "/joydemo"},
        {"event3", ".", "event3", "joydemo"},
        {"build/bin/joypad", "build/bin", "joypad", "build/bin/joydemo"},
        {"/dev/input/", "/dev/input", "", "/dev/input/joydemo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(suite::directory_of(c.path), c.folder) << c.path;
        EXPECT_EQ(suite::base_name(c.path), c.last) << c.path;
        EXPECT_EQ(suite::beside(c.path, "joydemo"), c.joydemo_beside) << c.path;
    }
    EXPECT_EQ(suite::descriptor_path(7), "/proc/self/fd/7");
}

}  // namespace
