"""joydemo in a real terminal (tmux), driven by a FIFO as its joystick."""

import os
import shutil
import tempfile
import unittest

from tmux_pane import TmuxServer, wait_for, pc_foreground, pc_background
from virtual_stick import VirtualStick, EXTREME
from session_script import write_session_script, BEFORE, AFTER

TITLE = "Joystick-Kalibration"
UPPER_LEFT = ["Bewege den Joystick in die obere linke Schalterstellung und betätige",
              "einen der beiden Buttons."]
LOWER_RIGHT = ["Bewege den Joystick in die untere rechte Schalterstellung und betätige",
               "einen der beiden Buttons."]
CONFIRMATION = "Kalibrierung beendet. Button betätigen, um fortzusetzen."
HELP = ["Joystickschalter: Figur bewegen.",
        "Feuerknopf 1:     Farbe ändern.",
        "Feuerknopf 2:     Figur ändern.",
        "Beide zugleich:   Programm beenden."]

YELLOW, WHITE, BLUE, GREY = 14, 15, 1, 7


def screen(rows_by_number, height=25):
    rows = [""] * height
    for number, text in rows_by_number.items():
        rows[number - 1] = text
    return rows


def calibration_screen(stage, failed_before=False, height=25):
    """The rows while calibrating; `stage` is how far it got: 1 upper left, 2 lower
    right, 3 confirmation."""
    rows = {6: UPPER_LEFT[0], 7: UPPER_LEFT[1]}
    if failed_before:
        # "Fehler! " ends in a blank, which a captured row does not show.
        rows.update({1: "Fehler!", 3: "Bitte noch einmal kalibrieren."})
    else:
        rows[1] = TITLE
    if stage >= 2:
        rows.update({11: LOWER_RIGHT[0], 12: LOWER_RIGHT[1]})
    if stage >= 3:
        rows[17] = CONFIRMATION
    return screen(rows, height)


def help_rows(rows):
    return rows[:4] == HELP


class JoydemoTerminalTest(unittest.TestCase):
    """One private tmux server and one virtual stick per test, both gone afterwards."""

    width, height = 80, 25
    sample_us = None

    def setUp(self):
        self.joydemo = os.environ["JOYDEMO"]
        self.work_dir = tempfile.mkdtemp(prefix="joydemo-e2e-")
        self.addCleanup(shutil.rmtree, self.work_dir, True)
        self.device = os.path.join(self.work_dir, "js0")

    def start(self, device=None):
        env = {"JOYDEMO_DEVICE": device or self.device}
        if self.sample_us is not None:
            env["JOYDEMO_SAMPLE_US"] = str(self.sample_us)
        command = write_session_script(self.work_dir, "joydemo", [self.joydemo], env)
        self.server = TmuxServer(self.width, self.height, command, self.work_dir)
        self.addCleanup(self.server.close)
        self.pane = self.server.pane()
        self.assertEqual(self.pane.info("pane_width"), str(self.width))
        self.assertEqual(self.pane.height(), self.height)

    def start_with_stick(self):
        self.stick = VirtualStick(self.device)
        self.addCleanup(self.stick.close)
        self.start()

    def read_file(self, name):
        with open(os.path.join(self.work_dir, name), encoding="utf-8") as source:
            return source.read()

    def exit_status(self):
        path = os.path.join(self.work_dir, "joydemo.status1")
        wait_for(lambda: os.path.exists(path), "joydemo to end", on_timeout=self.pane.dump)
        return int(self.read_file("joydemo.status1"))

    def assert_ended_and_restored(self):
        """Status 0, and the terminal as joydemo found it: the screen as before with the
        next line under it, cursor shown, full-screen view left, colours and mode back."""
        self.assertEqual(self.exit_status(), 0)
        rows = self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        self.assertEqual(rows[:2], [BEFORE, AFTER], self.pane.dump())
        self.assertTrue(all(row == "" for row in rows[2:]), self.pane.dump())
        self.assertEqual(self.pane.info("alternate_on"), "0")
        self.assertEqual(self.pane.info("cursor_flag"), "1")
        after_line = self.pane.styled()[1]
        self.assertTrue(all(cell.fg is None and cell.bg is None and not cell.bold and not cell.blink
                            for cell in after_line), "colours left set after the end")
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))

    # --- driving the calibration -------------------------------------------------

    def wait_screen(self, expected, description):
        return self.pane.wait_for_lines(lambda rows: rows == expected, description)

    def calibrate(self, upper_left=(-EXTREME, -EXTREME), lower_right=(EXTREME, EXTREME)):
        """Confirms both positions, with the stick at the two positions given; the check
        comes next."""
        self.stick.set(x=upper_left[0], y=upper_left[1])
        self.stick.press_and_release()
        self.pane.wait_for_row(11, LOWER_RIGHT[0])
        self.stick.set(x=lower_right[0], y=lower_right[1])
        self.stick.press_and_release()

    def finish_calibration(self):
        """Through the confirmation to the help screen, with a centred stick."""
        self.wait_screen(calibration_screen(3, height=self.height), "the confirmation")
        self.stick.centre()
        self.stick.press_and_release()
        return self.pane.wait_for_lines(lambda rows: help_rows(rows) and rows[9][19:20] == "@",
                                        "the help screen with the figure")

    def wait_figure_at(self, row, column):
        """Until the "@" shows there and nowhere else: every cell it left was blanked."""
        wait_for(lambda: self.pane.find("@") == [(row, column)],
                 f"the figure alone at row {row}, column {column}", on_timeout=self.pane.dump)


