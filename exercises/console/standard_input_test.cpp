// Standard input as other processes share it: a file read in 512-byte blocks, so that
// the next program goes on behind the last block taken, whether or not the file was
// read further ahead; and a non-blocking pipe whose writer is slow, where "nothing yet"
// is waited out, so the exercises read exactly what they read from an ordinary pipe and
// the end is still the writer closing its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

struct Case {
    const char* program;
    // A shell command whose output comes late, in pieces.
    std::string slow_writer;
    // The same bytes all at once.
    std::string bytes;
};

TEST(StandardInput, ALateAnswerIsWaitedForAndTheEndStaysTheEnd) {
    const Case cases[] = {
        {"namedemo", "sleep 0.5; printf '12 Hans\\n13 Meier\\n'", "12 Hans\n13 Meier\n"},
        {"namedemo", "sleep 0.3; printf 'Hans\\n'; sleep 0.3; printf 'Meier\\n'", "Hans\nMeier\n"},
        {"arithdemo", "sleep 0.3; printf '3'; sleep 0.3; printf '.5\\n4\\n'", "3.5\n4\n"},
        // Nothing ever comes: the program meets the end as it does on an empty pipe.
        {"namedemo", "sleep 0.3", ""},
    };
    const std::string wrapper = test_support::program_path("nonblocking_stdin");
    for (const auto& c : cases) {
        const std::string program = test_support::program_path(c.program);
        const auto expected = test_support::run({.program = program, .input = c.bytes});
        std::string pipeline = "(" + c.slow_writer + ") | '";
        pipeline += wrapper + "' '";
        pipeline += program + "'";
        const auto result = test_support::run({.program = "/bin/sh", .args = {"-c", pipeline}});
        EXPECT_EQ(result.out, expected.out) << pipeline;
        EXPECT_EQ(result.err, expected.err) << pipeline;
        EXPECT_EQ(result.exit_code, expected.exit_code) << pipeline;
    }
}

TEST(StandardInput, AFileIsTakenIn512ByteBlocksAndTheNextProgramGoesOnBehindThem) {
    const std::string tail = std::string(1000, 'x') + "END";
    const struct {
        std::string bytes;
        std::size_t blocks_taken;
    } cases[] = {
        {"3 4\n" + tail, 1},
        {"3\r\n4\r\n" + tail, 1},
        {std::string(508, ' ') + "3.25 4\n" + tail, 2},  // the first number spans two blocks
        {"3 " + std::string(600, '\r') + "4\n" + tail, 2},
        {"3 4\x1A" + tail, 1},
    };
    for (const auto& c : cases) {
        const auto result =
            test_support::run({.program = "/bin/sh",
                               .args = {"-c", "\"$ARITHDEMO\" >/dev/null; cat"},
                               .input = c.bytes,
                               .kind = test_support::StdinKind::file,
                               .env = {"ARITHDEMO=" + test_support::program_path("arithdemo")}});
        EXPECT_EQ(result.out, c.bytes.substr(512 * c.blocks_taken)) << c.bytes.substr(0, 12);
        EXPECT_EQ(result.exit_code, 0);
    }
}

