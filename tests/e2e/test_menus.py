"""Menus over an attached client: display-menu's items, keys and place, the
default window menu, and closing without a choice."""
import subprocess

from test_session_commands import ok, wait_until


def attach(ferl, cols=80, rows=24):
    screen = ferl.spawn("new-session", "-s", "t", "exec sleep 60",
                        cols=cols, rows=rows)
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    screen.wait_for(lambda rows: "[t]" in rows[-1])
    return screen


def window_name(ferl):
    return ok(ferl.run("display-message", "-p", "-t", "t",
                       "#{window_name}")).strip()


def menu_shown(rows):
    return any("Rename" in r for r in rows)


def test_an_item_key_runs_its_expanded_command(ferl):
    screen = attach(ferl)
    ok(ferl.run("bind-key", "m", "display-menu", "-T", "#{session_name} menu",
                "-xR", "-yS",
                "Rename", "r", "rename-window -- 'done-#{session_name}'",
                "", "Other", "o", "display-message other"))
    screen.send(b"\x02m")
    rows = screen.wait_for(menu_shown)
    # Flush with the right edge, ending just above the status line: a box
    # of 10 + 4 columns by 3 + 2 rows.
    assert "t menu" in rows[18]
    assert rows[19].endswith("Rename (r) │")
    assert rows[19][66] == "│"
    assert rows[21][66:] == "│ Other  (o) │"
    assert rows[22][66:] == "└" + "─" * 12 + "┘"

    screen.send(b"r")
    wait_until(lambda: window_name(ferl) == "done-t")
    screen.wait_for(lambda rows: not menu_shown(rows))


def test_prefix_lt_shows_the_window_menu(ferl):
    screen = attach(ferl)
    # A name the pane's program could have chosen: quotes and a job.
    marker = ferl.tmpdir / "ran"
    name = f"a'b \"c ##(touch {marker})"
    ok(ferl.run("rename-window", "-t", "t", name))
    shown = name.replace("##", "#")
    assert window_name(ferl) == shown

    screen.send(b"\x02<")
    screen.wait_for("Swap Left")
    rows = screen.lines()
    assert any(f"0:{shown}" in r for r in rows)
    # Rename: the prompt holds the name as it is, and taking it as it
    # stands leaves the name as it was and runs nothing.
    screen.send(b"n")
    screen.wait_for(lambda rows:
                    rows[-1].rstrip() == "(rename-window) " + name)
    screen.send(b"\r")
    screen.wait_for(lambda rows: "Swap Left" not in "".join(rows) and
                    "(rename-window)" not in rows[-1])
    assert window_name(ferl) == shown
    assert not marker.exists()

    # Another item: a new window after this one.
    screen.send(b"\x02<")
    screen.wait_for("New After")
    screen.send(b"w")
    wait_until(lambda: len(ok(ferl.run("list-windows", "-t", "t"))
                           .splitlines()) == 2)