class NoJoystick(JoydemoTerminalTest):
    def test_message_under_the_command_and_one_key_ends_it(self):
        missing = os.path.join(self.work_dir, "missing")
        self.start(device=missing)
        rows = self.pane.wait_for_lines(lambda rows: rows[2] == "Beliebige Taste drücken...",
                                        "the no-joystick message")
        self.assertEqual(rows[:3], [BEFORE, "Kein Joystick am Computer angeschlossen!",
                                    "Beliebige Taste drücken..."])
        self.assertEqual(self.pane.info("alternate_on"), "0")
        self.pane.send_text("x")
        self.assertEqual(self.exit_status(), 0)
        rows = self.pane.wait_for_lines(lambda rows: AFTER in rows, "the shell to go on")
        # The key is not echoed, and nothing else of the screen changed; at the end, on
        # standard error, the place tried and why it failed.
        self.assertEqual(rows, screen({1: BEFORE, 2: "Kein Joystick am Computer angeschlossen!",
                                       3: "Beliebige Taste drücken...",
                                       4: f"joydemo: {missing} gibt es nicht.", 5: AFTER}))
        self.assertEqual(self.pane.info("cursor_flag"), "1")
        self.assertEqual(self.read_file("joydemo.stty_before"),
                         self.read_file("joydemo.stty_after1"))


class Calibration(JoydemoTerminalTest):
    def test_failed_check_then_good_calibration_then_break(self):
        self.start_with_stick()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.assertEqual(self.pane.info("alternate_on"), "1")
        styled = self.pane.styled()
        self.assertEqual((pc_foreground(styled[0][0]), pc_background(styled[0][0])), (WHITE, 0))
        self.assertEqual(pc_foreground(styled[5][0]), GREY)

        # Both positions confirmed with a centred stick: equal readings fail the check.
        self.calibrate(upper_left=(0, 0), lower_right=(0, 0))
        self.wait_screen(calibration_screen(1, failed_before=True), "the error screen")
        styled = self.pane.styled()
        self.assertEqual(pc_foreground(styled[0][0]), WHITE)
        self.assertEqual(pc_foreground(styled[2][0]), GREY)

        # A failure on one axis alone is enough.
        self.calibrate(upper_left=(-EXTREME, -EXTREME), lower_right=(EXTREME, -EXTREME))
        self.wait_screen(calibration_screen(1, failed_before=True), "the error screen again")
        self.pane.wait_for_row(11, "")

        self.calibrate()
        self.wait_screen(calibration_screen(3, failed_before=True), "the confirmation")

        # Break during a wait takes effect at the next text output: the help screen's.
        self.pane.send_keys("C-c")
        self.stick.press_and_release()
        self.assert_ended_and_restored()


