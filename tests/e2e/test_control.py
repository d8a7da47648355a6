"""Control mode seen by a program: commands on standard input, guarded
output, %output lines and notices on standard output, over plain pipes."""
import os
import queue
import re
import signal
import subprocess
import threading
import time

import pytest

GUARD = re.compile(rb"^%(begin|end|error) (\d+) (\d+) (\d+)$")


class Control:
    """A `ferl -C` client driven through pipes, its output read as lines."""

    def __init__(self, ferl, *args):
        self.proc = subprocess.Popen(
            ferl.argv(["-C", *args]), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ferl.env,
            cwd=ferl.tmpdir)
        self.lines = queue.Queue()
        self.seen = []  # every line read so far
        threading.Thread(target=self._reader, daemon=True).start()

    def _reader(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip(b"\n"))
        self.lines.put(None)

    def send(self, text):
        data = text.encode() if isinstance(text, str) else text
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def read(self, timeout=20):
        """The next line; None at the end of the output."""
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"no line in {timeout}s; seen: "
                                 f"{self.seen[-20:]!r}")
        if line is not None:
            self.seen.append(line)
        return line

    def until(self, want, timeout=20):
        """Lines up to and including the first equal to (or matching, for
        a compiled pattern) want."""
        got = []
        deadline = time.monotonic() + timeout
        while True:
            line = self.read(max(0.1, deadline - time.monotonic()))
            if line is None:
                raise AssertionError(f"output ended waiting for {want!r}; "
                                     f"got {got!r}")
            got.append(line)
            if (want.match(line) if isinstance(want, re.Pattern)
                    else line == want):
                return got

    def command(self, line):
        """Sends one command line; returns (lines before its begin guard,
        the begin guard, the lines between, the closing guard), for the
        first command of the line."""
        self.send(line + "\n")
        return self.guarded()

    def guarded(self):
        before = []
        while True:
            line = self.read()
            assert line is not None, f"output ended; before: {before!r}"
            m = GUARD.match(line)
            if m and m.group(1) == b"begin" and m.group(4) == b"1":
                break
            before.append(line)
        begin = m
        body = []
        while True:
            line = self.read()
            assert line is not None, f"output ended; body: {body!r}"
            m = GUARD.match(line)
            if m and m.group(1) != b"begin":
                assert m.group(2, 3, 4) == begin.group(2, 3, 4)
                return before, begin, body, m
            body.append(line)

    def finish(self, timeout=20):
        self.proc.stdin.close()
        status = self.proc.wait(timeout=timeout)
        rest = []
        while (line := self.read()) is not None:
            rest.append(line)
        return status, rest, self.proc.stderr.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


@pytest.fixture
def session(ferl):
    r = ferl.run("new-session", "-d", "-s", "a", "-x", "80", "-y", "24")
    assert r.status == 0, r
    return ferl


@pytest.fixture
def control(session):
    """A control client attached to session a, past its attach output."""
    c = Control(session, "attach", "-t", "a")
    c.until(b"%session-changed $0 a")
    yield c
    c.close()


def test_guards_frame_output_and_numbers_match(control):
    _, begin, body, end = control.command("list-sessions -F '#{session_name}'")
    assert (begin.group(1), body, end.group(1)) == (b"begin", [b"a"], b"end")
    # Each command fires with the next number.
    _, begin2, _, _ = control.command("list-sessions")
    assert int(begin2.group(3)) > int(begin.group(3))


def test_semicolon_runs_both_or_stops_at_the_first_failure(control):
    control.send("list-sessions -F one ; list-sessions -F two\n")
    assert control.guarded()[2] == [b"one"]
    assert control.guarded()[2] == [b"two"]

    _, _, body, end = control.command(
        "select-window -t :9 ; list-sessions -F skipped")
    assert (body, end.group(1)) == ([b"can't find window: 9"], b"error")
    # The next guarded output is the next line's, not the skipped command.
    _, _, body, _ = control.command("list-sessions -F next")
    assert body == [b"next"]
    assert b"skipped" not in control.seen


