"""What an attached client's terminal shows: every pane in its place with
the borders between them, the status line from the default formats,
messages over it, and the detach notice at the end.

The user's terminal is xterm.js (headless); the panes' contents are what
capture-pane reports.
"""
import time

import pytest

from test_tty_output import cells, pane_geometry, pane_rows, wait_attached
from waiting import wait_until

PRINTER = "sh -c 'printf \"{text}\\n\"; seq 1 {n}; exec sleep 100000'"


def panes(ferl):
    r = ferl.run("list-panes", "-F", "#{pane_id}")
    return r.stdout.split()


def char_at(screen, x, y):
    return cells(screen)[y][x][0] or " "


def wait_matches(ferl, screen, top_shift=0):
    """Waits until every pane shows on the terminal as capture-pane has it."""
    def check():
        for target in panes(ferl):
            left, top, width, height = pane_geometry(ferl, target)
            want = ferl.run("capture-pane", "-p", "-t",
                            target).stdout.split("\n")[:height]
            want = [line.rstrip() for line in want]
            want += [""] * (height - len(want))
            got = pane_rows(screen, left, top + top_shift, width, height)
            if got != want:
                return False
        return True
    wait_until(check, timeout=20, what="the panes drawn as captured")


def start(ferl, text="left", n=3):
    screen = ferl.spawn("new-session", "-s", "work",
                        PRINTER.format(text=text, n=n))
    wait_attached(ferl)
    return screen


def test_two_panes_side_by_side(ferl):
    screen = start(ferl)
    assert ferl.run("split-window", "-h", "-t", "%0",
                    PRINTER.format(text="right", n=5)).status == 0
    wait_matches(ferl, screen)
    left, top, width, height = pane_geometry(ferl, "%0")
    border = left + width
    wait_until(lambda: all(char_at(screen, border, y) == "│"
                           for y in range(height)),
               timeout=20, what="the vertical border")


def test_three_panes_with_tees(ferl):
    screen = start(ferl)
    assert ferl.run("split-window", "-h", "-t", "%0",
                    PRINTER.format(text="right", n=5)).status == 0
    assert ferl.run("split-window", "-v", "-t", "%1",
                    PRINTER.format(text="below", n=2)).status == 0
    wait_matches(ferl, screen)
    l0, t0, w0, h0 = pane_geometry(ferl, "%0")
    l1, t1, w1, h1 = pane_geometry(ferl, "%1")
    border_x, border_y = l0 + w0, t1 + h1

    def drawn():
        rows = cells(screen)
        at = [[(c[0] or " ") for c in row] for row in rows]
        return (at[border_y][border_x] == "├" and
                all(at[border_y][x] == "─" for x in range(l1, l1 + w1)) and
                all(at[y][border_x] == "│" for y in range(h0)
                    if y != border_y))
    wait_until(drawn, timeout=20, what="borders with a tee")


def test_status_line_at_the_top_shifts_everything(ferl):
    screen = start(ferl)
    assert ferl.run("split-window", "-h", "-t", "%0",
                    PRINTER.format(text="right", n=5)).status == 0
    assert ferl.run("set", "-g", "status-position", "top").status == 0
    wait_matches(ferl, screen, top_shift=1)
    wait_until(lambda: screen.lines()[0].startswith("[work] 0:"),
               timeout=20, what="the status line on the first row")
    left, top, width, height = pane_geometry(ferl, "%0")
    assert char_at(screen, left + width, 1) == "│"


def test_attach_shows_the_status_line_and_detach_says_so(ferl):
    screen = start(ferl)
    rows = screen.wait_for(lambda rows: len(rows) == 24 and
                           rows[23].startswith("[work] 0:"))
    status = rows[23]
    assert "0:sh*" in status or "0:seq*" in status or "0:sleep*" in status
    # The clock and host on the right, as the default formats say.
    assert time.strftime("%d-%b-%y") in status

    assert ferl.run("detach-client").status == 0
    screen.wait_exit()
    assert b"[detached (from session work)]" in bytes(screen.output)


def test_a_message_covers_the_status_line_for_display_time(ferl):
    screen = start(ferl)
    assert ferl.run("set", "-g", "visual-bell", "on").status == 0
    assert ferl.run("set", "-g", "display-time", "1500").status == 0
    screen.wait_for(lambda rows: len(rows) == 24 and
                    rows[23].startswith("[work] 0:"))
    assert ferl.run("new-window", "-d", "-t", "work:1",
                    "sleep 0.3; printf '\\a'; exec sleep 100000").status == 0
    screen.wait_for(lambda rows: len(rows) == 24 and
                    rows[23].startswith("Bell in window 1"))
    # After display-time the status line is back, the window marked.
    rows = screen.wait_for(lambda rows: len(rows) == 24 and
                           rows[23].startswith("[work] 0:"), timeout=10)
    assert "1:sleep!" in rows[23] or "1:sh!" in rows[23]
