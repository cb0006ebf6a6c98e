// What holds for every one of the six exercises alike, as one table over the programs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

TEST_P(ExerciseThatReadsNothing, NeverWaitsAtATerminal) {
    test_support::PtySession session(test_support::program_path(GetParam().environment_variable));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(session.output(), GetParam().shown);
}

// The terminal adds its own CR before each line feed.
INSTANTIATE_TEST_SUITE_P(
    , ExerciseThatReadsNothing,
    ::testing::Values(
        Demonstration{"sumdemo", "SUMDEMO",
                      "Erster Summand: -20\r\r\nZweiter Summand: 40\r\r\nSumme: 20\r\r\n"},
        Demonstration{
            "decdemo", "DECDEMO",
            "b=a-- ergibt:\r\r\na=4\r\r\nb=5\r\r\n\r\r\nb=--a ergibt:\r\r\na=4\r\r\nb=4\r\r\n"}),
    demonstration_name);

}  // namespace