@pytest.mark.parametrize("line, error", [
    ('new-window "unterminated', b"parse error: syntax error"),
    ("if {", b"parse error: unterminated brace string"),
    ("no-such-command", b"parse error: unknown command: no-such-command"),
])
def test_parse_error_between_guards(control, line, error):
    _, begin, body, end = control.command(line)
    assert (body, end.group(1)) == ([error], b"error")
    # Nothing ran: the session still has its one window.
    assert control.command("list-windows -F x")[2] == [b"x"]


def test_blank_and_crlf_lines(control):
    # A line of spaces gives nothing to run; CR LF is taken as LF.
    control.send("   \n")
    _, _, body, end = control.command("list-sessions -F crlf\r")
    assert (body, end.group(1)) == ([b"crlf"], b"end")


def pane_line(control, shell_command):
    """Starts a window running shell_command; returns its pane id."""
    _, _, body, end = control.command(
        f"new-window -d -P -F '#{{pane_id}}' '{shell_command}; sleep 30'")
    assert end.group(1) == b"end", body
    return body[0].decode()


@pytest.mark.parametrize("printf, escaped", [
    (r'printf "\n\\\\"', rb"\015\012\134"),
    # UTF-8 and bytes from 0x7f up pass as they are.
    (r'printf "\303\251\342\202\254\177~"', "é€\x7f~".encode()),
    (r'printf "\033[1mb\t"', rb"\033[1mb\011"),
])
def test_output_lines(control, printf, escaped):
    # Through a file, so that the pane gets the bytes in one write.
    pane = pane_line(control, f"{printf} >out; cat out")
    control.until(f"%output {pane} ".encode() + escaped)


def test_send_keys_and_read_what_the_pane_prints(control):
    pane = pane_line(control, 'read l; printf "got:%s." "$l"')
    _, _, body, end = control.command(f"send-keys -t {pane} hello Enter")
    assert (body, end.group(1)) == ([], b"end")
    control.until(re.compile(rb"^%output " + pane.encode() +
                             rb" .*got:hello\.$"))


def test_no_output_stops_output_and_keeps_notices(session):
    quiet = Control(session, "attach", "-t", "a")
    loud = Control(session, "attach", "-t", "a")
    try:
        for c in (quiet, loud):
            c.until(b"%session-changed $0 a")
        _, _, _, end = quiet.command("refresh-client -F no-output,other")
        assert end.group(1) == b"end"

        pane = pane_line(quiet, "printf marker")
        loud.until(f"%output {pane} marker".encode())
        quiet.command("rename-session b")
        quiet.until(b"%session-renamed $0 b")
        assert not [l for l in quiet.seen if l.startswith(b"%output")]
    finally:
        quiet.close()
        loud.close()


def test_refresh_client_flags_need_a_control_client(session):
    session.spawn("attach", "-t", "a")
    deadline = time.monotonic() + 10
    while not (tty := session.run("list-clients", "-F",
                                  "#{client_name}").stdout.strip()):
        assert time.monotonic() < deadline, "client did not attach"
        time.sleep(0.05)
    r = session.run("refresh-client", "-t", tty, "-F", "no-output")
    assert (r.status, r.stdout, r.stderr) == (1, "", "not a control client\n")


# A command, then a notice it causes (a pattern for lines that carry a
# layout).
NOTICES = [
    ("rename-session b", b"%session-renamed $0 b"),
    ("new-window", b"%session-window-changed $0 @1"),
    ("new-window -d", b"%window-add @2"),
    ("rename-window -t @2 two", b"%window-renamed @2 two"),
    ("split-window -d",
     re.compile(rb"^%layout-change @\d+ [0-9a-f]{4},80x24,0,0\[\S+\] "
                rb"[0-9a-f]{4},80x24,0,0\[\S+\] [*-]\S*$")),
    ("split-window", re.compile(rb"^%window-pane-changed @\d+ %\d+$")),
    ("copy-mode", re.compile(rb"^%pane-mode-changed %\d+$")),
    # Gone from the client's session by the time the notice is written.
    ("kill-window -t @2", b"%unlinked-window-close @2"),
    ("new-session -d -s other", b"%sessions-changed"),
    ("new-window -d -t other", re.compile(rb"^%unlinked-window-add @\d+$")),
    ("rename-window -t other:1 far",
     re.compile(rb"^%unlinked-window-renamed @\d+ far$")),
    ("link-window -d -s other:1 -t b:9", re.compile(rb"^%window-add @\d+$")),
    # The client's session still holds the window another one let go.
    ("unlink-window -t other:1", re.compile(rb"^%window-close @\d+$")),
    ("kill-session -t other", b"%sessions-changed"),
]


