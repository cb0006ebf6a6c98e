/*
 * Checks the parser by which alternative of its result comes back and, for a run, by every setting
 * in it. Accepted lines, information requests and refused lines each have a test, and all go
 * through one helper that stands in for the program's argument list. The version and usage texts
 * are checked only at their fixed beginnings and ends.
 */
#include "joypad/options.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

// The span needs contiguous storage only during the call: the result holds its own strings, so it
// outlives the list.
ParsedCommandLine parse(std::initializer_list<const char*> arguments) {
    const std::vector<const char*> list(arguments);
    return parse_command_line(list);
}

TEST(Options, PathsAndFilesAsTheUserMeantThem) {
    // "" stands for no file.
    const struct {
        std::initializer_list<const char*> arguments;
        std::string fifo_path;
        std::string record_file;
        std::string replay_file;
        bool loop;
    } cases[] = {
        {{}, "", "", "", false},
        {{"/tmp/pad"}, "/tmp/pad", "", "", false},
        {{"--", "-pad"}, "-pad", "", "", false},
        {{"--", "--help"}, "--help", "", "", false},
        {{"--record", "s.js"}, "", "s.js", "", false},
        {{"--record=-s.js", "/tmp/pad"}, "/tmp/pad", "-s.js", "", false},
        {{"--replay", "s.js", "--loop", "p"}, "p", "", "s.js", true},
        {{"p", "--replay=s.js"}, "p", "", "s.js", false},
    };
    for (const auto& expected : cases) {
        const ParsedCommandLine parsed = parse(expected.arguments);
        const std::string shown = std::to_string(expected.arguments.size()) + " arguments";
        // Stops the test here on a wrong alternative, since std::get below would throw.
        ASSERT_TRUE(std::holds_alternative<RunOptions>(parsed)) << shown;
        const auto& options = std::get<RunOptions>(parsed);
        EXPECT_EQ(options.fifo_path, expected.fifo_path) << shown;
        // Folding an absent file into "" hides nothing, because the parser refuses an empty file
        // name.
        EXPECT_EQ(options.record_file.value_or(""), expected.record_file) << shown;
        EXPECT_EQ(options.replay_file.value_or(""), expected.replay_file) << shown;
        EXPECT_EQ(options.loop, expected.loop) << shown;
    }
}

TEST(Options, HelpAndVersionWinWhereverTheyStand) {
    EXPECT_EQ(std::get<InfoRequest>(parse({"--help"})), InfoRequest::help);
    // The path read before `--version` is dropped with the rest of the settings.
    EXPECT_EQ(std::get<InfoRequest>(parse({"/tmp/pad", "--version"})), InfoRequest::version);
    EXPECT_TRUE(
        version_text().starts_with(std::string("joypad (joydemo suite) ") + SUITE_VERSION + "\n"));
    // joypad speaks English, its licence line too.
    EXPECT_TRUE(version_text().ends_with("\nLicense: MIT.\n")) << version_text();
    EXPECT_TRUE(usage_text().starts_with("Usage: joypad [OPTION]... [FIFO]\n"));
}

// The last two lists fail only after the whole line is read, the others while it is being read. If
// `--record` took `--loop` as its file, that list would parse as a run and fail here.
TEST(Options, NothingThatLooksLikeAnOptionBecomesAFile) {
    for (const auto& arguments : std::initializer_list<std::initializer_list<const char*>>{
             {"-h"},
             {"-"},
             {"--hepl"},
             {"--record"},
             {"--record", "--loop"},
             {"--record="},
             {"--replayed=x"},
             {"a", "b"},
             {""},
             {"--loop"},
             {"--record", "a", "--replay", "b"},
         }) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(parse(arguments)))
            << *arguments.begin() << " " << arguments.size();
    }
}

}  // namespace
}  // namespace joypad
