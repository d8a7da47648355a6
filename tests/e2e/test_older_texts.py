"""The older build's own messages, names, default formats and default key
bindings, through the older executable."""
import fcntl
import os
import pathlib
import pty
import re
import select
import struct
import termios
import time

from waiting import wait_until

FIXTURES = pathlib.Path(__file__).parent / "fixtures"


def ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, (args, r)
    return r.stdout


def test_older_messages_and_names(older_ferl):
    f = older_ferl
    ok(f, "new-session", "-d", "-s", "a", "-x", "100", "-y", "30")
    ok(f, "new-window", "-d", "-t", "a:2147483647")
    # Each row: a command and what it prints (status, standard output or
    # error); ".*" rows are patterns.
    table = [
        (["has-session", "-t", "x"], 1, "can't find session x\n"),
        (["select-window", "-t", "a:9"], 1, "can't find window 9\n"),
        (["select-pane", "-t", "a:0.7"], 1, "can't find pane 7\n"),
        (["detach-client", "-t", "nosuch"], 1, "can't find client nosuch\n"),
        (["new-window", "-a", "-t", "a:2147483647"], 1,
         "no free window indexes\n"),
        (["respawn-pane", "-t", "a:0.0"], 1,
         "respawn pane failed: pane still active: a:0.0\n"),
        (["respawn-window", "-t", "a:0"], 1,
         "respawn window failed: window still active: a:0\n"),
        (["set-buffer", "one"], 0, ""),
        (["set-buffer", "two"], 0, ""),
        (["set-buffer", "three"], 0, ""),
        # The third automatic buffer of a fresh server.
        (["list-buffers", "-F", "#{buffer_name}"], 0,
         "buffer0002\nbuffer0001\nbuffer0000\n"),
        # The default list-sessions format gives the size.
        (["list-sessions"], 0,
         r"a: 2 windows \(created .*\) \[100x30\]\n"),
        (["display-message", "-p", "-t", "a",
          "#{session_width}x#{session_height}"], 0, "100x30\n"),
    ]
    for args, status, want in table:
        r = f.run(*args)
        got = r.stdout if status == 0 else r.stderr
        assert r.status == status, (args, r)
        if ".*" in want:
            assert re.fullmatch(want, got), (args, got)
        else:
            assert got == want, (args, r)


def test_older_dead_pane_line_has_no_status(older_ferl):
    f = older_ferl
    ok(f, "new-session", "-d", "-s", "a")
    ok(f, "set-option", "-g", "remain-on-exit", "on")
    ok(f, "split-window", "-d", "-t", "a:0", "exit 3")

    def dead():
        text = ok(f, "capture-pane", "-p", "-t", "a:0.1")
        return [line for line in text.splitlines() if line]
    wait_until(lambda: dead() != [], what="the dead pane's line")
    assert dead() == ["Pane is dead"]


def test_older_select_pane_unzooms_first(older_ferl):
    f = older_ferl
    ok(f, "new-session", "-d", "-s", "a")
    ok(f, "split-window", "-d", "-t", "a:0")
    ok(f, "resize-pane", "-Z", "-t", "a:0.0")
    ok(f, "select-pane", "-t", "a:0.1")
    assert ok(f, "display-message", "-p", "-t", "a:0",
              "#{window_zoomed_flag} #{pane_index}") == "0 1\n"


def test_older_socket_directory_that_fails_its_checks(older_ferl):
    d = older_ferl.tmpdir / f"ferl-{os.getuid()}"
    d.mkdir(mode=0o701)
    os.chmod(d, 0o701)
    r = older_ferl.run("list-sessions", socket=False)
    assert r == (1, "", "can't create socket: Permission denied\n")


def test_older_server_without_its_socket_ends(older_ferl):
    # The server cannot listen there: it ends at once rather than telling
    # its first client why. It ends through the fatal path, with all it
    # holds still allocated: that is no leak.
    path = os.path.join(older_ferl.tmpdir, "missing", "sock")
    asan = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    r = older_ferl.run("-S", path, "start-server", socket=False,
                       env={"ASAN_OPTIONS": asan})
    assert r.status == 1 and "error creating" not in r.stderr, r


def test_older_default_key_bindings(older_ferl):
    f = older_ferl
    screen = f.spawn("new-session", "-s", "main")
    wait_until(lambda: f.run("list-clients").stdout.strip() != "",
               what="the client to attach")
    want = (FIXTURES / "list-keys-older.txt").read_text().splitlines()
    assert len(want) == 226
    assert ok(f, "list-keys").splitlines() == want
    # Prefix then '/' does nothing: the keys after it reach the shell.
    screen.send("\x02/")
    screen.send("echo x$((6*7))\r")
    wait_until(lambda: "x42" in ok(f, "capture-pane", "-p"),
               what="the shell to run what was typed")
    # Renaming through the prompt keeps the name, whatever quotes or "#()"
    # a pane's program put into it, inside one argument.
    name = "x';kill-server;'\"#(touch pwned)"
    ok(f, "rename-window", "-t", "main:0", name.replace("#", "##"))
    screen.send("\x02,")
    screen.wait_for("(rename-window)")
    screen.send("Z\r")
    wait_until(lambda: ok(f, "display-message", "-p", "-t", "main:0",
                          "#{window_name}") == name + "Z\n",
               what="the window to be renamed")
    assert not (f.tmpdir / "pwned").exists()


def test_older_client_and_terminal_values(older_ferl):
    f = older_ferl
    ok(f, "new-session", "-d", "-s", "a")
    ok(f, "set-option", "-ga", "terminal-overrides", "xterm*:Tc")
    screen = f.spawn("attach-session", "-t", "a")
    # The terminal's answer to the device-attributes query, once the client
    # has started its terminal (starting it discards what was typed ahead).
    screen.wait_for("[a]")
    screen.send("\x1b[?62;22c")
    wait_until(lambda: ok(f, "list-clients", "-F", "#{client_termtype}")
               == "VT220\n", what="the terminal's device attributes")
    # Tc alone: the direct colour sequences are supplied.
    caps = ok(f, "show-messages", "-T")
    for name, kind in (("setrgbf", "38"), ("setrgbb", "48")):
        line = next(x for x in caps.splitlines() if f" {name}: " in x)
        assert line.endswith(f"(string) \\033[{kind};2;%p1%d;%p2%d;%p3%dm"), \
            line


def test_older_mouse_modes_reset_in_one_string(older_ferl):
    # What an attaching client's terminal is sent as it starts, as raw
    # bytes: the description has kmous, and all-motion mode is not among
    # the modes reset.
    f = older_ferl
    ok(f, "new-session", "-d", "-s", "a")
    pid, fd = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            os.chdir(f.tmpdir)
            argv = f.argv(["attach-session", "-t", "a"])
            os.execve(argv[0], argv, f.env)
        finally:
            os._exit(127)
    want = b"\033[?1000l\033[?1002l\033[?1006l\033[?1005l"
    out = b""
    deadline = time.monotonic() + 10
    try:
        while want not in out and time.monotonic() < deadline:
            if select.select([fd], [], [], 0.1)[0]:
                out += os.read(fd, 65536)
    finally:
        f.run("kill-server")
        try:
            while select.select([fd], [], [], 5)[0] and os.read(fd, 65536):
                pass
        except OSError:
            pass
        os.close(fd)
        os.waitpid(pid, 0)
    assert want in out, out
    assert b"\033[?1002l\033[?1003l" not in out, out
