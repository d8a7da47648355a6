"""The older build's option and command tables, through the older program."""
import os

from waiting import wait_until


def test_older_commands_and_options(older_ferl):
    f = older_ferl
    assert f.run("new-session", "-d", "-s", "s").status == 0

    r = f.run("resize-window", "-x", "10")
    assert r.status == 1 and "unknown command: resize-window" in r.stderr, r

    # Options of the older table only, their defaults and their values.
    cases = [
        (("show-options", "-g", "status-fg"), "status-fg black"),
        (("show-options", "-g", "status"), "status on"),
        (("show-options", "-gw", "window-status-bell-attr"),
         "window-status-bell-attr reverse"),
        (("show-options", "-gw", "allow-rename"), "allow-rename on"),
    ]
    for args, want in cases:
        r = f.run(*args)
        assert r.stdout.strip() == want, (args, r)

    assert f.run("set-option", "-g", "status-attr", "bright,dim").status == 0
    r = f.run("show-options", "-g", "status-attr")
    assert r.stdout.strip() == "status-attr bright,dim", r
    r = f.run("set-option", "-g", "status-attr", "bogus")
    assert r.status == 1 and "bad attributes: bogus" in r.stderr, r

    # Options of the current build only are unknown here.
    for name in ("window-size", "exit-empty", "after-new-window"):
        r = f.run("set-option", "-g", name, "on")
        assert r.status == 1 and f"invalid option: {name}" in r.stderr, r

    # The older records of commands that share an exec still run as their
    # own command.
    assert f.run("new-window", "-d", "-t", "s:1").status == 0
    assert f.run("set-buffer", "x").status == 0
    for command, mode in (("choose-buffer", "buffer-mode"),
                          ("choose-tree", "tree-mode")):
        assert f.run(command, "-t", "s:1").status == 0
        r = f.run("display-message", "-p", "-t", "s:1", "#{pane_mode}")
        assert r.stdout.strip() == mode, (command, r)
        assert f.run("send-keys", "-t", "s:1", "q").status == 0

    r = f.run("list-commands")
    assert len(r.stdout.splitlines()) == 83, r
    r = f.run("source-file", "a", "b")
    assert r.status == 1 and "usage: source-file [-q] path" in r.stderr, r


def test_older_session_starts_runs_and_ends(older_ferl):
    f = older_ferl
    # A detached session keeps its size for later windows.
    assert f.run("new-session", "-d", "-s", "s", "-x", "100",
                 "-y", "30").status == 0
    assert f.run("new-window", "-d").status == 0
    r = f.run("list-windows", "-F", "#{window_width}x#{window_height}")
    assert r.stdout.split() == ["100x30", "100x30"], r

    # Keys reach the pane (backspace included) and a client attaches and
    # leaves.
    assert f.run("send-keys", "-t", "s:1", "echo tab", "BSpace", "les-ok",
                 "Enter").status == 0
    wait_until(lambda: "tales-ok" in f.run(
        "capture-pane", "-p", "-t", "s:1").stdout.split(), what="output")
    screen = f.spawn("attach-session", "-t", "s", cols=90, rows=20)
    wait_until(lambda: f.run("list-clients", "-F", "#{client_session}")
               .stdout.split() == ["s"], what="attached client")
    assert f.run("detach-client", "-s", "s").status == 0
    assert screen.wait_exit() == 0

    # The server goes once its last session does.
    assert f.run("kill-session", "-t", "s").status == 0
    wait_until(lambda: not os.path.exists(f.socket) or
               f.run("has-session").status != 0, what="server exit")
    wait_until(lambda: not f.processes(), what="server gone")
