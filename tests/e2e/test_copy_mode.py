"""Copy mode through the real server: copy-mode and its flags, its
commands run with send-keys -X or typed on an attached terminal, read back
with list-panes formats, capture-pane, paste buffers and the terminal."""
import re

import pytest

from waiting import wait_until

MODE = "#{pane_mode}|#{scroll_position}|#{copy_cursor_x},#{copy_cursor_y}"


def ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, (args, r.stderr)
    return r.stdout


def pane(ferl, fmt=MODE):
    return ok(ferl, "list-panes", "-t", "s", "-F", fmt).rstrip("\n")


def attached(ferl, program, shown):
    """A terminal attached to a new session s running program, once it
    shows the text shown."""
    screen = ferl.spawn("new-session", "-s", "s", program)
    wait_until(lambda: ferl.run("list-clients").stdout.strip() != "",
               timeout=20, what="a client attached")
    screen.wait_for(shown)
    return screen


@pytest.mark.parametrize("respawned", [False, True])
def test_output_waits_while_copy_mode_is_on(ferl, respawned):
    # The program writes "after" (and says so) once told to; copy mode
    # holds it back, and it appears once the mode ends. Also after the
    # pane's program was respawned while the pane was in copy mode.
    go, done = ferl.tmpdir / "go", ferl.tmpdir / "done"
    script = ferl.tmpdir / "p.sh"
    script.write_text("echo before\n"
                      f"while [ ! -e {go} ]; do sleep 0.05; done\n"
                      f"echo after; touch {done}; exec sleep 300\n")
    first = "exec sleep 300" if respawned else f"sh {script}"
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10", first)
    if respawned:
        ok(ferl, "copy-mode", "-t", "s")
        ok(ferl, "respawn-pane", "-k", "-t", "s", f"sh {script}")
    captured = lambda: ok(ferl, "capture-pane", "-p", "-t", "s")
    wait_until(lambda: "before" in captured(), what="the first line")

    ok(ferl, "copy-mode", "-t", "s")
    assert pane(ferl).startswith("copy-mode|0|")
    go.touch()
    wait_until(done.exists, what="the program's second line")
    assert "after" not in captured()

    ok(ferl, "copy-mode", "-q", "-t", "s")
    assert pane(ferl, "#{pane_mode}") == ""
    wait_until(lambda: "after" in captured(), what="the held output")


def test_what_is_sent_to_the_program_still_goes_in_copy_mode(ferl):
    # Only the program's output is held back: a paste reaches it at once.
    out = ferl.tmpdir / "in"
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10",
       f"cat > {out}")
    ok(ferl, "copy-mode", "-t", "s")
    ok(ferl, "set-buffer", "typed\n")
    ok(ferl, "paste-buffer", "-t", "s")
    wait_until(lambda: out.exists() and out.read_text() == "typed\n",
               what="the pasted line")
    assert pane(ferl, "#{pane_mode}") == "copy-mode"


def test_copy_mode_pages_up_and_leaves(ferl):
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10",
       "seq 100; exec sleep 300")
    wait_until(lambda: "100" in ok(ferl, "capture-pane", "-p", "-t", "s"),
               what="the output")
    ok(ferl, "copy-mode", "-u", "-t", "s")
    assert pane(ferl).startswith("copy-mode|8|")
    # Again on a pane already in copy mode: one more page.
    ok(ferl, "copy-mode", "-u", "-t", "s")
    assert pane(ferl).startswith("copy-mode|16|")
    ok(ferl, "copy-mode", "-q", "-t", "s")
    assert pane(ferl, "#{pane_mode}") == ""


@pytest.mark.parametrize("keys,expected", [("emacs", "bet"), ("vi", "beta")])
def test_search_select_and_copy(ferl, keys, expected):
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10",
       "printf 'alpha beta\\ngamma delta\\n'; exec sleep 300")
    wait_until(lambda: "delta" in ok(ferl, "capture-pane", "-p", "-t", "s"),
               what="the output")
    ok(ferl, "set", "-gw", "mode-keys", keys)
    ok(ferl, "copy-mode", "-t", "s")
    ok(ferl, "send-keys", "-t", "s", "-X", "search-backward", "BETA")
    # An upper-case letter makes case count: nothing found.
    assert pane(ferl).endswith("|0,2")
    ok(ferl, "send-keys", "-t", "s", "-X", "search-backward", "beta")
    assert pane(ferl).endswith("|6,0")
    ok(ferl, "send-keys", "-t", "s", "-X", "begin-selection")
    ok(ferl, "send-keys", "-t", "s", "-X", "-N", "3", "cursor-right")
    ok(ferl, "send-keys", "-t", "s", "-X", "copy-selection-and-cancel")
    assert pane(ferl, "#{pane_mode}") == ""
    assert ok(ferl, "show-buffer") == expected


