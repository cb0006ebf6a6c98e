// What holds for every one of the six exercises alike, as one table over the programs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <elf.h>
#include <termios.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"
#include "tests/support/sanitizers.h"

namespace {

struct Exercise {
    const char* name;
    // Answers that take the program through to its normal end.
    const char* answers;
    // What it prints before its first read; none for a program that reads nothing.
    const char* before_first_read = nullptr;
};

// Each case is named and printed as its program, so that a failure names it too.
std::string exercise_name(const ::testing::TestParamInfo<Exercise>& info) {
    return info.param.name;
}

void PrintTo(const Exercise& exercise, std::ostream* out) {
    *out << exercise.name;
}

class EveryExercise : public ::testing::TestWithParam<Exercise> {
  protected:
    static std::string path() { return test_support::program_path(GetParam().name); }
};

TEST_P(EveryExercise, ReportsAnOutputThatCannotBeWrittenAndFails) {
    const auto result = test_support::run(
        {.program = path(), .input = GetParam().answers, .stdout_path = "/dev/full"});
    EXPECT_EQ(result.err, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
    EXPECT_EQ(result.exit_code, 1);
}

// A standard input that cannot be read (a directory gives EISDIR, a closed one EBADF) is
// no end of the input: what the program printed before stays, one German line on
// standard error says so, and the status is not 0. A program that reads nothing never
// meets it.
TEST_P(EveryExercise, ReportsAnInputThatCannotBeReadAndFails) {
    for (const char* redirection : {"< /", "<&-"}) {
        const auto result =
            test_support::run({.program = "/bin/sh",
                               .args = {"-c", std::string("exec \"$0\" ") + redirection, path()},
                               .kind = test_support::StdinKind::closed});
        if (GetParam().before_first_read == nullptr) {
            EXPECT_EQ(result.err, "") << redirection;
            EXPECT_EQ(result.exit_code, 0) << redirection;
            continue;
        }
        EXPECT_EQ(result.out, GetParam().before_first_read) << redirection;
        EXPECT_EQ(result.err, "Fehler: Die Eingabe lie\xE1 sich nicht lesen.\r\n") << redirection;
        EXPECT_EQ(result.exit_code, 1) << redirection;
    }
}

constexpr bool sanitized = test_support::built_with_sanitizers;

// The libraries that the ELF file at `path` names as needed, from its dynamic section.
std::vector<std::string> needed_libraries(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const auto read_at = [&image](auto& object, std::size_t offset) {
        if (offset > image.size() || image.size() - offset < sizeof object) {
            return false;
        }
        std::memcpy(&object, image.data() + offset, sizeof object);
        return true;
    };
    Elf64_Ehdr header{};
    if (!read_at(header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is no 64-bit ELF file";
        return {};
    }
    std::vector<std::string> needed;
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr dynamic{};
        Elf64_Shdr strings{};
        if (!read_at(dynamic, header.e_shoff + index * header.e_shentsize) ||
            dynamic.sh_type != SHT_DYNAMIC ||
            !read_at(strings, header.e_shoff + dynamic.sh_link * header.e_shentsize)) {
            continue;
        }
        for (std::size_t entry = 0; entry < dynamic.sh_size / sizeof(Elf64_Dyn); ++entry) {
            Elf64_Dyn tag{};
            if (read_at(tag, dynamic.sh_offset + entry * sizeof tag) && tag.d_tag == DT_NEEDED &&
                strings.sh_offset + tag.d_un.d_val < image.size()) {
                needed.emplace_back(image.c_str() + strings.sh_offset + tag.d_un.d_val);
            }
        }
    }
    return needed;
}

// An exercise starts as fast as a plain C program only while it loads nothing but the C
// library: the C++ library's parts it uses, such as std::to_chars, must be the ones that
// live in the headers.
TEST_P(EveryExercise, NeedsNoLibraryButTheCLibrary) {
    if (sanitized) {
        GTEST_SKIP() << "the sanitizers bring libraries of their own";
    }
#if !defined(__OPTIMIZE__)
    GTEST_SKIP() << "an unoptimised build calls the header parts of the C++ library out of line";
#endif
    const std::vector<std::string> needed = needed_libraries(path());
    EXPECT_FALSE(needed.empty());
    for (const std::string& library : needed) {
        EXPECT_EQ(library, "libc.so.6");
    }
}

INSTANTIATE_TEST_SUITE_P(
    , EveryExercise,
    ::testing::Values(Exercise{"sumdemo", ""},
                      // A division by zero: the lost output is reported instead of the
                      // floating-point error, which would end with status 3.
                      Exercise{"arithdemo", "1\n0\n", "Zahl 1 eingeben: "}, Exercise{"decdemo", ""},
                      Exercise{"cmpdemo", "5\n7\n", "Gib die erste Zahl ein!  "},
                      Exercise{"namedemo", "Hans\nMeier\n",
                               "Hallo, Typ!\r\nWie lautet dein Vorname? "},
                      Exercise{"factdemo", "5\n", "Bitte 'ne Zahl zwischen 2 und 30 eingeben: "}),
    exercise_name);

struct Demonstration {
    const char* name;
    // Everything the terminal shows.
    const char* shown;
};

std::string demonstration_name(const ::testing::TestParamInfo<Demonstration>& info) {
    return info.param.name;
}

void PrintTo(const Demonstration& demonstration, std::ostream* out) {
    *out << demonstration.name;
}

// The exercises that read nothing: at a terminal they print and end without a keystroke.
class ExerciseThatReadsNothing : public ::testing::TestWithParam<Demonstration> {};

// The terminal shows CR LF at each line end whether it turns LF into CR LF itself (its
// usual mode), does not (ONLCR off), or passes all output unchanged (OPOST off).
TEST_P(ExerciseThatReadsNothing, NeverWaitsAtATerminalAndShowsCrLf) {
    struct Modes {
        const char* label;
        tcflag_t cleared;
    };
    for (const Modes modes :
         {Modes{"ONLCR on", 0}, Modes{"ONLCR off", ONLCR}, Modes{"OPOST off", OPOST}}) {
        test_support::PtySession session(test_support::program_path(GetParam().name), {},
                                         modes.cleared);
        EXPECT_EQ(session.wait_exit(), 0) << modes.label;
        EXPECT_EQ(session.output(), GetParam().shown) << modes.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ExerciseThatReadsNothing,
    ::testing::Values(
        Demonstration{"sumdemo", "Erster Summand: -20\r\nZweiter Summand: 40\r\nSumme: 20\r\n"},
        Demonstration{"decdemo",
                      "b=a-- ergibt:\r\na=4\r\nb=5\r\n\r\nb=--a ergibt:\r\na=4\r\nb=4\r\n"}),
    demonstration_name);

}  // namespace