class Figure(JoydemoTerminalTest):
    def test_moves_colours_characters_and_both_buttons_end_it(self):
        self.start_with_stick()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.calibrate()
        rows = self.finish_calibration()
        self.assertEqual(rows[4:], [""] * 5 + ["@".rjust(20)] + [""] * 15)
        help_cell, figure = self.pane.cell(1, 1), self.pane.cell(10, 20)
        self.assertEqual((pc_foreground(help_cell), pc_background(help_cell)), (WHITE, BLUE))
        self.assertEqual((pc_foreground(figure), pc_background(figure)), (WHITE, BLUE))

        self.stick.set(x=EXTREME)
        self.wait_figure_at(10, 80)
        self.stick.set(x=0)
        figure = self.pane.cell(10, 80)
        self.assertEqual((pc_foreground(figure), pc_background(figure)), (YELLOW, BLUE))

        # Down into the bottom right cell: nothing scrolls.
        self.stick.set(y=EXTREME)
        self.wait_figure_at(25, 80)
        self.stick.set(y=0)
        self.assertTrue(help_rows(self.pane.lines()), self.pane.dump())

        # Diagonally to the top left, over the first help line, which is not restored.
        self.stick.set(x=-EXTREME, y=-EXTREME)
        self.wait_figure_at(1, 1)
        self.stick.centre()
        rows = self.pane.lines()
        self.assertEqual(rows[0], "@")
        self.assertEqual(rows[1:4], HELP[1:])

        self.stick.set(fire_1=True)
        wait_for(lambda: pc_foreground(self.pane.cell(1, 1)) not in (YELLOW, None),
                 "a new colour of the figure", on_timeout=self.pane.dump)
        # Let go for long enough that no pass can find button 1 still down beside button 2.
        self.stick.set_for_the_poll(fire_1=False)

        self.stick.set(fire_2=True)
        wait_for(lambda: self.pane.lines()[0][:1] not in ("@", ""), "a new figure",
                 on_timeout=self.pane.dump)
        # Let go before the next move, or a character change could come on row 25.
        self.stick.set_for_the_poll(fire_2=False)
        # The line end after the figure on row 1 scrolls nothing.
        self.assertEqual(self.pane.lines()[1:4], HELP[1:])

        # In the bottom right cell each character change holds the wrap and then ends the
        # line: two rows scrolled per pass, a stray copy left behind every time, until
        # copies stand on every other row and everything else has scrolled away.
        self.stick.set(x=EXTREME, y=EXTREME)
        self.pane.wait_for_lines(lambda rows: rows[0] == "" and len(rows[24]) == 80 and
                                 rows[24].strip() == rows[24][79] != "",
                                 "the new figure alone in the bottom right cell")
        self.stick.centre()
        self.stick.set(fire_2=True)

        def copies_on_every_other_row(rows):
            return all(row[:79] == " " * 79 and len(row) == 80 and row[79] != " "
                       if number % 2 == 1 and number <= 23 else row == ""
                       for number, row in enumerate(rows, start=1))

        self.pane.wait_for_lines(copies_on_every_other_row, "stray copies after scrolling")
        self.stick.set(fire_2=False)

        self.stick.set(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class LargerTerminal(JoydemoTerminalTest):
    width, height = 90, 30
    BROWN = 6

    def border(self):
        rows = self.pane.styled()
        return {pc_background(rows[0][85]), pc_background(rows[27][3])}

    def test_border_colour_around_the_screen_and_redraw_after_resize(self):
        self.start_with_stick()
        self.pane.wait_for_row(6, UPPER_LEFT[0])
        self.assertEqual(self.border(), {0})
        self.calibrate()
        rows = self.finish_calibration()
        wait_for(lambda: self.border() == {self.BROWN}, "the brown border",
                 on_timeout=self.pane.dump)

        # Too small for a while, then large again: the whole screen comes back.
        self.server.run("resize-window", "-t", "e2e:0", "-x", "70", "-y", "20")
        self.pane.wait_for_lines(lambda now: len(now) == 20 and now != rows[:20],
                                 "a word about the smaller terminal")
        self.server.run("resize-window", "-t", "e2e:0", "-x", "90", "-y", "30")
        self.pane.wait_for_lines(lambda now: now == rows, "the screen redrawn")
        wait_for(lambda: self.border() == {self.BROWN}, "the border redrawn",
                 on_timeout=self.pane.dump)

        self.stick.set(fire_1=True, fire_2=True)
        self.assert_ended_and_restored()


class SlowFigure(JoydemoTerminalTest):
    # Ten passes a second, so that the figure is still on its way when Break comes.
    sample_us = 100000

    def test_break_during_a_move_ends_it(self):
        self.start_with_stick()
        self.wait_screen(calibration_screen(1), "the calibration screen")
        self.calibrate()
        self.finish_calibration()
        self.stick.set(x=EXTREME)
        wait_for(lambda: any(22 <= column < 70 for _, column in self.pane.find("@")),
                 "the figure on its way", on_timeout=self.pane.dump)
        self.pane.send_keys("C-c")
        self.assert_ended_and_restored()


if __name__ == "__main__":
    unittest.main()
