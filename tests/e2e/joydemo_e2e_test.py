"""joydemo in a real terminal (tmux), driven by a FIFO as its joystick."""

import os
import unittest

from base_cases import JoydemoTerminalTest
from js_event import EXTREME
from screens import HELP, STICK_HINT, UPPER_LEFT, calibration_screen, help_rows, screen
from session_script import BEFORE, AFTER
from tmux_pane import wait_for, pc_foreground, pc_background

YELLOW, WHITE, BLUE, GREY = 14, 15, 1, 7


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
                                       4: f"joydemo: {missing} gibt es nicht.",
                                       5: STICK_HINT, 6: AFTER}))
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
