// namedemo as a user meets it: the dialogue from a pipe or a file, and at a terminal,
// where the rest of an answer's line is dropped and umlauts are typed as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::StdinKind;

std::string namedemo() {
    return test_support::program_path("namedemo");
}

// Both prompts stand on one line because piped answers are not echoed and the program prints
// nothing between them.
const std::string prompts = "Hallo, Typ!\r\nWie lautet dein Vorname? Und dein Nachname? ";
const std::string remark =
    "\r\nHe, du Schlingel! Dein Vorname ist ja genauso wie dein Nachname!\r\n"
    "Aber wie dem auch sei...\r\n";

// The length is passed as text counted by hand, so the test does not repeat the program's own
// counting.
std::string greeting(const std::string& full_name, const std::string& length) {
    return "\r\nDu hei\xE1t also " + full_name +
           "!\r\nWu\xE1test du eigentlich, da\xE1 dein Name genau " + length + " Zeichen lang ist?";
}

TEST(Namedemo, GreetsWithTheJoinedNameAndItsLength) {
    const std::string name_21 = "Maximiliane-Friederik";
    const std::string name_19 = "Mustermann-Schulzen";
    struct Case {
        std::string input;
        std::string expected_after_prompts;
    };
    // Two names on one line are both taken here, since the input is no terminal. Names are
    // compared as stored: "xyz" and "uvw" fall to the cut, so those two count as the same. With no
    // input both names are empty and therefore equal, and the full name is the joining blank
    // alone, of length 1.
    const Case cases[] = {
        {"Hans\nMeier\n", greeting("Hans Meier", "10")},
        {"Hans Meier\n", greeting("Hans Meier", "10")},
        {"Hans\nHans\n", remark + greeting("Hans Hans", "9")},
        {"Hans\nhans\n", greeting("Hans hans", "9")},
        {" \t\n\n  Hans\r\n\n\t Meier", greeting("Hans Meier", "10")},
        {"J\x81rgen Gro\xE1\n", greeting("J\x81rgen Gro\xE1", "11")},
        {name_21 + "\n" + name_19 + "\n", greeting(name_21 + " " + name_19, "41")},
        // Cut at 21, the rest of the word dropped: both stored names fit the full name.
        {name_21 + "xyz Bartholomaeus-Leopoldine\n",
         greeting(name_21 + " Bartholomaeus-Leopold", "43")},
        {name_21 + "xyz " + name_21 + "uvw\n", remark + greeting(name_21 + " " + name_21, "43")},
        {"", remark + greeting(" ", "1")},
        {"Hans", greeting("Hans ", "5")},
    };
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file}) {
        for (const auto& c : cases) {
            const auto result =
                test_support::run({.program = namedemo(), .input = c.input, .kind = kind});
            EXPECT_EQ(result.out, prompts + c.expected_after_prompts) << c.input;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.exit_code, 0);
        }
    }
}

TEST(Namedemo, AtATerminalDropsTheRestOfTheLineAndWaitsForANewOne) {
    test_support::PtySession session(namedemo(), {"LC_ALL=C"});
    ASSERT_TRUE(session.wait_for("Wie lautet dein Vorname? "));
    EXPECT_TRUE(session.is_waiting_for_input());
    // Empty lines are passed over, "Hans" is taken, and "Meier" must be dropped with the rest of
    // its line.
    session.type("\n  \n Hans Meier\n");
    ASSERT_TRUE(session.wait_for("Und dein Nachname? "));
    // Had "Meier" been kept, the second read would have taken it at once instead of waiting.
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("Schmidt Junior\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // The POSIX locale counts as UTF-8.
    EXPECT_NE(session.output().find("Du hei\xC3\x9Ft also Hans Schmidt!\r\n"), std::string::npos)
        << session.output();
    // "Hans", the blank and "Schmidt" make 4 + 1 + 7 = 12; "Junior" is not counted.
    EXPECT_TRUE(session.output().ends_with("genau 12 Zeichen lang ist?")) << session.output();
}

TEST(Namedemo, AtAUtf8TerminalUmlautsCountOneEachAndShowAsUtf8) {
    test_support::PtySession session(namedemo(), {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(session.wait_for("Wie lautet dein Vorname? "));
    // The u umlaut is typed as two bytes but becomes one stored character.
    session.type("J\xC3\xBCrgen\n");
    ASSERT_TRUE(session.wait_for("Und dein Nachname? "));
    session.type("Gro\xC3\x9F\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // The names have 6 and 4 characters, 11 with the blank, though 13 bytes were typed for them.
    // The program's own text and the typed names both come back as UTF-8.
    EXPECT_NE(session.output().find("\r\nDu hei\xC3\x9Ft also J\xC3\xBCrgen Gro\xC3\x9F!\r\n"
                                    "Wu\xC3\x9Ftest du eigentlich, da\xC3\x9F dein Name genau 11 "
                                    "Zeichen lang ist?"),
              std::string::npos)
        << session.output();
}

TEST(Namedemo, AtAUtf8TerminalACharacterOutsideCodePage437IsAQuestionMark) {
    test_support::PtySession session(namedemo(), {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(session.wait_for("Wie lautet dein Vorname? "));
    // The Euro sign has no code page 437 form; the arrow's only one is the byte 0x1A,
    // which would otherwise end the input.
    session.type("\xE2\x82\xAC\xE2\x86\x92\n");
    // Reaching this prompt and reading "Ende" after it shows that the arrow did not end the input.
    ASSERT_TRUE(session.wait_for("Und dein Nachname? "));
    session.type("Ende\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // One question mark stands for each typed character, not for each of its three bytes.
    EXPECT_NE(session.output().find("also ?? Ende!"), std::string::npos) << session.output();
}

}  // namespace
