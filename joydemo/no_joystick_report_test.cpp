/*
 * Checks the German texts that tell a user why no joystick was found and what the device listing
 * shows, comparing them byte for byte. Some tests run the real search over a temporary directory
 * filled with FIFOs, links and folders, and pass the places it tried to the report or the list.
 * The others build the tried places by hand, so that device kinds and failures can be covered
 * without hardware. The expected strings depend on the stream form: for a file, lines end in CR LF
 * and the program's umlauts stay in code page 437, while for a UTF-8 terminal they are converted.
 */
#include "joydemo/no_joystick_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "joydemo/linux/linux_joystick.h"
#include "tests/support/temporary_directory.h"

namespace joydemo {
namespace {

// The last line of a report, and of a list that takes nothing, as a file gets it.
const std::string stick_hint =
    "joydemo: Ohne Joystick: joypad in einem zweiten Terminal starten, dann joydemo.\r\n";

// A directory that stands for /dev/input, and joypad's FIFO in it.
class NoJoystickPlaces : public ::testing::Test {
  protected:
    std::string in_directory(const std::string& name) const { return directory_.in(name); }
    // The return type is void because ASSERT_EQ leaves the function with a plain return. A failure
    // here therefore ends this helper but not the test that called it. Mode 0600 gives group and
    // others no access, so the FIFO does not run into the refusal of places that others may write
    // to.
    static void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }

