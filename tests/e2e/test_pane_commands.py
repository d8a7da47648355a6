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


def test_new_panes_keep_the_history_limit_they_are_made_with(session):
    ferl = session
    ok(ferl, "set", "-t", "s", "history-limit", "123")
    ok(ferl, "new-window", "-d", "sleep 300")
    ok(ferl, "split-window", "-t", "s:1", "sleep 300")
    # The session's own value holds over the global one, which new
    # sessions take.
    ok(ferl, "set", "-g", "history-limit", "7")
    ok(ferl, "split-window", "-t", "s:0", "sleep 300")
    ok(ferl, "new-session", "-d", "-s", "t", "sleep 300")
    fmt = "#{session_name}:#{window_index}.#{pane_index} #{history_limit}"
    assert ok(ferl, "list-panes", "-a", "-F", fmt) == [
        "s:0.0 2000", "s:0.1 123", "s:1.0 123", "s:1.1 123", "t:0.0 7"]


@pytest.mark.parametrize("args,layout", [
    ([], ["0:80x12@0,0", "1:80x11@0,13"]),
    (["-h"], ["0:40x24@0,0", "1:39x24@41,0"]),
    (["-l", "50%"], ["0:80x11@0,0", "1:80x12@0,12"]),
    (["-h", "-l", "10"], ["0:69x24@0,0", "1:10x24@70,0"]),
    (["-p", "25"], ["0:80x17@0,0", "1:80x6@0,18"]),
    (["-b", "-l", "5"], ["0:80x5@0,0", "1:80x18@0,6"]),
])
def test_split_window_layouts(session, args, layout):
    ferl = session
    assert ok(ferl, "split-window", "-P", *args, "sleep 300") == \
        ["s:0.1" if "-b" not in args else "s:0.0"]
    assert panes(ferl) == layout
    assert panes(ferl, fmt="#{pane_active}") == \
        (["1", "0"] if "-b" in args else ["0", "1"])


def test_split_window_full_size_and_detached(session):
    ferl = session
    ok(ferl, "split-window", "-h", "sleep 300")
    ok(ferl, "split-window", "-d", "-f", "-t", "s:0.0", "sleep 300")
    assert panes(ferl) == ["0:40x12@0,0", "1:39x12@41,0", "2:80x11@0,13"]
    # -d kept the right-hand pane active.
    assert panes(ferl, fmt="#{pane_active}") == ["0", "1", "0"]


def test_split_window_refusals(ferl):
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "80", "-y", "3",
       "sleep 300")
    ok(ferl, "split-window", "sleep 300")
    assert panes(ferl) == ["0:80x1@0,0", "1:80x1@0,2"]
    assert fails(ferl, "split-window", "sleep 300") == \
        "no space for new pane"
    assert fails(ferl, "split-window", "-h", "-l", "ten", "sleep 300") == \
        "lines invalid"
    assert fails(ferl, "split-window", "-h", "-l", "2147483648%",
                 "sleep 300") == "percentage too large"
    assert fails(ferl, "split-window", "-h", "-p", "-1", "sleep 300") == \
        "create pane failed: -p too small"
    assert len(panes(ferl)) == 2


def test_split_window_empty_and_from_standard_input(session):
    ferl = session
    # An empty command: a pane with no program.
    ok(ferl, "split-window", "-h", "")
    assert panes(ferl, fmt="#{pane_pid}")[1] == "-1"
    # -I: the command ends once the input has been read into the pane.
    ok(ferl, "split-window", "-I", "-t", "s:0.0",
       input=b"first line\nsecond line\n")
    assert panes(ferl, fmt="#{pane_index}:#{C:second line}") == \
        ["0:0", "1:2", "2:0"]


def test_break_join_and_move(session):
    ferl = session
    ok(ferl, "split-window", "sleep 300")
    ok(ferl, "split-window", "-h", "sleep 300")
    ids = panes(ferl, fmt="#{pane_id}")

    assert fails(ferl, "break-pane", "-s", "s:0.0", "-t", "s:0") == \
        "index 0 already in use"
    assert ok(ferl, "break-pane", "-d", "-P", "-n", "alone", "-s",
              "s:0.1") == ["s:1.0"]
    assert windows(ferl) == ["0:w0", "1:alone"]
    assert panes(ferl, "s:1", "#{pane_id}") == [ids[1]]
    assert fails(ferl, "break-pane", "-s", "s:1.0") == \
        "can't break with only one pane"

    assert fails(ferl, "join-pane", "-s", "s:0.0", "-t", "s:0.1") == \
        "can't join a pane to its own window"
    assert fails(ferl, "join-pane", "-p", "150", "-s", "s:1",
                 "-t", "s:0.0") == "percentage too large"
    # The only pane of window 1 goes back, and its window with it; with
    # -b the cell is before the target but the pane after it in order.
    ok(ferl, "join-pane", "-b", "-h", "-s", "s:1", "-t", "s:0.0")
    assert windows(ferl) == ["0:w0"]
    assert panes(ferl, fmt="#{pane_id}") == [ids[0], ids[1], ids[2]]
    assert panes(ferl) == ["0:39x12@41,0", "1:40x12@0,0", "2:80x11@0,13"]
    assert panes(ferl, fmt="#{pane_active}") == ["0", "1", "0"]

    assert fails(ferl, "move-pane", "-s", "s:0.2", "-t", "s:0.2") == \
        "source and target panes must be different"
    ok(ferl, "move-pane", "-d", "-s", "s:0.2", "-t", "s:0.0", "-l", "3")
    assert panes(ferl, fmt="#{pane_id}") == [ids[0], ids[2], ids[1]]
    assert panes(ferl) == ["0:39x14@41,0", "1:39x9@41,15", "2:40x24@0,0"]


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

    # -k ends the running program; respawn-window keeps one pane.
    ok(ferl, "split-window", "-t", "s:1", "sleep 300")
    ok(ferl, "respawn-window", "-k", "-t", "s:1", "exit 4")
    assert eventually(lambda: panes(ferl, "s:1", dead) == ["1:4"])


def test_kill_pane_kill_window_and_unlink(session):
    ferl = session
    ok(ferl, "split-window", "sleep 300")
    ok(ferl, "split-window", "sleep 300")
    keep = panes(ferl, fmt="#{pane_id}")[1]
    ok(ferl, "kill-pane", "-a", "-t", "s:0.1")
    assert panes(ferl, fmt="#{pane_id}") == [keep]
    assert panes(ferl) == ["0:80x24@0,0"]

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
