"""Making and removing windows and panes from the command line, through the
real server: new-window, split-window, break-pane, join-pane, move-pane,
respawn-pane, respawn-window, kill-pane, kill-window and unlink-window.
Layouts are read back with list-panes and list-windows."""
import time

import pytest

GEOMETRY = "#{pane_index}:#{pane_width}x#{pane_height}@#{pane_left},#{pane_top}"


def ok(ferl, *args, **kwargs):
    """Runs a command that must succeed; returns its output lines."""
    r = ferl.run(*args, **kwargs)
    assert r.status == 0, (args, r.stderr)
    return r.stdout.splitlines()


def fails(ferl, *args):
    """Runs a command that must fail; returns its error text."""
    r = ferl.run(*args)
    assert r.status == 1, (args, r.stdout)
    return r.stderr.strip()


def panes(ferl, target="s", fmt=GEOMETRY):
    return ok(ferl, "list-panes", "-t", target, "-F", fmt)


def windows(ferl, fmt="#{window_index}:#{window_name}"):
    return ok(ferl, "list-windows", "-t", "s", "-F", fmt)


def eventually(check, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


@pytest.fixture
def session(ferl):
    """A detached 80x24 session "s" with one window "w0" whose program
    waits. Windows are named: an automatic name can change under a test
    while a program starts."""
    ok(ferl, "new-session", "-d", "-s", "s", "-n", "w0", "-x", "80", "-y",
       "24", "sleep 300")
    return ferl


def test_new_window_indexes_names_and_prints(session):
    ferl = session
    assert ok(ferl, "new-window", "-P", "-n", "w1", "sleep 300") == \
        ["s:1.0"]
    assert ok(ferl, "new-window", "-d", "-n", "#{session_name}-x", "-P",
              "-F", "#{window_index} #{window_name}",
              "sleep 300") == ["2 s-x"]
    # -d left window 1 current.
    assert ok(ferl, "list-windows", "-t", "s", "-F",
              "#{window_index}#{?window_active,*,}") == ["0", "1*", "2"]

    assert fails(ferl, "new-window", "-t", "s:1", "sleep 300") == \
        "create window failed: index 1 in use"
    ok(ferl, "new-window", "-a", "-t", "s:0", "-n", "ins", "sleep 300")
    assert windows(ferl) == ["0:w0", "1:ins", "2:w1", "3:s-x"]
    ok(ferl, "new-window", "-k", "-t", "s:2", "-n", "repl", "sleep 300")
    assert windows(ferl) == ["0:w0", "1:ins", "2:repl", "3:s-x"]


def test_new_window_environment_and_directory(session, tmp_path):
    ferl = session
    ok(ferl, "set", "-g", "remain-on-exit", "on")
    ok(ferl, "new-window", "-e", "ONE=1", "-e", "TWO=x=y", "-c",
       str(tmp_path), 'echo "$ONE/$TWO/$PWD"; sleep 300')
    want = f"1/x=y/{tmp_path}"
    assert eventually(lambda: panes(ferl, "s:1", f"#{{C:{want}}}") ==
                      ["1"]), panes(ferl, "s:1", "#{pane_current_path}")


def test_respawn_with_remain_on_exit(session):
    ferl = session
    ok(ferl, "set", "-g", "remain-on-exit", "on")
    ok(ferl, "new-window", "-d", "echo first; exit 3")
    dead = "#{pane_dead}:#{pane_dead_status}"
    assert eventually(lambda: panes(ferl, "s:1", dead) == ["1:3"])

    # A dead pane respawns without -k, with a new command.
    ok(ferl, "respawn-pane", "-t", "s:1", "echo second; sleep 300")
    assert eventually(lambda: panes(ferl, "s:1", "#{C:second}") == ["1"])
    assert panes(ferl, "s:1", "#{pane_dead}") == ["0"]
    assert fails(ferl, "respawn-pane", "-t", "s:1") == \
        "respawn pane failed: pane s:1.0 still active"
    assert fails(ferl, "respawn-window", "-t", "s:1") == \
        "respawn window failed: window s:1 still active"

    # -k ends the running program.
    ok(ferl, "respawn-window", "-k", "-t", "s:1", "exit 4")
    assert eventually(lambda: panes(ferl, "s:1", dead) == ["1:4"])


def test_kill_window_and_unlink(session):
    ferl = session
    for _ in range(3):
        ok(ferl, "new-window", "sleep 300")
    # A session group counts as one session.
    ok(ferl, "new-session", "-d", "-t", "s", "-s", "peer")
    assert fails(ferl, "unlink-window", "-t", "s:2") == \
        "window only linked to one session"
    ok(ferl, "kill-session", "-t", "peer")
    ok(ferl, "kill-window", "-t", "s:1")
    assert [w.split(":")[0] for w in windows(ferl)] == ["0", "2", "3"]
    ok(ferl, "kill-window", "-a", "-t", "s:2")
    assert [w.split(":")[0] for w in windows(ferl)] == ["2"]
    ok(ferl, "unlink-window", "-k", "-t", "s:2")
    assert ferl.run("has-session", "-t", "s").status == 1
