"""Selecting, swapping, moving, renaming, laying out and resizing windows and
panes from the command line, through the real server: select-window and its
next/previous/last forms, select-pane and last-pane, swap-pane, swap-window,
move-window, link-window, rename-window, select-layout with
next/previous-layout, rotate-window, resize-pane and resize-window, with the
hooks they run. Layouts are read back with #{window_layout} and the panes'
geometry."""
import pytest

from test_pane_commands import eventually, fails, ok

GEOMETRY = "#{pane_id}:#{pane_width}x#{pane_height}@#{pane_left},#{pane_top}"


def active_window(ferl, target="s"):
    lines = ok(ferl, "list-windows", "-t", target, "-F",
               "#{?window_active,#{window_index},}")
    return [line for line in lines if line][0]


def panes(ferl, target="s", fmt=GEOMETRY):
    return ok(ferl, "list-panes", "-t", target, "-F", fmt)


def pane_value(ferl, pane, fmt):
    """A format expanded for one pane, by its id."""
    for line in panes(ferl, pane, "#{pane_id} " + fmt):
        pane_id, _, value = line.partition(" ")
        if pane_id == pane:
            return value
    raise AssertionError(f"no pane {pane}")


def active_pane(ferl, target="s"):
    lines = panes(ferl, target, "#{?pane_active,#{pane_id},}")
    return [line for line in lines if line][0]


def window_value(ferl, target, fmt):
    """A format expanded for the window of target (through its first
    pane)."""
    return panes(ferl, target, fmt)[0]


def window_layout(ferl, target):
    return window_value(ferl, target, "#{window_layout}")


def option(ferl, name):
    r = ferl.run("show-options", "-gv", name)
    return r.stdout.strip() if r.status == 0 else ""


@pytest.fixture
def session(ferl):
    """A detached 80x24 session "s" with one window "w0"."""
    ok(ferl, "new-session", "-d", "-s", "s", "-n", "w0", "-x", "80", "-y",
       "24", "sleep 300")
    return ferl


def split(ferl, *args):
    return ok(ferl, "split-window", "-P", "-F", "#{pane_id}", *args,
              "sleep 300")[0]


def test_select_window_family_and_hooks(session):
    ferl = session
    for name in ("w1", "w2"):
        ok(ferl, "new-window", "-d", "-n", name, "sleep 300")
    ok(ferl, "set-hook", "-g", "after-select-window", "set -ga @sel x")
    ok(ferl, "set-hook", "-g", "session-window-changed", "set -ga @swc y")

    steps = [
        (("select-window", "-t", "s:2"), "2"),
        (("next-window", "-t", "s"), "0"),
        (("previous-window", "-t", "s"), "2"),
        (("last-window", "-t", "s"), "0"),
        # Next wins over previous and last.
        (("select-window", "-t", "s", "-n", "-p", "-l"), "1"),
        # -T on the current window goes to the last one.
        (("select-window", "-T", "-t", "s:1"), "0"),
        # Selecting the current window changes nothing but runs the hook.
        (("select-window", "-t", "s:0"), "0"),
    ]
    for args, want in steps:
        ok(ferl, *args)
        assert active_window(ferl) == want, args
    assert option(ferl, "@sel") == "x" * len(steps)
    assert eventually(lambda: option(ferl, "@swc") == "y" * 6), \
        option(ferl, "@swc")

    ok(ferl, "new-session", "-d", "-s", "one", "sleep 300")
    assert fails(ferl, "next-window", "-t", "one") == "no next window"
    assert fails(ferl, "previous-window", "-t", "one") == \
        "no previous window"
    assert fails(ferl, "last-window", "-t", "one") == "no last window"
    assert fails(ferl, "select-window", "-T", "-t", "one:0") == \
        "no last window"


def test_select_pane_and_last_pane(session):
    ferl = session
    first = active_pane(ferl)
    second = split(ferl, "-h", "-t", "s")
    ok(ferl, "set-hook", "-g", "after-select-pane", "set -ga @sel x")

    ok(ferl, "select-pane", "-L", "-t", "s")
    assert active_pane(ferl) == first
    # The active pane again, or no neighbour that way: no change, no hook.
    ok(ferl, "select-pane", "-t", first)
    ok(ferl, "select-pane", "-U", "-t", "s")
    assert active_pane(ferl) == first
    assert option(ferl, "@sel") == "x"

    ok(ferl, "last-pane", "-t", "s")
    assert active_pane(ferl) == second
    assert option(ferl, "@sel") == "x"

    ok(ferl, "select-pane", "-t", first, "-T", "#{session_name} left")
    assert pane_value(ferl, first, "#{pane_title}") == "s left"
    ok(ferl, "select-pane", "-t", second, "-P", "bg=blue")
    assert ok(ferl, "select-pane", "-t", second, "-g") == ["bg=blue"]
    assert fails(ferl, "select-pane", "-P", "bg=nosuch") == \
        "bad style: bg=nosuch"

    ok(ferl, "select-pane", "-m", "-t", second)
    assert pane_value(ferl, second, "#{pane_marked}") == "1"
    ok(ferl, "select-pane", "-M")
    assert pane_value(ferl, second, "#{pane_marked}") == "0"

    # Three panes and no last pane.
    third = split(ferl, "-t", second)
    fourth = split(ferl, "-t", third)
    ok(ferl, "kill-pane", "-t", third)
    assert active_pane(ferl) == fourth
    assert fails(ferl, "last-pane", "-t", "s") == "no last pane"


