"""The older build's single status line on an attached client: the window
list between status-left and status-right, scrolled with arrows on a
narrow terminal, and the size of a window smaller than the terminal."""
from test_tty_output import wait_attached
from waiting import wait_until

CONFIG = """\
set -g status on
set -g status-style default
set -g status-left "[L]"
set -g status-right "[R]"
setw -g window-status-format "#I:#W"
setw -g window-status-current-format "#I:#W"
setw -g window-status-current-style default
setw -g window-status-separator " "
"""


def status_is(screen, text):
    """Waits for the last row to read text (xterm.js keeps what was
    right of a terminal made narrower, so only its width counts)."""
    screen.wait_for(lambda rows: len(rows) == screen.rows_count and
                    rows[-1][:screen.cols].rstrip() == text.rstrip())


def start(older_ferl, cols, rows=8):
    screen = older_ferl.spawn("new-session", "-s", "s", "-n", "aaa",
                              "sleep 100000", cols=cols, rows=rows)
    wait_attached(older_ferl)
    # Sourced once attached: the configuration file is loaded only when the
    # first client is the only one, which the wait above may spoil.
    settings = older_ferl.tmpdir / "status.conf"
    settings.write_text(CONFIG)
    assert older_ferl.run("source-file", str(settings)).status == 0
    return screen


def test_status_line_scrolls_to_the_current_window(older_ferl):
    screen = start(older_ferl, 30)
    for name in ("bbb", "ccc", "ddd"):
        assert older_ferl.run("new-window", "-d", "-n", name,
                              "sleep 100000").status == 0
    status_is(screen, "[L]0:aaa 1:bbb 2:ccc 3:ddd [R]")

    screen.resize(16, 8)
    older_ferl.run("refresh-client", "-S")
    status_is(screen, "[L]0:aaa 1:b>[R]")
    older_ferl.run("select-window", "-t", ":1")
    status_is(screen, "[L]<aa 1:bbb>[R]")
    older_ferl.run("select-window", "-t", ":3")
    status_is(screen, "[L]<ccc 3:ddd[R]")

    # A click lands on the window drawn there, scrolled as the list is.
    older_ferl.run("set", "-g", "mouse", "on")
    screen.send("\033[<0;6;8M\033[<0;6;8m")
    status_is(screen, "[L]<bb 2:ccc>[R]")
    assert older_ferl.run("display-message", "-p", "#{window_index}"
                          ).stdout.strip() == "2"

    # Both sides fill a terminal that narrow: the line is blank.
    screen.resize(6, 8)
    status_is(screen, "")


def test_smaller_window_shows_its_size(older_ferl):
    big = start(older_ferl, 80, rows=24)
    # The window takes the size of the smaller client where the option
    # that chooses it exists.
    older_ferl.run("set", "-g", "window-size", "smallest")
    small = older_ferl.spawn("attach-session", "-t", "s", cols=40, rows=12)
    wait_until(lambda: older_ferl.run(
        "display-message", "-p", "-t", "s", "#{window_width}x#{window_height}"
    ).stdout.strip() == "40x11", timeout=20, what="the window resized")
    big.wait_for("(size 40x11 from a smaller client)")
    rows = big.lines()
    # At the right of the last row above the status line.
    assert rows[22].endswith("(size 40x11 from a smaller client)"), rows
    small.close()
