#include "joydemo/no_joystick_report.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include <sys/stat.h>

namespace joydemo {
namespace {

// What an event device is when it is no joystick, or the input device behind a js node.
std::string_view kind_reason(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::joystick:
            return " ist ein Joystick.";
        case DeviceKind::keyboard:
            return " ist ein Keyboard, kein Joystick.";
        case DeviceKind::accelerometer:
            return " ist ein Beschleunigungssensor, kein Joystick.";
        case DeviceKind::mouse:
            return " ist eine Maus, kein Joystick.";
        case DeviceKind::touchpad:
            return " ist ein Touchpad oder Grafiktablett, kein Joystick.";
        case DeviceKind::no_x_and_y:
            return " hat keine Achsen X und Y, ist also kein Joystick.";
        case DeviceKind::no_stick_controls:
            return " hat neben X und Y weder Joystick-Kn\x94pfe noch weitere Achsen, ist also"
                   " kein Joystick.";
        case DeviceKind::no_buttons:
            return " hat keinen Knopf, der die Kalibrierung best\x84tigen k\x94nnte, ist also kein"
                   " Joystick.";
        case DeviceKind::absurd_range:
            return " meldet f\x81r eine Achse einen Bereich ohne Sinn (das Minimum nicht unter"
                   " dem Maximum).";
        case DeviceKind::unanswered:
            break;
    }
    return " sagt nicht, was es kann: seine Abfragen schlagen fehl.";
}

// The reason, in code page 437, after the place's name.
std::string_view reason(const PlaceTried& place) {
    if (place.problem == OpenProblem::no_joystick_device && place.seen) {
        return kind_reason(place.seen->kind);
    }
    if (place.problem == OpenProblem::no_permission && place.event_device) {
        // An event device reaches the user through the group or through the seat: logind
        // hands the devices of a seat to whoever is logged in at it.
        return " darf nicht gelesen werden. Eingabeger\x84te geh\x94ren meist der Gruppe input:"
               " sudo usermod -aG input $USER, dann neu anmelden; oder joydemo in einer"
               " Anmeldung am Rechner selbst starten, der die Joysticks zugeteilt sind.";
    }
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
        case OpenProblem::no_joystick_device:
            return " ist kein Joystick.";
        case OpenProblem::read_elsewhere:
            return " wird schon von einem anderen Programm gelesen, etwa einem zweiten joydemo.";
        case OpenProblem::no_event_devices:
            return " hat keine Event-Ger\x84te (event0, event1, ...).";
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
    // A device that is none names itself.
    return a.problem == b.problem && a.problem != OpenProblem::none &&
           a.problem != OpenProblem::writable_by_others &&
           a.problem != OpenProblem::no_joystick_device && !a.seen && !b.seen &&
           series(a.path).size() < a.path.size() && series(a.path) == series(b.path);
}

std::string hex(unsigned value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%x", value);
    return text.data();
}

// The kernel's name for the device behind a place, and with `with_id` its bus, vendor and
// product as evtest shows them: ("Pad", Bus 0x3, Hersteller 0x45e, Produkt 0x28e).
void append_device(std::string& out, const SeenDevice& seen, bool with_id, const StreamForm& form) {
    form.append_text(out, " (\"");
    form.append_name(out, seen.identity.name);
    form.append_text(out, "\"");
    if (with_id) {
        form.append_text(out, ", Bus " + hex(seen.identity.id.bus) + ", Hersteller " +
                                  hex(seen.identity.id.vendor) + ", Produkt " +
                                  hex(seen.identity.id.product));
    }
    form.append_text(out, ")");
}

// What --list says of a place that gave something to read.
std::string_view readable_place(const PlaceTried& place) {
    if (place.seen && place.event_device) {
        return kind_reason(place.seen->kind);
    }
    if (S_ISFIFO(place.type)) {
        return " ist eine FIFO mit Stellungen des Sticks.";
    }
    if (S_ISREG(place.type)) {
        return " ist eine Datei mit Stellungen des Sticks.";
    }
    return " ist ein Joystick der Joystick-Schnittstelle (joydev).";
}

// One line per place, a run of numbered places that failed alike in one. `listing`: for
// --list, which says of every device what it is and who, and names the place joydemo
// would read (`taken`, null for none).
std::string place_lines(const std::vector<PlaceTried>& tried, bool listing,
                        const std::string* taken, const StreamForm& form) {
    std::string out;
    for (std::size_t first = 0; first < tried.size();) {
        std::size_t last = first;
        while (last + 1 < tried.size() && same_series(tried[first], tried[last + 1])) {
            ++last;
        }
        const PlaceTried& place = tried[first];
        form.append_text(out, "joydemo: ");
        form.append_name(out, place.path);
        if (last != first) {
            form.append_text(out, " bis ");
            form.append_name(out, tried[last].path);
        }
        // The report names what it saw of a device where that is why it was not taken; a
        // device that would not even say its name gets no empty quotes.
        const bool named = place.seen && !place.seen->identity.name.empty();
        if (place.seen &&
            (listing ||
             (named && (place.event_device || place.problem == OpenProblem::no_joystick_device)))) {
            append_device(out, *place.seen, listing, form);
        }
        if (listing && place.problem == OpenProblem::none) {
            form.append_text(out, readable_place(place));
            if (taken != nullptr && place.path == *taken) {
                form.append_text(out, " Hier liest joydemo.");
            }
        } else {
            form.append_text(out, reason(place));
        }
        if (place.problem == OpenProblem::writable_by_others) {
            form.append_name(out, place.path);
        }
        form.append_text(out, "\n");
        first = last + 1;
    }
    return out;
}

}  // namespace

std::string no_joystick_report(const std::vector<PlaceTried>& tried, const StreamForm& form) {
    std::string out = place_lines(tried, false, nullptr, form);
    form.append_text(out, without_a_joystick_hint);
    return out;
}

std::string device_list(const FoundJoystick& found, const StreamForm& form) {
    std::string out;
    form.append_text(out, "joydemo sucht den Joystick hier, in dieser Reihenfolge:\n");
    out += place_lines(found.tried, true, found.device.fd ? &found.path : nullptr, form);
    if (!found.device.fd) {
        form.append_text(out,
                         "Keiner davon ist ein Joystick: joydemo n\x84hme den Weg ohne"
                         " Joystick.\n");
        form.append_text(out, without_a_joystick_hint);
    }
    return out;
}

}  // namespace joydemo