def test_swap_pane(session):
    ferl = session
    a = active_pane(ferl)
    b = split(ferl, "-h", "-t", "s")
    c = split(ferl, "-h", "-t", b)
    places = panes(ferl)

    # -D on the last pane swaps it with the first.
    ok(ferl, "swap-pane", "-D", "-t", c)
    assert [p.split(":")[0] for p in panes(ferl)] == [c, b, a]
    assert [p.split(":")[1] for p in panes(ferl)] == \
        [p.split(":")[1] for p in places]
    assert active_pane(ferl) == c

    # Across windows: each takes the other's place; the target window's
    # active pane is the one that came in.
    ok(ferl, "new-window", "-d", "-n", "w1", "sleep 300")
    d = panes(ferl, "s:1", "#{pane_id}")[0]
    ok(ferl, "swap-pane", "-s", "s:1.0", "-t", b)
    assert panes(ferl, "s:1", "#{pane_id}") == [b]
    assert d in panes(ferl, "s:0", "#{pane_id}")
    assert panes(ferl, "s:1", "#{pane_width}x#{pane_height}") == ["80x24"]
    assert active_pane(ferl, "s:0") == d

    # A pane with itself: nothing.
    ok(ferl, "swap-pane", "-s", a, "-t", a)


def test_swap_and_move_windows(session):
    ferl = session
    ok(ferl, "new-window", "-d", "-n", "w1", "sleep 300")
    ok(ferl, "new-session", "-d", "-s", "o", "-n", "o0", "sleep 300")

    ok(ferl, "swap-window", "-s", "s:0", "-t", "s:1")
    assert ok(ferl, "list-windows", "-t", "s", "-F", "#{window_name}") == \
        ["w1", "w0"]
    ok(ferl, "swap-window", "-d", "-s", "s:1", "-t", "o:0")
    assert window_value(ferl, "o", "#{window_name}") == "w0"
    assert window_value(ferl, "s", "#{window_name}") == "o0"

    ok(ferl, "new-session", "-d", "-t", "o", "-s", "g")
    assert fails(ferl, "swap-window", "-s", "o:0", "-t", "g:0") == \
        "can't move window, sessions are grouped"
    assert fails(ferl, "move-window", "-s", "o:0", "-t", "g:3") == \
        "can't link window: sessions are grouped"

    assert fails(ferl, "link-window", "-s", "s:0", "-t", "s:1") == \
        "can't link window: index in use: 1"
    ok(ferl, "link-window", "-d", "-s", "s:0", "-t", "s:5")
    assert ok(ferl, "list-windows", "-t", "s", "-F",
              "#{window_index}:#{window_name}") == ["0:w1", "1:o0", "5:w1"]
    ok(ferl, "link-window", "-k", "-s", "s:1", "-t", "s:5")
    assert ok(ferl, "list-windows", "-t", "s", "-F",
              "#{window_index}:#{window_name}#{?window_active,*,}") == \
        ["0:w1", "1:o0", "5:o0*"]

    ok(ferl, "move-window", "-s", "o:0", "-t", "s:3")
    assert ok(ferl, "list-windows", "-t", "s", "-F",
              "#{window_index}:#{window_name}") == \
        ["0:w1", "1:o0", "3:w0", "5:o0"]
    ok(ferl, "select-window", "-t", "s:0")
    ok(ferl, "move-window", "-a", "-s", "s:3", "-t", "s:")
    ok(ferl, "move-window", "-r", "-t", "s")
    assert ok(ferl, "list-windows", "-t", "s", "-F",
              "#{window_index}:#{window_name}") == \
        ["0:w1", "1:w0", "2:o0", "3:o0"]

    # There is no -b: a window goes after the current one only (-a).
    assert fails(ferl, "move-window", "-b", "-s", "s:3", "-t", "s:") == \
        "usage: move-window [-dkr] [-s src-window] [-t dst-window]"
    assert fails(ferl, "link-window", "-b", "-s", "s:3", "-t", "s:") == \
        "usage: link-window [-dk] [-s src-window] [-t dst-window]"

    ok(ferl, "rename-window", "-t", "s:1", "#{session_name}-renamed")
    assert window_value(ferl, "s:1", "#{window_name}") == "s-renamed"
    assert ok(ferl, "show-options", "-wv", "-t", "s:1",
              "automatic-rename") == ["off"]