// Bytes that no reader takes for an answer and whose every 512-byte block differs from
// its neighbours, so that an offset one block off shows.
std::string filler(std::size_t length) {
    std::string bytes(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
}

// `answers` and the byte that ends them, which sits at `end_at`, behind blanks; then
// filler up to `size`.
std::string answers_ending_at(std::string_view answers, std::size_t end_at, std::size_t size,
                              char end = '\n') {
    std::string bytes(end_at - answers.size(), ' ');
    bytes += answers;
    bytes += end;
    return bytes + filler(size - bytes.size());
}

struct Reader {
    const char* program;
    const char* answers;  // what it reads, all of it
};

const Reader readers[] = {
    {"arithdemo", "3 4"},
    {"cmpdemo", "3 4"},
    {"factdemo", "5"},
    {"namedemo", "Hans Meier"},
};

// A regular file is read ahead in large blocks, but every way a program ends must leave
// the offset where 512-byte reads would have: the shell's next command reads on from
// there. The program's own output and status must be what it gives on a pipe, which is
// read 512 bytes at a time.
TEST(StandardInput, AFileReadAheadLeavesTheOffsetWhere512ByteReadsWould) {
    struct File {
        const char* what;
        std::string bytes;
        // Blocks of 512 bytes a program takes (the last one may be short).
        std::size_t blocks_taken;
        const char* stdout_path = "";
    };
    constexpr std::size_t read_ahead = std::size_t{64} * 1024;
    for (const Reader& reader : readers) {
        const std::string a = reader.answers;
        const std::size_t early = a.size();
        const File files[] = {
            {"empty", "", 0},
            {"511 bytes", answers_ending_at(a, early, 511), 1},
            {"512 bytes", answers_ending_at(a, early, 512), 1},
            {"513 bytes", answers_ending_at(a, early, 513), 1},
            {"a block less one", answers_ending_at(a, early, read_ahead - 1), 1},
            {"a block", answers_ending_at(a, early, read_ahead), 1},
            {"a block and one", answers_ending_at(a, early, read_ahead + 1), 1},
            // The byte that ends the answers is the last one a program takes.
            {"ends at 510", answers_ending_at(a, 510, 200'000), 1},
            {"ends at 511", answers_ending_at(a, 511, 200'000), 1},
            {"ends at 512", answers_ending_at(a, 512, 200'000), 2},
            {"ends at 513", answers_ending_at(a, 513, 200'000), 2},
            {"ends a block on", answers_ending_at(a, read_ahead - 1, 200'000), 128},
            {"ends at a block", answers_ending_at(a, read_ahead, 200'000), 129},
            {"ends a block and one on", answers_ending_at(a, read_ahead + 1, 200'000), 129},
            // The last answer runs into the end of the file.
            {"mid-number at 513", std::string(513 - a.size(), ' ') + a, 2},
            {"mid-number at a block and one", std::string(read_ahead + 1 - a.size(), ' ') + a, 129},
            // Errors: the output cannot be written (status 1); no number, and a division
            // by zero, which end arithdemo with status 3; a division by zero whose report
            // finds the output unwritable.
            {"a full output", answers_ending_at(a, 600, 70'000), 2, "/dev/full"},
            {"no number", answers_ending_at("x y", 600, 70'000), 2},
            {"a zero", answers_ending_at("3 0", 70'000, 140'000), 137},
            {"a zero into a full output", answers_ending_at("3 0", 600, 70'000), 2, "/dev/full"},
            {"0x1A", answers_ending_at("3", 1000, 70'000, '\x1A'), 2},
            {"CRs", "3\r\n" + std::string(70'000, '\r') + "4\r\n" + filler(1000),
             a == "5" ? std::size_t{1} : std::size_t{137}},
        };
        const std::string program = test_support::program_path(reader.program);
        for (const File& file : files) {
            const auto alone = test_support::run(
                {.program = program, .input = file.bytes, .stdout_path = file.stdout_path});
            const std::string rest =
                file.bytes.substr(std::min(file.bytes.size(), 512 * file.blocks_taken));
            const auto then_cat = test_support::run(
                {.program = "/bin/sh",
                 .args = {"-c", "\"$P\" >\"${OUT:-/dev/stdout}\"; printf '<%d>' $?; cat"},
                 .input = file.bytes,
                 .kind = test_support::StdinKind::file,
                 .env = {"P=" + program, std::string("OUT=") + file.stdout_path}});
            const std::string where = std::string(reader.program) + ", " + file.what;
            const std::string expected =
                alone.out + "<" + std::to_string(alone.exit_code) + ">" + rest;
            // Compared whole, but told by length: the texts run to 200 kB.
            EXPECT_TRUE(then_cat.out == expected)
                << where << ": " << then_cat.out.size() << " bytes, expected " << expected.size()
                << "; begins " << then_cat.out.substr(0, 80);
            EXPECT_EQ(then_cat.err, alone.err) << where;
        }
    }
}

// A file that is standard output as well takes the program's writes where its reads
// have left the offset, as the PC's would: there it is read 512 bytes at a time.
TEST(StandardInput, AFileThatIsAlsoTheOutputIsWrittenBehindThe512ByteBlocksTaken) {
    const test_support::TemporaryDirectory directory;
    const std::string path = directory.in("answers");
    const std::string bytes = answers_ending_at("3 4", 600, 70'000);
    {
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }
    const auto alone =
        test_support::run({.program = test_support::program_path("arithdemo"), .input = "3 4\n"});
    const auto result =
        test_support::run({.program = "/bin/sh",
                           .args = {"-c", "{ \"$P\" >&0; cat; } 0<>\"$F\""},
                           .env = {"P=" + test_support::program_path("arithdemo"), "F=" + path}});
    const std::size_t written_at = 2 * 512;
    const std::size_t behind = written_at + alone.out.size();
    EXPECT_EQ(result.out, bytes.substr(behind));
    std::ifstream file(path, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(after, bytes.substr(0, written_at) + alone.out + bytes.substr(behind));
    EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
