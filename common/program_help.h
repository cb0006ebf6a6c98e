// What each program of the suite says of itself under --help, in one place so that the
// seven texts keep one voice. Code page 437, as every German text of the suite
// ("Ger\x84t"): each stream shows it as the programs' own texts (suite::TextForm).
#pragma once

#include "common/help_and_version.h"

namespace suite::help {

// The name also opens the version line and the message for a lost output. The description must end
// in a line feed, because the options text that follows begins with only one, which makes the
// blank line between them.
inline constexpr ProgramHelp sumdemo{
    "sumdemo",
    "Addiert zwei feste ganze Zahlen und gibt beide und ihre Summe aus.\n"
    "Liest nichts.\n"};

inline constexpr ProgramHelp arithdemo{
    "arithdemo",
    "Liest zwei reelle Zahlen von der Standardeingabe und gibt ihre Summe, ihre\n"
    "Differenz, ihr Produkt und ihren Quotienten mit zwei Nachkommastellen aus.\n"};

// The text is written as it stands and never used as a format string.
inline constexpr ProgramHelp decdemo{
    "decdemo", "Zeigt an einer Zahl, wie sich x-- und --x unterscheiden. Liest nichts.\n"};

inline constexpr ProgramHelp cmpdemo{
    "cmpdemo",
    "Liest zwei ganze Zahlen von der Standardeingabe und nennt die Vergleiche,\n"
    "die zwischen ihnen gelten.\n"};

inline constexpr ProgramHelp namedemo{
    "namedemo",
    "Liest einen Vornamen und einen Nachnamen von der Standardeingabe,\n"
    "vergleicht und verbindet sie und nennt die Zahl der Zeichen.\n"};

// The range is plain text here, so a change to the limits the program accepts has to be repeated
// in it.
inline constexpr ProgramHelp factdemo{
    "factdemo", "Liest eine Zahl n von 2 bis 30 von der Standardeingabe und gibt n! genau aus.\n"};

inline constexpr ProgramHelp joydemo{
    "joydemo",
    "Kalibriert einen Joystick und bewegt mit ihm eine Figur auf einem farbigen\n"
    "Textbildschirm von 80x25 Zeichen. Der Joystick ist das Ger\x84t in\n"
    "JOYDEMO_DEVICE (ein Eventger\x84t, ein js-Ger\x84t oder eine FIFO oder Datei wie\n"
    "die von joypad), sonst das erste Eventger\x84t in /dev/input, das ein Joystick\n"
    "ist, dann /dev/input/js0 bis js31, dann die FIFO von joypad. Lesen d\x81rfen sie\n"
    "die Gruppe input (sudo usermod -aG input $USER) und wer am Rechner selbst\n"
    "angemeldet ist. --list als einziges Argument zeigt, wo joydemo sucht, was es\n"
    "findet und welches Ger\x84t es n\x84hme. JOYDEMO_SAMPLE_US setzt die Dauer einer\n"
    "Abtastung in Mikrosekunden (Vorgabe 1100).\n",
    "[--list | --help | --version]"};

}  // namespace suite::help
