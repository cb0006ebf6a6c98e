/*
 * Checks which command joydemo_command gives and which paths it asks about, then how unusual bytes
 * in the path are shown. A lambda answers whether a path is executable, so no joydemo has to exist
 * on disk.
 */
#include "joypad/joydemo_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

TEST(JoydemoCommand, NamesTheJoydemoBesideJoypadOnlyWhereOneRuns) {
    const struct {
        const char* invoked_as;
        const char* executable;
        const char* command;
        std::vector<std::string> looked_at;
    } cases[] = {
        {"build/release/bin/joypad",
         "build/release/bin/joydemo",
         "build/release/bin/joydemo",
         {"build/release/bin/joydemo"}},
        {"/usr/bin/joypad", "", "joydemo", {"/usr/bin/joydemo"}},
        {"./joypad", "./joydemo", "./joydemo", {"./joydemo"}},
        {"/joypad", "/joydemo", "/joydemo", {"/joydemo"}},
        // Found through PATH: joydemo is found the same way.
        {"joypad", "joydemo", "joydemo", {}},
        {"", "", "joydemo", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> looked_at;
        EXPECT_EQ(joydemo_command(c.invoked_as, suite::NameCharset::utf8,
                                  [&](const std::string& path) {
                                      looked_at.push_back(path);
                                      // An empty `executable` equals none of the paths asked
                                      // about, so /usr/bin/joypad falls back to the bare name.
                                      return path == c.executable;
                                  }),
                  c.command)
            << c.invoked_as;
        // The command alone would not tell: for a bare "joypad" it is "joydemo" whether or not a
        // path was tried. The empty list shows that none was.
        EXPECT_EQ(looked_at, c.looked_at) << c.invoked_as;
    }
}

// The path goes to the terminal in the help: none of its bytes may act on it.
TEST(JoydemoCommand, APathFromOutsideIsShownHarmless) {
    // Every path counts as executable, so the shown path comes back and not the fallback.
    const auto any = [](const std::string&) { return true; };
    EXPECT_EQ(joydemo_command("/tmp/\x1b[2J/joypad", suite::NameCharset::utf8, any),
              "/tmp/?[2J/joydemo");
    EXPECT_EQ(joydemo_command("/tmp/\xe9/joypad", suite::NameCharset::latin1, any),
              "/tmp/\xe9/joydemo");
    // In Latin-1 the byte 0xE9 is a letter and stays; in UTF-8 it opens a three-byte sequence that
    // the slash breaks off, so a question mark takes its place.
    EXPECT_EQ(joydemo_command("/tmp/\xe9/joypad", suite::NameCharset::utf8, any), "/tmp/?/joydemo");
}

}  // namespace
}  // namespace joypad