    // GoogleTest builds a new fixture object for each test, so what one test creates here is not
    // seen by the next.
    test_support::TemporaryDirectory directory_;
};

// The steps build on each other in one directory: first nothing exists, then the FIFO's name is a
// link, then a real FIFO, and at last a numbered node appears ahead of it. Their order matters,
// since each search sees what the earlier steps left behind.
TEST_F(NoJoystickPlaces, TheFirstPlaceThatOpensIsTheJoystickAndTheOthersAreReported) {
    // The same directory serves as the runtime directory, where joypad's FIFO is looked for, and
    // as the folder of the numbered nodes. The null first argument stands for an unset
    // JOYDEMO_DEVICE, which would otherwise name the place to look.
    const JoystickPlaces places =
        joystick_places(nullptr, directory_.path().c_str(), getuid(), directory_.string());
    const std::string fifo = in_directory("joypad");

    FoundJoystick found = find_joystick(places);
    EXPECT_FALSE(found.device.fd);
    EXPECT_EQ(found.path, in_directory("js0"));  // opened as soon as it appears
    // js0 to js31 are 32 places and the FIFO is one more, 32 + 1 = 33. The size is asserted, not
    // just expected, because back() on an empty vector is undefined.
    ASSERT_EQ(found.tried.size(), 33u);
    EXPECT_EQ(found.tried.back().path, fifo);
    const StreamForm file_form(false, TextEncoding::utf8);
    // All 32 nodes are missing and share the series ending in "js", so they become one line from
    // first to last. The FIFO is missing too, but its name ends in no digit and so it cannot join
    // a run.
    EXPECT_EQ(no_joystick_report(found.tried, file_form),
              "joydemo: " + in_directory("js0") + " bis " + in_directory("js31") +
                  " gibt es nicht.\r\njoydemo: " + fifo + " gibt es nicht.\r\n" + stick_hint);

    // joypad's FIFO is taken only when it is the user's own FIFO, not through a link.
    make_fifo(in_directory("elsewhere"));
    ASSERT_EQ(symlink(in_directory("elsewhere").c_str(), fifo.c_str()), 0);
    found = find_joystick(places);
    EXPECT_FALSE(found.device.fd);
    EXPECT_EQ(found.tried.back().problem, OpenProblem::symbolic_link);
    // unlink removes the link itself and leaves its target alone. The name has to be free first,
    // as mkfifo fails on one that exists.
    ASSERT_EQ(unlink(fifo.c_str()), 0);
    make_fifo(fifo);
    found = find_joystick(places);
    EXPECT_EQ(found.path, fifo);
    EXPECT_EQ(found.rule, OpenRule::own_fifo);
    ASSERT_TRUE(found.device.fd);

    // A numbered device comes first; the ones before it are listed with their reasons.
    ASSERT_EQ(mkdir(in_directory("js0").c_str(), 0700), 0);
    // js3 is a FIFO as well, yet it is taken under any_device and not own_fifo: the rule follows
    // from which place it is, not from the file's type.
    make_fifo(in_directory("js3"));
    found = find_joystick(places);
    EXPECT_EQ(found.path, in_directory("js3"));
    EXPECT_EQ(found.rule, OpenRule::any_device);
    ASSERT_TRUE(found.device.fd);
    // The report is asked for although a joystick was found, to see how the list of tried places
    // is grouped. js0 is a directory, so its problem differs from that of js1 and it stands alone;
    // js1 and js2 are both missing and merge. js3 has no problem and is no regular file, which
    // gives the wording about no stick position. The FIFO has no line, because the search stopped
    // at js3.
    EXPECT_EQ(no_joystick_report(found.tried, file_form),
              "joydemo: " + in_directory("js0") +
                  " ist kein Joystick (weder Ger\x84t noch FIFO noch Datei).\r\n"
                  "joydemo: " +
                  in_directory("js1") + " bis " + in_directory("js2") +
                  " gibt es nicht.\r\n"
                  "joydemo: " +
                  in_directory("js3") + " meldet keine Stellung des Sticks.\r\n" + stick_hint);
}

TEST(NoJoystickReport, EveryReasonInTheStreamsFormNamesMadeHarmless) {
    // The fields left out of each entry mean no device seen and no event device, so js0 gets the
    // general permission text. The two joypad entries share a series but not a problem and stay
    // apart. The name starting with /x holds a newline, an escape, a valid two-byte letter and a
    // two-byte C1 control: the first two and the last become one "?" each, and the letter stays.
    const std::vector<PlaceTried> tried = {
        {"/dev/input/js0", OpenProblem::no_permission, 0},
        {"/tmp/joypad-1000", OpenProblem::foreign_owner, 0},
        {"/tmp/joypad-1001", OpenProblem::not_a_fifo, 0},
        {"/tmp/pad1", OpenProblem::writable_by_others, 0},
        {"/tmp/pad2", OpenProblem::writable_by_others, 0},
        {"/tmp/pad", OpenProblem::symbolic_link, 0},
        {"/x\n\x1b[2J\xc3\xa4\xc2\x9b", OpenProblem::other, 0},
        {"/etc/passwd", OpenProblem::none, S_IFREG},
    };
    const std::string lines =
        "joydemo: /dev/input/js0 darf nicht gelesen werden. Joysticks geh\x94ren meist der "
        "Gruppe input: sudo usermod -aG input $USER, dann neu anmelden.\r\n"
        "joydemo: /tmp/joypad-1000 geh\x94rt einem anderen Benutzer. Gelesen wird nur eine "
        "eigene FIFO oder Datei.\r\n"
        "joydemo: /tmp/joypad-1001 ist keine FIFO.\r\n"
        // Each with its own fix, not as a series.
        "joydemo: /tmp/pad1 ist auch f\x81r andere beschreibbar. Abhilfe: chmod go-w "
        "/tmp/pad1\r\n"
        "joydemo: /tmp/pad2 ist auch f\x81r andere beschreibbar. Abhilfe: chmod go-w "
        "/tmp/pad2\r\n"
        "joydemo: /tmp/pad ist ein symbolischer Link. Eine FIFO oder Datei wird nur unter "
        "ihrem eigenen Namen gelesen.\r\n"
        "joydemo: /x??[2J\xc3\xa4? l\x84sst sich nicht \x94"
        "ffnen.\r\n"
        "joydemo: /etc/passwd ist kein Joystick, sondern eine gew\x94hnliche Datei.\r\n" +
        stick_hint;
    EXPECT_EQ(no_joystick_report(tried, StreamForm(false, TextEncoding::utf8)), lines);
    // At a UTF-8 terminal the text's glyphs in UTF-8, the name's good characters as they
    // are and its C1 control as "?".
    std::string at_terminal = no_joystick_report(tried, StreamForm(true, TextEncoding::utf8));
    // The literal is split before "ffnen" because a hex escape takes in every hex digit that
    // follows, and f is one.
    EXPECT_NE(at_terminal.find("joydemo: /x??[2J\xc3\xa4? l\xc3\xa4sst sich nicht \xc3\xb6"
                               "ffnen.\r\n"),
              std::string::npos)
        << at_terminal;
    EXPECT_NE(at_terminal.find("geh\xc3\xb6rt"), std::string::npos);
}

// Every device gets the same ids, so the tests differ by name and kind alone. Of the four numbers
// the list prints the first three, as bus, vendor and product.
SeenDevice seen(const char* name, DeviceKind kind) {
    return SeenDevice{DeviceIdentity{name, DeviceId{0x3, 0x45e, 0x28e, 0x110}, "", ""}, kind};
}

TEST(NoJoystickReport, EachEventDeviceByItsNameAndWhyItIsNoJoystick) {
    const OpenProblem no_joystick = OpenProblem::no_joystick_device;
    // event0 to event7 share a problem and a series, but an entry with a seen device is not
    // merged, so each keeps its own line. event8 and event9 carry none and become one line, with
    // the permission text meant for event devices. event7 has an empty name and is shown without
    // brackets or quotes. js0 is no event device, yet its name appears because its problem is
    // no_joystick_device.
    const std::vector<PlaceTried> tried = {
        {"/dev/input/event0", no_joystick, S_IFCHR, seen("AT keyboard", DeviceKind::keyboard),
         true},
        {"/dev/input/event1", no_joystick, S_IFCHR,
         seen("Pad Motion Sensors", DeviceKind::accelerometer), true},
        {"/dev/input/event2", no_joystick, S_IFCHR, seen("Mouse", DeviceKind::mouse), true},
        {"/dev/input/event3", no_joystick, S_IFCHR, seen("Touchpad", DeviceKind::touchpad), true},
        {"/dev/input/event4", no_joystick, S_IFCHR, seen("Lid Switch", DeviceKind::no_x_and_y),
         true},
        {"/dev/input/event5", no_joystick, S_IFCHR,
         seen("LED \x1b[2J", DeviceKind::no_stick_controls), true},
        {"/dev/input/event6", no_joystick, S_IFREG, seen("Odd", DeviceKind::absurd_range), true},
        {"/dev/input/event7", no_joystick, S_IFREG, seen("", DeviceKind::unanswered), true},
        {"/dev/input/event8", OpenProblem::no_permission, 0, std::nullopt, true},
        {"/dev/input/event9", OpenProblem::no_permission, 0, std::nullopt, true},
        // A js node left out for its input device, as sysfs shows it.
        {"/dev/input/js0", no_joystick, 0, seen("AT keyboard", DeviceKind::keyboard)},
        {"/dev/input/js1", OpenProblem::missing, 0},
    };
    const std::string lines =
        "joydemo: /dev/input/event0 (\"AT keyboard\") ist ein Keyboard, kein Joystick.\r\n"
        "joydemo: /dev/input/event1 (\"Pad Motion Sensors\") ist ein Beschleunigungssensor, "
        "kein Joystick.\r\n"
        "joydemo: /dev/input/event2 (\"Mouse\") ist eine Maus, kein Joystick.\r\n"
        "joydemo: /dev/input/event3 (\"Touchpad\") ist ein Touchpad oder Grafiktablett, kein "
        "Joystick.\r\n"
        "joydemo: /dev/input/event4 (\"Lid Switch\") hat keine Achsen X und Y, ist also kein "
        "Joystick.\r\n"
        "joydemo: /dev/input/event5 (\"LED ?[2J\") hat neben X und Y weder Joystick-Kn\x94pfe "
        "noch weitere Achsen, ist also kein Joystick.\r\n"
        "joydemo: /dev/input/event6 (\"Odd\") meldet f\x81r eine Achse einen Bereich ohne Sinn "
        "(das Minimum nicht unter dem Maximum).\r\n"
        "joydemo: /dev/input/event7 sagt nicht, was es kann: seine Abfragen schlagen "
        "fehl.\r\n"
        "joydemo: /dev/input/event8 bis /dev/input/event9 darf nicht gelesen werden. "
        "Eingabeger\x84te geh\x94ren meist der Gruppe input: sudo usermod -aG input $USER, dann "
        "neu anmelden; oder joydemo in einer Anmeldung am Rechner selbst starten, der die "
        "Joysticks zugeteilt sind.\r\n"
        "joydemo: /dev/input/js0 (\"AT keyboard\") ist ein Keyboard, kein Joystick.\r\n"
        "joydemo: /dev/input/js1 gibt es nicht.\r\n" +
        stick_hint;
    EXPECT_EQ(no_joystick_report(tried, StreamForm(false, TextEncoding::utf8)), lines);
}

TEST_F(NoJoystickPlaces, TheListSaysSoOfAnEventFolderWithoutEventDevicesOrWithoutFolder) {
    // With look_at_all set, the folder itself can appear as a tried place; the plain search at the
    // end of the loop starts with js0 instead.
    SearchOptions everything;
    everything.look_at_all = true;
    const StreamForm file_form(false, TextEncoding::utf8);
    struct Case {
        std::string folder;
        std::string line;
    };
    // The first folder exists but is empty, the second was not created, so the two lines differ in
    // their reason.
    const Case cases[] = {
        {directory_.string(), "joydemo: " + directory_.string() +
                                  " hat keine Event-Ger\x84te (event0, event1, ...).\r\n"},
        {in_directory("input"), "joydemo: " + in_directory("input") + " gibt es nicht.\r\n"},
    };
    for (const Case& c : cases) {
        const FoundJoystick found =
            find_joystick(joystick_places(nullptr, nullptr, getuid(), c.folder), everything);
        const std::string start =
            "joydemo sucht den Joystick hier, in dieser Reihenfolge:\r\n" + c.line;
        // Only the heading and the folder's line are compared, since the places after them are not
        // what this test is about. substr shortens its count to the text there is, so a list that
        // is too short fails the comparison and does not throw.
        EXPECT_EQ(device_list(found, file_form).substr(0, start.size()), start) << c.folder;
        // The report after a run without a joystick stays with the places tried.
        EXPECT_EQ(
            find_joystick(joystick_places(nullptr, nullptr, getuid(), c.folder)).tried.front().path,
            c.folder + "/js0");
    }
}

TEST(DeviceList, EveryPlaceWithNameKindAndIdAndTheOneTaken) {
    FoundJoystick found;
    found.path = "/dev/input/event2";
    // Any open descriptor will do: the list tests whether there is one and does not read from it.
    // The mark for the place taken comes from comparing paths, which is why event3, with the same
    // name and ids as event2, goes without it.
    found.device.fd = suite::UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC));  // taken
    // Entries without a problem are worded by what they are: event devices by their kind, js0 as a
    // joydev node because it is not flagged as an event device, and the last one as a FIFO by its
    // file type. js1 and js2 still merge, as in the report.
    found.tried = {
        {"/dev/input/event0", OpenProblem::no_joystick_device, S_IFCHR,
         seen("AT keyboard", DeviceKind::keyboard), true},
        {"/dev/input/event2", OpenProblem::none, S_IFCHR, seen("Pad", DeviceKind::joystick), true},
        {"/dev/input/event3", OpenProblem::none, S_IFCHR, seen("Pad", DeviceKind::joystick), true},
        {"/dev/input/js0", OpenProblem::none, S_IFCHR, seen("Pad", DeviceKind::joystick)},
        {"/dev/input/js1", OpenProblem::missing, 0},
        {"/dev/input/js2", OpenProblem::missing, 0},
        {"/run/user/1000/joypad", OpenProblem::none, S_IFIFO},
    };
    EXPECT_EQ(device_list(found, StreamForm(false, TextEncoding::utf8)),
              "joydemo sucht den Joystick hier, in dieser Reihenfolge:\r\n"
              "joydemo: /dev/input/event0 (\"AT keyboard\", Bus 0x3, Hersteller 0x45e, Produkt "
              "0x28e) ist ein Keyboard, kein Joystick.\r\n"
              "joydemo: /dev/input/event2 (\"Pad\", Bus 0x3, Hersteller 0x45e, Produkt 0x28e) "
              "ist ein Joystick. Hier liest joydemo.\r\n"
              "joydemo: /dev/input/event3 (\"Pad\", Bus 0x3, Hersteller 0x45e, Produkt 0x28e) "
              "ist ein Joystick.\r\n"
              "joydemo: /dev/input/js0 (\"Pad\", Bus 0x3, Hersteller 0x45e, Produkt 0x28e) ist "
              "ein Joystick der Joystick-Schnittstelle (joydev).\r\n"
              "joydemo: /dev/input/js1 bis /dev/input/js2 gibt es nicht.\r\n"
              "joydemo: /run/user/1000/joypad ist eine FIFO mit Stellungen des Sticks.\r\n");
    // With none taken, every device is still said with who it is.
    found.device.fd.reset();
    // Keeps event0 alone, so that no readable place contradicts the closing line that none is a
    // joystick. found.path still names event2, but without a descriptor the list ignores it.
    found.tried.erase(found.tried.begin() + 1, found.tried.end());
    EXPECT_EQ(device_list(found, StreamForm(false, TextEncoding::utf8)),
              "joydemo sucht den Joystick hier, in dieser Reihenfolge:\r\n"
              "joydemo: /dev/input/event0 (\"AT keyboard\", Bus 0x3, Hersteller 0x45e, Produkt "
              "0x28e) ist ein Keyboard, kein Joystick.\r\n"
              "Keiner davon ist ein Joystick: joydemo n\x84hme den Weg ohne Joystick.\r\n" +
                  stick_hint);
}

}  // namespace
}  // namespace joydemo