def test_escape_closes_and_the_command_goes_on(ferl):
    screen = attach(ferl)
    client = ok(ferl.run("list-clients", "-F", "#{client_name}")).strip()
    waiting = subprocess.Popen(
        ferl.argv(["display-menu", "-c", client, "-x", "200", "-y", "P",
                   "Rename", "r", "rename-window x"]),
        env=ferl.env, cwd=ferl.tmpdir, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    try:
        rows = screen.wait_for(menu_shown)
        # Past the right edge: moved left to end there; -yP puts its last
        # row on the pane's last.
        assert rows[22].endswith("┘") and rows[22][66] == "└"
        # The command waits while the menu shows.
        assert waiting.poll() is None
        screen.send(b"\x1b")
        screen.wait_for(lambda rows: not menu_shown(rows))
        out, err = waiting.communicate(timeout=10)
        assert (waiting.returncode, err) == (0, b"")
    finally:
        if waiting.poll() is None:
            waiting.kill()
            waiting.wait()
    assert window_name(ferl) != "x"


def test_errors_and_nothing_to_show(ferl):
    attach(ferl, cols=20, rows=6)
    r = ferl.run("display-menu", "-t", "t", "A", "a")
    assert (r.status, r.stderr) == (1, "not enough arguments\n")
    r = ferl.run("display-menu", "-t", "t", "-x", "left", "A", "a", "")
    assert (r.status, r.stderr) == (1, "position invalid: left\n")
    # Separators only, and a menu too big for the terminal: nothing shows
    # and the command is done.
    ok(ferl.run("display-menu", "-t", "t", "", ""))
    ok(ferl.run("display-menu", "-t", "t",
                "A very long item name indeed", "a", ""))
    ok(ferl.run("display-menu", "-t", "t", *(["A", "", ""] * 5)))


def test_the_mouse_opens_moves_and_chooses(ferl):
    screen = attach(ferl)
    ok(ferl.run("set-option", "-g", "mouse", "on"))
    # Right button down at column 20, row 3: the pane menu's top row is
    # there; with nothing under the mouse its first item is the split.
    screen.send(b"\x1b[<2;21;4M")
    screen.wait_for("Horizontal Split")
    rows = screen.lines()
    assert "Horizontal Split" in rows[4]
    # Dragging over the item and letting go there chooses it.
    screen.send(b"\x1b[<34;21;5M")
    screen.send(b"\x1b[<2;21;5m")
    wait_until(lambda: len(ok(ferl.run("list-panes", "-t", "t"))
                           .splitlines()) == 2)
    screen.wait_for(lambda rows: "Horizontal Split" not in "".join(rows))

    # Let go outside: closed with nothing done.
    screen.send(b"\x1b[<2;5;4M")
    screen.wait_for("Horizontal Split")
    screen.send(b"\x1b[<2;70;20m")
    screen.wait_for(lambda rows: "Horizontal Split" not in "".join(rows))
    assert len(ok(ferl.run("list-panes", "-t", "t")).splitlines()) == 2


def test_a_chooser_item_menu_shows_at_the_mouse(ferl):
    screen = attach(ferl)
    ok(ferl.run("new-session", "-d", "-s", "u", "exec sleep 60"))
    ok(ferl.run("set-option", "-g", "mouse", "on"))
    ok(ferl.run("split-window", "-h", "-t", "t", "exec sleep 60"))
    ok(ferl.run("choose-tree", "-s", "-t", "t"))
    screen.wait_for(lambda rows: "u: 1 windows" in rows[1])
    # A right click on the second line of the chooser in the right pane:
    # that line's menu, where the mouse is.
    screen.send(b"\x1b[<2;51;2M")
    rows = screen.wait_for("Select")
    assert rows[2].index("Select") > 50
    assert "u" in rows[1][50:]
    screen.send(b"\x1b")
    screen.wait_for(lambda rows: "Select" not in "".join(rows))
    # Near the edge it is moved in to end there.
    screen.send(b"\x1b[<2;79;2M")
    rows = screen.wait_for("Select")
    assert rows[1].endswith("┐") and rows[2].endswith("│")
    # Its key chooses from the keyboard too: Select is Enter.
    screen.send(b"E")
    wait_until(lambda: ok(ferl.run(
        "list-clients", "-F", "#{client_session}")).strip() == "u")



def test_a_chooser_menu_outliving_its_chooser_does_nothing(ferl):
    screen = attach(ferl)
    ok(ferl.run("new-session", "-d", "-s", "u", "exec sleep 60"))
    ok(ferl.run("set-option", "-g", "mouse", "on"))
    ok(ferl.run("split-window", "-h", "-t", "t", "exec sleep 60"))
    pane = ok(ferl.run("display-message", "-p", "-t", "t",
                       "#{pane_id}")).strip()
    ok(ferl.run("choose-tree", "-s", "-t", "t"))
    screen.wait_for(lambda rows: "u: 1 windows" in rows[1])
    screen.send(b"\x1b[<2;51;2M")
    screen.wait_for("Select")
    # The chooser goes while its menu shows; choosing then is nothing.
    ok(ferl.run("kill-pane", "-t", pane))
    screen.send(b"E")
    screen.wait_for(lambda rows: "Select" not in "".join(rows))
    assert ok(ferl.run("list-clients", "-F",
                       "#{client_session}")).strip() == "t"
