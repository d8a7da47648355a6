"""Session and client commands through the real server: new-session and
has-session, the attach routine, kill-session, rename-session,
switch-client, detach-client and the lock commands."""
import os
import pathlib
import time

import pytest

from waiting import wait_until  # noqa: F401 (shared with other tests)


def wait_for_file(path, timeout=10):
    """The contents of a file that a pane's program writes, once it has
    finished writing (the program writes a last line "end")."""
    path = pathlib.Path(path)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if path.exists():
            text = path.read_text()
            if text.endswith("end\n"):
                return text[:-len("end\n")]
        time.sleep(0.05)
    raise AssertionError(f"{path} was not written")


def ok(result):
    assert result.status == 0, result.stderr
    return result.stdout


def test_new_session_and_has_session(ferl):
    assert ok(ferl.run("new-session", "-d", "-s", "foo")) == ""
    assert ok(ferl.run("has-session", "-t", "foo")) == ""
    r = ferl.run("has-session", "-t", "bar")
    assert (r.status, r.stderr) == (1, "can't find session: bar\n")
    # Without -s the session numbers itself from its id.
    ok(ferl.run("new-session", "-d"))
    ok(ferl.run("has-session", "-t", "1"))
    # The server lives as long as it has sessions.
    ok(ferl.run("has", "-t", "foo"))


@pytest.mark.parametrize("args, error", [
    (["-s", "foo"], "duplicate session: foo"),
    (["-s", "a.b"], "bad session name: a.b"),
    (["-s", "a:b"], "bad session name: a:b"),
    (["-s", ""], "bad session name: "),
    (["-t", "foo", "-n", "w"], "command or window name given with target"),
    (["-t", "foo", "true"], "command or window name given with target"),
    (["-t", "g.x"], "bad group name: g.x"),
    (["-x", "0"], "width too small"),
    (["-x", "65536"], "width too large"),
    (["-y", "tall"], "height invalid"),
])
def test_new_session_errors(ferl, args, error):
    ok(ferl.run("new-session", "-d", "-s", "foo"))
    r = ferl.run("new-session", "-d", *args)
    assert (r.status, r.stderr) == (1, error + "\n")
    # Nothing was left behind: only foo exists.
    r = ferl.run("has-session", "-t", "1")
    assert r.status == 1


def test_new_session_prints_and_sizes(ferl):
    r = ferl.run("new-session", "-d", "-s", "foo", "-n", "win", "-x", "100",
                 "-y", "30", "-P", "-F",
                 "#{session_name} #{window_name} "
                 "#{window_width}x#{window_height}")
    assert ok(r) == "foo win 100x30\n"
    assert ok(ferl.run("new-session", "-d", "-P")) == "1:\n"
    # -x alone takes the height of the global default-size.
    ok(ferl.run("new-session", "-d", "-s", "wide", "-x", "100"))
    assert ok(ferl.run("show-options", "-t", "wide", "-v",
                       "default-size")) == "100x24\n"
    # Without -x or -y the session has no default-size of its own.
    assert ok(ferl.run("show-options", "-t", "1", "default-size")) == ""


def test_new_session_runs_its_hooks(ferl):
    ok(ferl.run("new-session", "-d", "-s", "first"))
    ok(ferl.run("set-hook", "-g", "after-new-session", "rename-session hooked"))
    ok(ferl.run("set-hook", "-g", "session-created", "set-option @made yes"))
    ok(ferl.run("new-session", "-d", "-s", "second"))
    # Both ran for the new session.
    assert ok(ferl.run("show-options", "-t", "hooked", "-v", "@made")) == \
        "yes\n"


def test_new_session_without_a_terminal(ferl):
    r = ferl.run("new-session", "-s", "t")
    assert (r.status, r.stderr) == \
        (1, "open terminal failed: not a terminal\n")
    assert ferl.run("has-session", "-t", "t").status == 1


