#include "joydemo/no_joystick_report.h"

#include <cstddef>
#include <string_view>

#include <sys/stat.h>

namespace joydemo {
namespace {

// The reason, in code page 437, after the place's name.
std::string_view reason(const PlaceTried& place) {
    switch (place.problem) {
        case OpenProblem::none:
            return S_ISREG(place.type) ? " ist kein Joystick, sondern eine gew\x94hnliche Datei."
                                       : " meldet keine Stellung des Sticks.";
        case OpenProblem::missing:
            return " gibt es nicht.";
        case OpenProblem::no_permission:
            return " darf nicht gelesen werden. Joysticks geh\x94ren meist der Gruppe input:"
                   " sudo usermod -aG input $USER, dann neu anmelden.";
        case OpenProblem::not_a_joystick:
            return " ist kein Joystick (weder Ger\x84t noch FIFO noch Datei).";
        case OpenProblem::symbolic_link:
            return " ist ein symbolischer Link. Eine FIFO oder Datei wird nur unter ihrem"
                   " eigenen Namen gelesen.";
        case OpenProblem::foreign_owner:
            return " geh\x94rt einem anderen Benutzer. Gelesen wird nur eine eigene FIFO oder"
                   " Datei.";
        case OpenProblem::writable_by_others:
            // The fix names the place; see no_joystick_report.
            return " ist auch f\x81r andere beschreibbar. Abhilfe: chmod go-w ";
        case OpenProblem::not_a_fifo:
            return " ist keine FIFO.";
        case OpenProblem::other:
            break;
    }
    return " l\x84sst sich nicht \x94"
           "ffnen.";
}

// The name without its number: js0 and js31 are of one series.
std::string_view series(std::string_view path) {
    const std::size_t end = path.find_last_not_of("0123456789");
    return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

bool same_series(const PlaceTried& a, const PlaceTried& b) {
    // The fix for a place others may write to names that one place.
    return a.problem == b.problem && a.problem != OpenProblem::none &&
           a.problem != OpenProblem::writable_by_others && series(a.path).size() < a.path.size() &&
           series(a.path) == series(b.path);
}

}  // namespace

std::string no_joystick_report(const std::vector<PlaceTried>& tried, const StreamForm& form) {
    std::string out;
    for (std::size_t first = 0; first < tried.size();) {
        std::size_t last = first;
        while (last + 1 < tried.size() && same_series(tried[first], tried[last + 1])) {
            ++last;
        }
        form.append_text(out, "joydemo: ");
        form.append_name(out, tried[first].path);
        if (last != first) {
            form.append_text(out, " bis ");
            form.append_name(out, tried[last].path);
        }
        form.append_text(out, reason(tried[first]));
        if (tried[first].problem == OpenProblem::writable_by_others) {
            form.append_name(out, tried[first].path);
        }
        form.append_text(out, "\n");
        first = last + 1;
    }
    return out;
}

}  // namespace joydemo