def test_select_layout_and_undo(session):
    ferl = session
    a = active_pane(ferl)
    b = split(ferl, "-t", "s")
    c = split(ferl, "-t", b)
    start = window_layout(ferl, "s")
    ok(ferl, "set-hook", "-g", "window-layout-changed", "set -ga @lc x")
    ids = [int(p[1:]) for p in (a, b, c)]

    # Never a preset, no argument, no -o: nothing changes but the undo,
    # which now holds the current layout.
    ok(ferl, "select-layout", "-t", "s")
    assert option(ferl, "@lc") == ""
    ok(ferl, "select-layout", "-t", "s", "-o")
    assert window_layout(ferl, "s") == start

    ok(ferl, "select-layout", "-t", "s", "even-horizontal")
    body = "80x24,0,0{26x24,0,0,%d,26x24,27,0,%d,26x24,54,0,%d}" % \
        tuple(ids)
    assert window_layout(ferl, "s").split(",", 1)[1] == body
    assert panes(ferl) == ["%s:26x24@0,0" % a, "%s:26x24@27,0" % b,
                           "%s:26x24@54,0" % c]
    assert eventually(lambda: option(ferl, "@lc"))

    ok(ferl, "next-layout", "-t", "s")
    assert [p.split(":")[1] for p in panes(ferl)] == \
        ["80x7@0,0", "80x7@0,8", "80x8@0,16"]
    ok(ferl, "previous-layout", "-t", "s")
    assert window_layout(ferl, "s").split(",", 1)[1] == body

    # -o goes back to the layout before; again comes back.
    ok(ferl, "select-layout", "-t", "s", "-o")
    assert [p.split(":")[1] for p in panes(ferl)] == \
        ["80x7@0,0", "80x7@0,8", "80x8@0,16"]
    ok(ferl, "select-layout", "-t", "s", "-o")
    assert window_layout(ferl, "s").split(",", 1)[1] == body

    ok(ferl, "select-layout", "-t", "s", start)
    assert window_layout(ferl, "s") == start
    assert fails(ferl, "select-layout", "-t", "s", "bogus") == \
        "can't set layout: bogus"
    assert window_layout(ferl, "s") == start
    ok(ferl, "select-layout", "-t", "s", "-o")
    assert window_layout(ferl, "s").split(",", 1)[1] == body

    ok(ferl, "resize-pane", "-t", a, "-x", "10")
    ok(ferl, "select-layout", "-E", "-t", a)
    assert [p.split(":")[1] for p in panes(ferl)] == \
        ["26x24@0,0", "26x24@27,0", "26x24@54,0"]


def test_rotate_window(session):
    ferl = session
    a = active_pane(ferl)
    b = split(ferl, "-h", "-t", "s")
    c = split(ferl, "-h", "-t", b)
    ok(ferl, "select-layout", "-t", "s", "even-horizontal")
    ok(ferl, "select-pane", "-t", a)

    def by_place():
        rows = panes(ferl, "s", "#{pane_left} #{pane_id}")
        return [r.split()[1] for r in sorted(rows, key=lambda r:
                                             int(r.split()[0]))]

    ok(ferl, "rotate-window", "-t", "s")
    assert by_place() == [b, c, a]
    assert active_pane(ferl) == b
    ok(ferl, "rotate-window", "-D", "-t", "s")
    assert by_place() == [a, b, c]
    assert active_pane(ferl) == a


def test_resize_pane(session):
    ferl = session
    a = active_pane(ferl)
    b = split(ferl, "-h", "-t", "s")

    def widths():
        return [int(p.split(":")[1].split("x")[0]) for p in panes(ferl)]

    for args, want in [(("-x", "50%"), 40), (("-x", "1%"), 1),
                       (("-x", "30"), 30), (("-R", "5"), 35),
                       (("-L", "-R", "10"), 25)]:
        ok(ferl, "resize-pane", "-t", a, *args)
        assert widths()[0] == want, args
    ok(ferl, "resize-pane", "-t", b, "-L", "5")
    assert widths() == [20, 59]

    ok(ferl, "resize-pane", "-Z", "-t", b)
    assert window_value(ferl, "s", "#{window_zoomed_flag}") == "1"
    assert active_pane(ferl) == b
    ok(ferl, "resize-pane", "-Z", "-t", b)
    assert window_value(ferl, "s", "#{window_zoomed_flag}") == "0"

    assert fails(ferl, "resize-pane", "-x", "0") == "width too small"
    assert fails(ferl, "resize-pane", "-y", "x%") == "height invalid"
    assert fails(ferl, "resize-pane", "-L", "0") == "adjustment too small"


def test_resize_window(session):
    ferl = session
    split(ferl, "-h", "-t", "s")

    def size():
        return window_value(ferl, "s",
                            "#{window_width}x#{window_height} "
                            "#{window-size}")

    ok(ferl, "resize-window", "-t", "s", "-x", "100", "-y", "30")
    assert size() == "100x30 manual"
    assert [p.split(":")[1] for p in panes(ferl)] == \
        ["50x30@0,0", "49x30@51,0"]
    ok(ferl, "resize-window", "-t", "s", "-L", "200")
    assert size() == "100x30 manual"
    ok(ferl, "resize-window", "-t", "s", "-U", "10")
    assert size() == "100x20 manual"
    assert fails(ferl, "resize-window", "-x", "10001") == "width too large"
