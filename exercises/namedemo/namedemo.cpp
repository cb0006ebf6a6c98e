// Character strings: a first and a last name are read, compared, joined with one blank
// into the full name, and the full name and its length are told.
#include <cstddef>

#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/input.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"
#include "exercises/console/text.h"
#include "exercises/console/words.h"

namespace {

// 21 characters and the NUL byte.
constexpr std::size_t name_capacity = 22;
// Both names as stored, the blank between them and the NUL byte: whatever the names,
// the full name holds them whole, so its greeting and its length agree.
constexpr std::size_t full_name_capacity = 2 * (name_capacity - 1) + 1 + 1;

}  // namespace

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::namedemo);
    console::Output& out = console::Output::standard_output();
    console::Input& input = console::Input::standard();

    // A read that finds no word leaves its name empty.
    char first_name[name_capacity] = {};
    char last_name[name_capacity] = {};
    char full_name[full_name_capacity] = {};

    console::print(out, "Hallo, Typ!\nWie lautet dein Vorname? ");
    console::read_word(input, first_name);
    input.discard_pending();
    console::print(out, "Und dein Nachname? ");
    console::read_word(input, last_name);
    input.discard_pending();

    if (console::same_text(first_name, last_name)) {
        console::print(out, "\nHe, du Schlingel! Dein Vorname ist ja genauso wie dein ");
        console::print(out, "Nachname!\nAber wie dem auch sei...\n");
    }

    console::append_text(full_name, first_name);
    console::append_text(full_name, " ");
    console::append_text(full_name, last_name);

    console::print(out, "\nDu hei\xE1t also %s!\n", full_name);
    console::print(out, "Wu\xE1test du eigentlich, da\xE1 dein Name ");
    console::print(out, "genau %d Zeichen lang ist?",
                   static_cast<int>(console::text_length(full_name)));

    return console::normal_end();
}
