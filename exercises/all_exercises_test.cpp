// What holds for every one of the six exercises alike, as one table over the programs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <termios.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

struct Exercise {
    const char* name;
    // The variable through which the build names the program's path.
    const char* environment_variable;
    // Answers that take the program through to its normal end.
    const char* answers;
};

// Each case is named and printed as its program, so that a failure names it too; the
// build finds every program's cases by that name to hand them that program's path.
std::string exercise_name(const ::testing::TestParamInfo<Exercise>& info) {
    return info.param.name;
}

void PrintTo(const Exercise& exercise, std::ostream* out) {
    *out << exercise.name;
}

class EveryExercise : public ::testing::TestWithParam<Exercise> {
  protected:
    static std::string path() {
        return test_support::program_path(GetParam().environment_variable);
    }
};

TEST_P(EveryExercise, ReportsAnOutputThatCannotBeWrittenAndFails) {
    const auto result =
        test_support::run_process_with_stdout(path(), GetParam().answers, "/dev/full");
    EXPECT_EQ(result.err, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
    EXPECT_EQ(result.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(
    , EveryExercise,
    ::testing::Values(Exercise{"sumdemo", "SUMDEMO", ""},
                      // A division by zero: the lost output is reported instead of the
                      // floating-point error, which would end with status 3.
                      Exercise{"arithdemo", "ARITHDEMO", "1\n0\n"},
                      Exercise{"decdemo", "DECDEMO", ""}, Exercise{"cmpdemo", "CMPDEMO", "5\n7\n"},
                      Exercise{"namedemo", "NAMEDEMO", "Hans\nMeier\n"},
                      Exercise{"factdemo", "FACTDEMO", "5\n"}),
    exercise_name);

struct Demonstration {
    const char* name;
    const char* environment_variable;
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
TEST_P(ExerciseThatReadsNothing, NeverWaitsAtATerminalAndEndsItsLinesThereInCrLf) {
    struct Modes {
        const char* label;
        tcflag_t cleared;
    };
    for (const Modes modes :
         {Modes{"ONLCR on", 0}, Modes{"ONLCR off", ONLCR}, Modes{"OPOST off", OPOST}}) {
        test_support::PtySession session(
            test_support::program_path(GetParam().environment_variable), {}, modes.cleared);
        EXPECT_EQ(session.wait_exit(), 0) << modes.label;
        EXPECT_EQ(session.output(), GetParam().shown) << modes.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ExerciseThatReadsNothing,
    ::testing::Values(Demonstration{"sumdemo", "SUMDEMO",
                                    "Erster Summand: -20\r\nZweiter Summand: 40\r\nSumme: 20\r\n"},
                      Demonstration{
                          "decdemo", "DECDEMO",
                          "b=a-- ergibt:\r\na=4\r\nb=5\r\n\r\nb=--a ergibt:\r\na=4\r\nb=4\r\n"}),
    demonstration_name);

}  // namespace