def test_new_session_size_directory_and_environment(ferl):
    work = ferl.tmpdir / "work dir"
    work.mkdir()
    script = ('pwd > "$O"; stty size >> "$O"; echo "$DISPLAY" >> "$O"; '
              'echo end >> "$O"; exec sleep 30')
    # The server's own environment has DISPLAY=:1.
    ok(ferl.run("new-session", "-d", "-s", "first", "sleep 30",
                env={"DISPLAY": ":1"}))
    cases = [
        (["-x", "100", "-y", "30", "-c", str(work)], ":7",
         f"{work}\n30 100\n:7\n"),
        # -x alone keeps the height of default-size (80x24).
        (["-x", "100"], ":7", f"{ferl.tmpdir}\n24 100\n:7\n"),
        # "-" is the client's width: 80 for a client without a terminal.
        (["-x", "-", "-y", "5"], ":7", f"{ferl.tmpdir}\n5 80\n:7\n"),
        # -E keeps the client's DISPLAY out of the session.
        (["-E"], ":7", f"{ferl.tmpdir}\n24 80\n:1\n"),
    ]
    for i, (args, display, want) in enumerate(cases):
        out = ferl.tmpdir / f"out{i}"
        ok(ferl.run("new-session", "-d", *args,
                    f"O='{out}'; {script}", env={"DISPLAY": display}))
        assert wait_for_file(out) == want, args


def test_grouped_sessions_share_windows(ferl):
    ok(ferl.run("new-session", "-d", "-s", "a"))
    ok(ferl.run("new-window", "-t", "a"))
    # Named after the group, and starting on its lowest-numbered window.
    assert ok(ferl.run("new-session", "-d", "-t", "a", "-P", "-F",
                       "#{session_name} #{window_index} "
                       "#{session_group}")) == "a-1 0 a\n"
    windows = ["list-windows", "-F", "#{window_id}", "-t"]
    assert ok(ferl.run(*windows, "a-1")) == ok(ferl.run(*windows, "a"))
    # A group named by -t alone.
    assert ok(ferl.run("new-session", "-d", "-t", "g", "-P", "-F",
                       "#{session_name} #{session_group}")) == "g-2 g\n"


def test_new_session_A_attaches_to_an_existing_session(ferl):
    ok(ferl.run("new-session", "-d", "-s", "foo"))
    # foo exists: the attach routine runs (and needs a terminal), even
    # with -d.
    r = ferl.run("new-session", "-A", "-d", "-s", "foo")
    assert (r.status, r.stderr) == \
        (1, "open terminal failed: not a terminal\n")
    # bar does not: it is made.
    ok(ferl.run("new-session", "-A", "-d", "-s", "bar"))
    ok(ferl.run("has-session", "-t", "bar"))


def test_sessions_nested_from_inside_a_pane(ferl):
    """A client started inside one of the server's panes may not attach
    unless FERL is unset."""
    out = ferl.tmpdir / "nested"
    script = (f'{ferl.bin} new-session -s refused 2>> "$O"; echo $? >> "$O"; '
              f'echo end >> "$O"; '
              f'exec env -u FERL {ferl.bin} -S {ferl.socket} new-session '
              f'-s forced')
    ok(ferl.run("new-session", "-d", "-s", "outer", f"O='{out}'; {script}"))
    assert wait_for_file(out) == (
        "sessions should be nested with care, unset $FERL to force\n1\n")
    assert ferl.run("has-session", "-t", "refused").status == 1
    wait_until(lambda: ferl.run("has-session", "-t", "forced").status == 0)


def test_rename_and_kill_sessions(ferl):
    for name in ("a", "b", "c"):
        ok(ferl.run("new-session", "-d", "-s", name))
    ok(ferl.run("rename-session", "-t", "a", "z"))
    assert ferl.run("has-session", "-t", "a").status == 1
    r = ferl.run("rename-session", "-t", "z", "b")
    assert (r.status, r.stderr) == (1, "duplicate session: b\n")
    # -C only clears marks; -a kills every other session.
    ok(ferl.run("kill-session", "-C", "-t", "z"))
    ok(ferl.run("kill-session", "-a", "-t", "b"))
    for name, status in (("z", 1), ("b", 0), ("c", 1)):
        assert ferl.run("has-session", "-t", name).status == status
    # The last session gone, the server ends.
    ok(ferl.run("kill-session", "-t", "b"))
    wait_until(lambda: not ferl.processes())


def clients(ferl):
    return ok(ferl.run("list-clients", "-F",
                       "#{client_session} #{client_readonly}")).split("\n")[:-1]


def attached(ferl):
    """The sessions of the attached clients, once a server answers."""
    return ferl.run("list-clients", "-F", "#{client_session}").stdout


