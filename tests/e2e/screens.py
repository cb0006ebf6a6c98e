"""What the tests expect to see: joydemo's German screen texts as a captured pane shows
them, and joypad's state line."""

from tmux_pane import wait_for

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
NO_JOYSTICK = ["Kein Joystick am Computer angeschlossen!", "Beliebige Taste drücken..."]
# The last line of the report of a run without a joystick, and of a --list that takes none.
STICK_HINT = "joydemo: Ohne Joystick: joypad in einem zweiten Terminal starten, dann joydemo."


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


def status_line(pane):
    """The state line of the joypad running in `pane`, or "" while none shows one. A
    running joypad keeps the cursor at the start of its line; one that ended left its
    last line above the cursor, and a joypad started after it has not drawn its own
    until the cursor is on a state line again. That old line may well say "reading":
    taken for the new joypad's, it would send keys before any reader could see them."""
    cursor_row = pane.info("cursor_y")
    rows = pane.lines()
    if pane.info("cursor_y") != cursor_row:
        return ""  # the screen moved between the two looks
    row = rows[int(cursor_row)] if int(cursor_row) < len(rows) else ""
    return row if row.startswith("X ") else ""


def wait_status(pane, *parts, reader=None):
    """Until joypad's state line holds every one of `parts`. With a `reader` (a function
    that reads the FIFO), it reads as it waits: joypad plays a key only once the reader has
    taken the one before, so a reader that reads only afterwards holds the next key back."""
    def shown():
        if reader is not None:
            reader()
        line = status_line(pane)
        return all(part in line for part in parts) and line
    return wait_for(shown, f"joypad to show {parts}", on_timeout=pane.dump)
