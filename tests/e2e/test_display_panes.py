"""display-panes on a real attached terminal: the pane numbers in big
digits (read with pyte from the bytes the client wrote, for the colours),
a digit choosing the pane, any other key closing the numbers and then
acting as usual."""
import pyte

from test_session_commands import ok, wait_until


def active_pane(ferl):
    out = ok(ferl.run("list-panes", "-t", "t",
                      "-F", "#{pane_index}#{?pane_active,*,}"))
    return [line for line in out.split() if line.endswith("*")][0][:-1]


def backgrounds(screen, rows):
    """The background colour name of each cell of the given rows."""
    term = pyte.Screen(screen.cols, screen.rows_count)
    pyte.ByteStream(term).feed(bytes(screen.output))
    return {y: [term.buffer[y][x].bg for x in range(screen.cols)]
            for y in rows}


def two_panes(ferl):
    # The pane runs cat, so a key that reaches it is echoed.
    screen = ferl.spawn("new-session", "-s", "t", "cat")
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    ok(ferl.run("split-window", "-v", "-t", "t", "cat"))
    ok(ferl.run("set-option", "-t", "t", "display-panes-time", "100000"))
    return screen


def test_a_digit_chooses_the_pane(ferl):
    screen = two_panes(ferl)
    assert active_pane(ferl) == "1"
    screen.send(b"\x02q")   # prefix q
    # Each 80x11 pane: its size at its top right, its number in big
    # digits in the middle (the active pane red, the other blue).
    screen.wait_for(lambda rows: rows[0].endswith("80x11") and
                    rows[12].endswith("80x11"))
    bg = backgrounds(screen, [3, 15])
    assert bg[3][37:42] == ["blue"] * 5      # the top of a "0"
    assert bg[15][37:42] == ["default"] * 4 + ["red"]  # of a "1"
    assert bg[3][36] == bg[3][42] == "default"

    screen.send(b"0")
    screen.wait_for(lambda rows: not rows[0].endswith("80x11"))
    wait_until(lambda: active_pane(ferl) == "0")


def test_other_keys_close_the_numbers(ferl):
    screen = two_panes(ferl)
    # A digit naming no pane closes them and runs nothing.
    ok(ferl.run("display-panes", "-b", "-d", "0", "select-pane -t '%%' -T x"))
    screen.wait_for(lambda rows: rows[0].endswith("80x11"))
    screen.send(b"7")
    screen.wait_for(lambda rows: not rows[0].endswith("80x11"))
    assert active_pane(ferl) == "1"

    # A letter closes them and reaches the pane as usual.
    ok(ferl.run("display-panes", "-b", "-d", "0"))
    screen.wait_for(lambda rows: rows[0].endswith("80x11"))
    screen.send(b"z")
    screen.wait_for(lambda rows: rows[12].startswith("z"))
    assert not screen.lines()[0].endswith("80x11")
    assert active_pane(ferl) == "1"


def test_small_panes_show_text_and_the_delay_ends_them(ferl):
    screen = two_panes(ferl)
    ok(ferl.run("resize-pane", "-t", "t.0", "-y", "3"))
    ok(ferl.run("display-panes", "-b", "-d", "3000"))
    # Three rows: the number as text in the middle, in no box.
    screen.wait_for(lambda rows: rows[1] == " " * 40 + "0")
    screen.wait_for(lambda rows: rows[1] == "", timeout=10)


def test_numbers_follow_the_view(ferl):
    # A window wider than the terminal: the right pane is cut at the
    # terminal's edge and its number and size fit in what shows of it.
    screen = ferl.spawn("new-session", "-s", "t", "cat")
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    ok(ferl.run("split-window", "-h", "-t", "t", "cat"))
    ok(ferl.run("resize-window", "-t", "t", "-x", "120"))
    ok(ferl.run("set-option", "-t", "t", "status-position", "top"))
    assert ok(ferl.run("list-panes", "-t", "t", "-F",
                       "#{pane_left}:#{pane_width}x#{pane_height}")
              ).split() == ["0:60x23", "61:59x23"]
    ok(ferl.run("display-panes", "-b", "-d", "0"))
    # Below the status line: the sizes at the right of what shows of
    # each pane, the right one's 19 columns holding its "1" in the middle.
    rows = screen.wait_for(lambda rows: rows[1].endswith("59x23"))
    assert rows[1][55:60] == "60x23" and len(rows[1]) == 80
    bg = backgrounds(screen, [10])
    assert bg[10][27:32] == ["blue"] * 5
    assert bg[10][70:72] == ["default", "red"]