def test_notices_follow_the_command(control):
    for command, notice in NOTICES:
        _, _, body, end = control.command(command)
        assert end.group(1) == b"end", (command, body)
        control.until(notice)


def test_client_session_changed(session):
    session.run("new-session", "-d", "-s", "other")
    one = Control(session, "attach", "-t", "a")
    two = Control(session, "attach", "-t", "a")
    try:
        for c in (one, two):
            c.until(b"%session-changed $0 a")
        one.command("switch-client -t other")
        one.until(b"%session-changed $1 other")
        name = f"client-{one.proc.pid}".encode()
        two.until(b"%client-session-changed " + name + b" $1 other")
    finally:
        one.close()
        two.close()


def test_read_only_client(session):
    c = Control(session, "attach", "-r", "-t", "a")
    try:
        c.until(b"%session-changed $0 a")
        # A line is refused whole when any of its commands is not allowed.
        for line in ("kill-session", "list-clients -F x ; kill-session"):
            _, _, body, end = c.command(line)
            assert (body, end.group(1)) == ([b"client is read-only"],
                                            b"error"), line
        _, _, body, end = c.command("list-clients -F '#{client_readonly}'")
        assert (body, end.group(1)) == ([b"1"], b"end")
        assert session.run("has-session", "-t", "a").status == 0
    finally:
        c.close()


def test_empty_line_ends_the_client(control):
    control.command("list-sessions")
    # Lines after the empty one are not run.
    control.send("\nkill-server\n")
    status, rest, err = control.finish()
    assert (status, rest, err) == (0, [], b"")


def test_control_control_start_and_exit(session):
    screen = session.spawn("-CC", "attach", "-t", "a")
    # Typed before the client has made its terminal raw, the line would be
    # echoed by the terminal: wait for the start the server sends.
    deadline = time.monotonic() + 10
    while b"\033P1000p" not in bytes(screen.output):
        assert time.monotonic() < deadline, bytes(screen.output)
        screen.pump()
    screen.send(b"list-sessions -F cc\n\n")
    assert screen.wait_exit() == 0
    out = bytes(screen.output)
    assert out.startswith(b"\033P1000p%begin ")
    assert b"\r\ncc\r\n%end " in out
    assert out.endswith(b"\r\n%exit\r\n\033\\")


@pytest.mark.parametrize("nonblocking", [False, True])
def test_client_too_far_behind_is_dropped(session, nonblocking):
    # A client whose standard output does not block must not take up the
    # backlog itself: it stops reading from the server instead.
    rfd, wfd = os.pipe()
    if nonblocking:
        os.set_blocking(wfd, False)
    proc = subprocess.Popen(session.argv(["-C", "attach", "-t", "a"]),
                            stdin=subprocess.PIPE, stdout=wfd,
                            stderr=subprocess.PIPE, env=session.env,
                            cwd=session.tmpdir)
    os.close(wfd)
    try:
        # Each NUL is four bytes of %output: 76 MiB of it while nothing is
        # read, more than the bound and whatever the client and the
        # connection hold. Once head is done the server has read it all.
        proc.stdin.write(b"new-window -d 'head -c 19922944 /dev/zero; "
                         b"touch done; sleep 30'\n")
        proc.stdin.flush()
        deadline = time.monotonic() + 120
        while not (session.tmpdir / "done").exists():
            assert time.monotonic() < deadline, "pane output did not end"
            time.sleep(0.1)

        # Whatever happened, nothing more is coming from the program.
        proc.stdin.close()
        out = bytearray()
        deadline = time.monotonic() + 60
        while chunk := os.read(rfd, 1 << 20):
            out += chunk
            assert time.monotonic() < deadline, "output did not end"
        assert proc.wait(timeout=30) == 1
        assert out.endswith(b"\\000\n%exit too far behind\n")
        # What had not been sent was dropped, not delivered late.
        assert len(out) < 16 << 20
    finally:
        os.close(rfd)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