def test_copy_pipe_writes_the_selection(ferl):
    out = ferl.tmpdir / "out"
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10",
       "printf 'one two\\n'; exec sleep 300")
    wait_until(lambda: "two" in ok(ferl, "capture-pane", "-p", "-t", "s"),
               what="the output")
    ok(ferl, "copy-mode", "-t", "s")
    ok(ferl, "send-keys", "-t", "s", "-X", "history-top")
    ok(ferl, "send-keys", "-t", "s", "-X", "select-line")
    ok(ferl, "send-keys", "-t", "s", "-X", "copy-pipe-and-cancel",
       f"cat > {out}")
    wait_until(lambda: out.exists() and out.read_text() == "one two",
               what="the pipe's file")
    assert ok(ferl, "show-buffer") == "one two"


def test_run_shell_output_for_a_pane_is_shown_in_view_mode(ferl):
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "40", "-y", "10",
       "exec sleep 300")
    assert ok(ferl, "run-shell", "-t", "s", "echo first; echo second") == ""
    wait_until(lambda: pane(ferl, "#{pane_mode}") == "view-mode",
               what="view mode")
    assert pane(ferl, "#{copy_cursor_line}").startswith("first ")
    ok(ferl, "send-keys", "-t", "s", "-X", "cursor-down")
    assert pane(ferl, "#{copy_cursor_line}") == "second"
    ok(ferl, "send-keys", "-t", "s", "-X", "cancel")
    assert pane(ferl, "#{pane_mode}") == ""


def test_attached_terminal_shows_copy_mode(ferl):
    screen = attached(ferl, "seq 50; exec sleep 300", "50")
    ok(ferl, "copy-mode", "-t", "s")
    rows = screen.wait_for(
        lambda rows: re.search(r" \[0/\d+\]$", rows[0]) is not None)
    hsize = re.search(r"\[0/(\d+)\]$", rows[0]).group(1)
    ok(ferl, "send-keys", "-t", "s", "-X", "search-backward", "4")
    screen.wait_for(lambda rows: re.search(
        r"\(1/\d+ results\) \[0/" + hsize + r"\]$", rows[0]) is not None)
    ok(ferl, "send-keys", "-t", "s", "-X", "-N", "3", "scroll-up")
    screen.wait_for(lambda rows: rows[0].endswith(f"[3/{hsize}]"))
    ok(ferl, "send-keys", "-t", "s", "-X", "cancel")
    screen.wait_for(lambda rows: not rows[0].endswith("]"))
    assert ferl.run("detach-client").status == 0
    screen.wait_exit()


def test_typed_search_through_the_prompt(ferl):
    # The copy-mode bindings open the command prompt; what is typed there
    # becomes the search.
    screen = attached(ferl, "seq 50; exec sleep 300", "50")
    ok(ferl, "set", "-g", "mode-keys", "vi")
    screen.send(b"\x02[")
    screen.wait_for(lambda rows: re.search(r" \[0/\d+\]$", rows[0]))
    screen.send(b"?")
    screen.wait_for(lambda rows: rows[-1].startswith("(search up)"))
    screen.send(b"4\r")
    screen.wait_for(lambda rows: re.search(r"\(1/\d+ results\)", rows[0]))
    assert pane(ferl, "#{pane_search_string}") == "4"
    screen.send(b"q")
    screen.wait_for(lambda rows: not rows[0].endswith("]"))
    assert pane(ferl, "#{pane_in_mode}") == "0"
    assert ferl.run("detach-client").status == 0
    screen.wait_exit()


def test_mouse_drag_selects_and_copies(ferl):
    # Dragging over a pane enters copy mode and selects; letting go copies
    # the selection to a buffer and leaves.
    screen = attached(ferl, "printf 'alpha beta gamma\\n'; exec sleep 300",
                      "alpha beta gamma")
    ok(ferl, "set", "-g", "mouse", "on")
    # Press on "b" of beta (column 7, row 1) and drag to the space after
    # it (emacs keys: the selection ends before the cursor).
    screen.send("\033[<0;7;1M\033[<32;8;1M\033[<32;11;1M")
    wait_until(lambda: pane(ferl, "#{pane_in_mode}") == "1",
               what="copy mode from the drag")
    screen.send("\033[<0;11;1m")
    wait_until(lambda: ferl.run("show-buffer").stdout == "beta",
               what="the selection copied")
    assert pane(ferl, "#{pane_in_mode}") == "0"


def test_mouse_wheel_enters_scrolls_and_leaves(ferl):
    # With the mouse on, the wheel over a pane enters copy mode (-e) and
    # scrolls five lines a step; back at the bottom the mode ends.
    screen = attached(ferl, "seq 50; exec sleep 300", "50")
    ok(ferl, "set", "-g", "mouse", "on")
    up, down = "\033[<64;5;5M", "\033[<65;5;5M"
    screen.send(up)
    wait_until(lambda: pane(ferl, "#{pane_mode}|#{scroll_position}")
               == "copy-mode|0", what="copy mode from the wheel")
    screen.send(up + up)
    wait_until(lambda: pane(ferl, "#{scroll_position}") == "10",
               what="two steps up")
    screen.wait_for(lambda rows: rows[0].endswith("]") and "[10/" in rows[0])
    screen.send(down + down)
    wait_until(lambda: pane(ferl, "#{pane_in_mode}") == "0",
               what="the mode left at the bottom")
    assert ferl.run("detach-client").status == 0
    screen.wait_exit()
