#include "common/joypad_fifo_path.h"

#include <gtest/gtest.h>

namespace {

TEST(JoypadFifoPath, TheRuntimeDirectoryElseTmpWithTheUid) {
    const struct {
        const char* xdg_runtime_dir;
        uid_t uid;
        const char* path;
    } cases[] = {
        {"/run/user/1000", 1000, "/run/user/1000/joypad"},
        {"/run/user/1000", 0, "/run/user/1000/joypad"},  // the directory wins over the uid
        {"", 1000, "/tmp/joypad-1000"},                  // set but empty: as unset
        {"run/user/1000", 1000, "/tmp/joypad-1000"},     // relative: as unset
        {nullptr, 1000, "/tmp/joypad-1000"},
        {nullptr, 0, "/tmp/joypad-0"},
        {nullptr, 4294967294U, "/tmp/joypad-4294967294"},  // no sign, no overflow
    };
    for (const auto& expected : cases) {
        EXPECT_EQ(suite::default_joypad_fifo_path(expected.xdg_runtime_dir, expected.uid),
                  expected.path);
    }
}

}  // namespace