@pytest.mark.parametrize("command,why", [
    (["detach-client", "-s", "t"], b"[detached (from session t)]"),
    (["kill-session", "-t", "t"], b"[exited]"),
])
def test_attached_client_leaves(ferl, command, why):
    """A client attached from a terminal stays until it is detached or its
    session goes, and says which."""
    screen = ferl.spawn("new-session", "-s", "t")
    wait_until(lambda: attached(ferl) == "t\n")
    assert screen.child.isalive()
    ok(ferl.run(*command))
    assert screen.wait_exit() == 0
    assert why in screen.output


def test_no_command_makes_a_session_and_attaches_to_it(ferl):
    screen = ferl.spawn()
    wait_until(lambda: attached(ferl) == "0\n")
    ok(ferl.run("detach-client", "-s", "0"))
    assert screen.wait_exit() == 0
    assert b"[detached (from session 0)]" in screen.output
    assert ok(ferl.run("list-sessions", "-F", "#{session_name}")) == "0\n"


def test_attach_and_switch_clients(ferl):
    ok(ferl.run("new-session", "-d", "-s", "a"))
    ok(ferl.run("new-session", "-d", "-s", "b"))
    first = ferl.spawn("attach-session", "-t", "a")
    wait_until(lambda: clients(ferl) == ["a 0"])
    second = ferl.spawn("attach-session", "-r", "-t", "a")
    wait_until(lambda: sorted(clients(ferl)) == ["a 0", "a 1"])
    name = ok(ferl.run("list-clients", "-t", "a", "-F",
                       "#{client_readonly} #{client_name}")).split("\n")
    writable = [line.split(" ", 1)[1] for line in name if
                line.startswith("0 ")][0]

    ok(ferl.run("switch-client", "-c", writable, "-t", "b"))
    assert sorted(clients(ferl)) == ["a 1", "b 0"]
    ok(ferl.run("switch-client", "-c", writable, "-l"))
    assert sorted(clients(ferl)) == ["a 0", "a 1"]
    # -d sends the other client on the session away.
    third = ferl.spawn("attach-session", "-d", "-t", "a")
    for screen in (first, second):
        assert screen.wait_exit() == 0
        assert b"[detached (from session a)]" in screen.output
    wait_until(lambda: clients(ferl) == ["a 0"])
    third.close()


def window_size(ferl, target):
    """The window's size, or "" while the server or session is not there."""
    return ferl.run("list-windows", "-t", target, "-F",
                    "#{window_width}x#{window_height}").stdout


def test_attached_window_follows_the_client_terminal(ferl):
    # The status line takes one row of the client's terminal.
    screen = ferl.spawn("new-session", "-s", "t", cols=100, rows=30)
    wait_until(lambda: window_size(ferl, "t") == "100x29\n")
    assert ok(ferl.run("list-clients", "-F",
                       "#{client_width}x#{client_height}")) == "100x30\n"
    screen.resize(90, 20)
    wait_until(lambda: window_size(ferl, "t") == "90x19\n")
    assert ok(ferl.run("list-clients", "-F",
                       "#{client_width}x#{client_height}")) == "90x20\n"
    screen.close()


def test_pane_program_learns_its_new_size(ferl):
    size_file = ferl.tmpdir / "size"
    loop = (f"while :; do stty size > {size_file}.new; "
            f"mv {size_file}.new {size_file}; sleep 0.05; done")
    ok(ferl.run("new-session", "-d", "-s", "t", "-x", "80", "-y", "24",
                loop))
    wait_until(lambda: size_file.exists() and
               size_file.read_text() == "24 80\n")
    ok(ferl.run("split-window", "-h", "-d", "-t", "t:0.0"))
    want = ok(ferl.run("list-panes", "-t", "t:0", "-F",
                       "#{pane_height} #{pane_width}")).split("\n")[0]
    assert want != "24 80"
    wait_until(lambda: size_file.read_text() == want + "\n")


def test_status_lines_come_off_the_attached_window(ferl):
    screen = ferl.spawn("new-session", "-s", "t", cols=100, rows=30)
    wait_until(lambda: window_size(ferl, "t") == "100x29\n")
    for value, size in [("off", "100x30"), ("3", "100x27"), ("on", "100x29")]:
        ok(ferl.run("set-option", "-t", "t", "status", value))
        wait_until(lambda: window_size(ferl, "t") == size + "\n")
    screen.close()
