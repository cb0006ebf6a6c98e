// The writes that give way to a request to end, on a pipe nobody reads: to a writer it looks
// as a terminal whose output is stopped does, taking no byte for as long as it pleases.
#include "common/terminal/ending_write.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/child.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read_end() const { return ends[0]; }
    int write_end() const { return ends[1]; }
    // Everything there is to read now.
    std::string drain() const {
        std::string all;
        std::array<char, 4096> bytes{};
        for (ssize_t count = 0; (count = read(ends[0], bytes.data(), bytes.size())) > 0;) {
            all.append(bytes.data(), static_cast<std::size_t>(count));
        }
        return all;
    }
    std::array<int, 2> ends{-1, -1};
};

// Filled to the last byte: a pipe takes a small write into a buffer it has begun, so the
// whole pages go first and single bytes after them.
void fill(const Pipe& pipe) {
    const std::string page(4096, 'f');
    while (write(pipe.write_end(), page.data(), page.size()) > 0) {
    }
    while (write(pipe.write_end(), "f", 1) > 0) {
    }
}

struct TakenKeyCase {
    const char* name;
    char key;
    AfterInput after;
    // Whether the reader comes back after the key and takes what waits, as someone
    // starting a stopped output again does.
    bool reader_comes_back;
    bool written;
};

class WriteAllUntilEnded : public ::testing::TestWithParam<TakenKeyCase> {};

// The key arrives while the write waits for the output. The write runs in a child that is
// killed past a generous limit, so that a wait that would last for good fails the test.
TEST_P(WriteAllUntilEnded, TakesTheKeysWhileItWaitsAndEndsWhenOneAsksForIt) {
    const TakenKeyCase& c = GetParam();
    Pipe output;
    Pipe input;
    fill(output);
    const std::string filled = output.drain();
    fill(output);
    ASSERT_EQ(write(input.write_end(), &c.key, 1), 1);
    const std::string line = "\rstick centred";
    const auto child = test_support::run_in_child(
        [&] {
            volatile std::sig_atomic_t noted = 0;
            EndRequest end{.noted = &noted, .signals = {}};
            sigemptyset(&end.signals);
            int takes = 0;
            const bool written =
                write_all_until_ended(output.write_end(), line, end, input.read_end(), [&] {
                    char key = 0;
                    if (read(input.read_end(), &key, 1) == 1 && key == c.key) {
                        ++takes;
                    }
                    if (c.reader_comes_back) {
                        output.drain();
                    }
                    return c.after;
                });
            // The one key taken, and what came of the write.
            return takes == 1 ? (written ? 1 : 0) : 10 + takes;
        },
        10s);
    ASSERT_EQ(child.failure, "") << "the write went on waiting";
    EXPECT_EQ(child.exit_code, c.written ? 1 : 0);
    // Given up, nothing of the line went after what filled the pipe; written, it came whole
    // after the filling the reader took.
    EXPECT_EQ(output.drain(), c.written ? line : filled);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WriteAllUntilEnded,
    ::testing::Values(
        TakenKeyCase{"QuitKey", 'q', AfterInput::end_now, false, false},
        // Asked to end, the write still sends what is left where the
        // output takes it within the ending budget, as after a signal.
        TakenKeyCase{"QuitKeyAsTheOutputStartsAgain", 'q', AfterInput::end_now, true, true},
        TakenKeyCase{"OtherKeyAsTheOutputStartsAgain", 'd', AfterInput::keep_watching, true, true}),
    [](const ::testing::TestParamInfo<TakenKeyCase>& key_case) { return key_case.param.name; });

}  // namespace
}  // namespace terminal
