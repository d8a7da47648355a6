"""The server process: starting under the lock file, its socket, who may
connect, shutting down, and clients that misbehave or vanish."""
import base64
import os
import shutil
import signal
import stat
import subprocess

import pytest

from fake_server import (
    RawClient, int32, unpack_ints,
    MSG_COMMAND, MSG_EXIT, MSG_EXITED, MSG_EXITING, MSG_IDENTIFY_CLIENTPID,
    MSG_IDENTIFY_CWD, MSG_IDENTIFY_DONE, MSG_IDENTIFY_FLAGS,
    MSG_IDENTIFY_STDIN, MSG_IDENTIFY_TERM, MSG_READ_DONE, MSG_RESIZE,
    MSG_SHELL, MSG_WAKEUP, MSG_WRITE, MSG_WRITE_OPEN, MSG_WRITE_READY,
)
from waiting import wait_until


def wait_serving(ferl):
    """Waits until a server answers on the test's socket (with no sessions,
    a target has no base to resolve from)."""
    wait_until(lambda: ferl.run("has-session", "-t", "probe").stderr ==
               "no current target\n", what="the server")


def parent_pid(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(") ", 1)[1].split()[1])


def server_pids(ferl):
    # By the server's own title: a client that has not yet retitled itself
    # still shows its command line, "start-server" and all. A pane's child
    # just forked still carries the title too, so a match whose parent also
    # matches is not a server.
    title = f"server ({ferl.socket})".encode()
    found = {}
    for pid in ferl.processes():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if title in f.read():
                    found[pid] = parent_pid(pid)
        except (OSError, IndexError, ValueError):
            pass
    return [pid for pid, ppid in found.items() if ppid not in found]


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    # A zombie has ended too.
    with open(f"/proc/{pid}/stat") as f:
        return f.read().split(") ")[1][0] == "Z"


def holder(ferl, *options, env=None):
    """A ferl client that starts the server and then stays connected (its
    last error waits for a full standard error). With no sessions the
    server would otherwise end with its first client; this keeps it up
    until released."""
    return ferl.held(*options, "start-server", ";", "has-session", "-t",
                     "held", env=env)


@pytest.fixture
def held(ferl):
    h = holder(ferl)
    wait_serving(ferl)
    yield h
    if h.p.poll() is None:
        h.release()


def test_start_server_twice_at_once_gives_one_server(ferl):
    holders = [holder(ferl, "-v") for _ in range(2)]
    wait_serving(ferl)
    logs = [n for n in os.listdir(ferl.tmpdir)
            if n.startswith("ferl-server-")]
    assert len(logs) == 1
    pids = server_pids(ferl)
    assert len(pids) == 1
    assert logs[0] == f"ferl-server-{pids[0]}.log"
    # Daemonised: not a child of either client, in a session of its own.
    assert os.getsid(pids[0]) == pids[0]

    for h in holders:
        status, err = h.release()
        assert (status, err) == (1, "no current target\n")
    # No sessions and no clients left: the server ends by itself.
    wait_until(lambda: gone(pids[0]), what="the server to end")
    assert not os.path.exists(ferl.socket + ".lock")


def test_commands_in_quick_succession_each_get_an_answer(ferl):
    # Each server ends with its last client; the next command must find
    # either that server still serving or none at all, never one that
    # drops it on the way out.
    for i in range(15):
        assert ferl.run("start-server", ";", "has-session", "-t", "x") == \
            (1, "", "no current target\n"), f"run {i}"


def test_socket_that_cannot_be_made_is_reported(ferl):
    path = os.path.join(ferl.tmpdir, "missing", "sock")
    result = ferl.run("-S", path, "start-server", socket=False)
    assert result == (1, "", f"error creating {path} "
                      "(No such file or directory)\n")
    wait_until(lambda: not server_pids(ferl), what="the server to end")


def test_log_names_environment_variables_without_values(ferl):
    h = holder(ferl, "-v", env={"FERL_TEST_SECRET": "hunter2"})
    wait_serving(ferl)
    h.release()
    [log] = [n for n in os.listdir(ferl.tmpdir)
             if n.startswith("ferl-server-")]
    text = open(os.path.join(ferl.tmpdir, log), errors="replace").read()
    assert "IDENTIFY_ENVIRON FERL_TEST_SECRET\n" in text
    assert "hunter2" not in text


def test_log_leaves_out_clipboard_contents(ferl):
    # The payload is read from a file, so no command line carries it.
    secret = "clipboard-secret-7f3a"
    payload = base64.b64encode(secret.encode())
    (ferl.tmpdir / "osc").write_bytes(b"\033]52;c;" + payload + b"\007")
    (ferl.tmpdir / "conf").write_text("set -g set-clipboard on\n")
    r = ferl.run("-v", "-f", ferl.tmpdir / "conf", "new-session", "-d",
                 "cat osc; exec sleep 60")
    assert r.status == 0, r.stderr
    # The pane's program set the clipboard: it is the newest buffer.
    wait_until(lambda: ferl.run("show-buffer").stdout == secret,
               what="the clipboard")
    logs = [p for p in ferl.tmpdir.iterdir() if p.suffix == ".log"]
    assert any(p.name.startswith("ferl-server-") for p in logs)
    for log in logs:
        text = log.read_bytes()
        assert payload not in text and secret.encode() not in text, log


def test_kill_server(ferl, held):
    [pid] = server_pids(ferl)
    assert ferl.run("kill-server") == (0, "", "")
    # The server waits for its clients to go; this one waits for its
    # standard error.
    assert held.release() == (1, "no current target\n")
    wait_until(lambda: gone(pid), what="the server to end")
    assert ferl.run("has-session").stderr.startswith("no server running")


def test_socket_mode_and_recreating_it(ferl, held):
    mode = stat.S_IMODE(os.stat(ferl.socket).st_mode)
    assert mode == 0o660

    # SIGUSR1 makes a socket that was removed again.
    [pid] = server_pids(ferl)
    os.unlink(ferl.socket)
    os.kill(pid, signal.SIGUSR1)
    wait_until(lambda: os.path.exists(ferl.socket), what="the socket")
    assert stat.S_IMODE(os.stat(ferl.socket).st_mode) == 0o660
    assert ferl.run("has-session", "-t", "x").stderr == \
        "no current target\n"
    assert server_pids(ferl) == [pid]


def socket_mode(ferl):
    return stat.S_IMODE(os.stat(ferl.socket).st_mode)


def pane_pids(ferl):
    out = ferl.run("list-panes", "-a", "-F", "#{pane_pid}").stdout
    return [int(p) for p in out.split()]


def test_socket_mode_follows_attachment(ferl):
    assert ferl.run("new-session", "-d", "-s", "s").status == 0
    assert socket_mode(ferl) == 0o660
    screen = ferl.spawn("attach-session", "-t", "s")
    # Each read bit gets its execute bit while a client is attached.
    wait_until(lambda: socket_mode(ferl) == 0o770, what="attached mode")
    assert ferl.run("detach-client", "-s", "s").status == 0
    assert screen.wait_exit() == 0
    assert b"[detached (from session s)]" in screen.output
    wait_until(lambda: socket_mode(ferl) == 0o660, what="detached mode")
    assert ferl.run("has-session", "-t", "s").status == 0


def test_sigterm_ends_sessions_and_their_clients(ferl):
    for name in ("a", "b"):
        assert ferl.run("new-session", "-d", "-s", name,
                        "sleep 300").status == 0
    panes = pane_pids(ferl)
    assert len(panes) == 2
    screen = ferl.spawn("attach-session", "-t", "a")
    wait_until(lambda: socket_mode(ferl) == 0o770, what="the attach")
    [pid] = server_pids(ferl)

    os.kill(pid, signal.SIGTERM)
    assert screen.wait_exit() == 1
    assert b"[server exited]" in screen.output
    wait_until(lambda: gone(pid), what="the server to end")
    for p in panes:
        wait_until(lambda: gone(p), what=f"pane program {p} to end")


def lost_clients(log):
    """How many clients the server's log says it has let go."""
    return log.read_text(errors="replace").count("lost client ")


def test_exit_empty_off_keeps_the_server_until_it_is_on(ferl):
    assert ferl.run("-v", "start-server", ";", "set-option", "-g",
                    "exit-empty", "off") == (0, "", "")
    [pid] = server_pids(ferl)
    log = ferl.tmpdir / f"ferl-server-{pid}.log"
    # No session and no client: the server has looked for a reason to stay
    # once its last client was gone, and it still serves.
    wait_until(lambda: lost_clients(log) == 1, what="the client to go")
    assert ferl.run("show-options", "-gv", "exit-empty") == \
        (0, "off\n", "")
    assert ferl.run("new-session", "-d", "-s", "s").status == 0
    assert ferl.run("kill-session", "-t", "s").status == 0
    wait_until(lambda: lost_clients(log) == 4, what="the clients to go")
    assert server_pids(ferl) == [pid]
    assert ferl.run("has-session", "-t", "s").stderr == \
        "no current target\n"

    # On again, it ends once the client that set it has gone.
    assert ferl.run("set-option", "-g", "exit-empty", "on") == (0, "", "")
    wait_until(lambda: gone(pid), what="the server to end")


def test_exit_unattached_ends_the_server_when_the_last_client_goes(ferl):
    assert ferl.run("new-session", "-d", "-s", "s", "sleep 300").status == 0
    [pane] = pane_pids(ferl)
    [pid] = server_pids(ferl)
    first = ferl.spawn("attach-session", "-t", "s")
    second = ferl.spawn("attach-session", "-t", "s")
    wait_until(lambda: len(ferl.run("list-clients").stdout.splitlines()) ==
               2, what="two attached clients")
    assert ferl.run("set-option", "-g", "exit-unattached", "on") == \
        (0, "", "")

    # One client left attached keeps the session and the server: the
    # detached one has gone, and the server with it had it been the last.
    assert ferl.run("detach-client", "-t",
                    ferl.run("list-clients", "-F", "#{client_name}")
                    .stdout.split()[0]).status == 0
    wait_until(lambda: not first.child.isalive() or
               not second.child.isalive(), what="a client to detach")
    assert ferl.run("has-session", "-t", "s").status == 0
    assert server_pids(ferl) == [pid]
    # The last one detaching ends the server, although the session exists.
    assert ferl.run("detach-client", "-s", "s").status == 0
    for screen in (first, second):
        assert screen.wait_exit() == 0
        assert b"[detached (from session s)]" in screen.output
    wait_until(lambda: gone(pid), what="the server to end")
    wait_until(lambda: gone(pane), what="the pane program to end")


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to be another uid")
def test_other_uid_is_refused(ferl, held):
    wrap = shutil.which("setpriv")
    if wrap is None:
        pytest.skip("no setpriv")
    # Let the other user reach the socket at all: only the server's own
    # check stands in its way.
    for d in (ferl.tmpdir.parent, ferl.tmpdir):
        os.chmod(d, 0o755)
    os.chmod(ferl.socket, 0o666)
    other = subprocess.run(
        [wrap, "--reuid=65534", "--regid=65534", "--clear-groups"] +
        ferl.argv(["has-session", "-t", "x"]),
        capture_output=True, env=ferl.env, cwd="/", timeout=30)
    assert other.returncode == 1
    assert other.stderr.decode() == "server exited unexpectedly\n"
    assert ferl.run("has-session", "-t", "x").stderr == \
        "no current target\n"


def test_clients_that_vanish_leave_a_working_server(ferl, held):
    # Gone while the server waits for it to open its standard error.
    raw = RawClient(ferl.socket)
    raw.identify()
    raw.command("has-session", "-t", "x")
    opened = raw.expect(MSG_WRITE_OPEN)
    assert unpack_ints(opened.data, 1) == (2,)
    raw.close()

    # Killed outright while its command's output is still on its way: its
    # log says it has the error and waits to write it.
    victim = ferl.held("-v", "has-session", "-t", "y")
    log = ferl.tmpdir / f"ferl-client-{victim.p.pid}.log"
    wait_until(lambda: log.exists() and
               "file 2 18 bytes left" in log.read_text(errors="replace"),
               what="the error to reach the client")
    victim.close()

    assert ferl.run("has-session", "-t", "z").stderr == \
        "no current target\n"
    assert held.release() == (1, "no current target\n")


@pytest.mark.parametrize("args", [
    ["load-buffer", "-b", "cut", "-"],
    ["split-window", "-I", "-t", "s"],
])
def test_client_killed_while_its_input_is_read(ferl, held, args):
    assert ferl.run("new-session", "-d", "-s", "s").status == 0
    [pid] = server_pids(ferl)
    victim = subprocess.Popen(ferl.argv(args), stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL,
                              env=ferl.env, cwd=ferl.tmpdir)
    victim.stdin.write(b"partial\n")
    victim.stdin.flush()
    # The client gives up its own standard input once the server reads it.
    wait_until(lambda: os.readlink(f"/proc/{victim.pid}/fd/0") ==
               "/dev/null", what="the server to read standard input")
    victim.kill()
    victim.wait()
    victim.stdin.close()

    # What was cut short makes no buffer, and the server goes on.
    assert ferl.run("show-buffer", "-b", "cut").stderr == "no buffer cut\n"
    assert ferl.run("has-session", "-t", "s").status == 0
    # Ending it shows whether what waited on the client was let go: a
    # leak would be reported as the server exits.
    assert ferl.run("kill-server") == (0, "", "")
    assert held.release() == (1, "no current target\n")
    wait_until(lambda: gone(pid), what="the server to end")


MALFORMED = [
    (MSG_IDENTIFY_FLAGS, b"\0\0"),
    (MSG_IDENTIFY_TERM, b"no end"),
    (MSG_IDENTIFY_CWD, b""),
    (MSG_IDENTIFY_STDIN, b"x"),
    (MSG_IDENTIFY_CLIENTPID, int32(1, 2)),
    (MSG_COMMAND, b"\0\0"),
    (MSG_COMMAND, int32(1) + b"no end"),
    (MSG_EXITING, b"x"),
    (MSG_RESIZE, b"x"),
    (MSG_WAKEUP, b"x"),
    (MSG_READ_DONE, int32(3)),
    (MSG_WRITE_READY, int32(1, 0, 0)),
]


@pytest.mark.parametrize("type,body", MALFORMED)
def test_malformed_message_drops_only_that_client(ferl, held, type, body):
    bystander = RawClient(ferl.socket)
    bystander.identify()

    bad = RawClient(ferl.socket)
    bad.send(type, body)
    assert bad.closed()
    bad.close()

    # The server, and the client beside the bad one, go on.
    bystander.command("has-session", "-t", "x")
    opened = bystander.expect(MSG_WRITE_OPEN)
    bystander.send(MSG_WRITE_READY, int32(2, 0))
    assert bystander.expect(MSG_WRITE).data[4:] == b"no current target\n"
    assert unpack_ints(bystander.expect(MSG_EXIT).data, 1) == (1,)
    assert unpack_ints(opened.data, 1) == (2,)
    bystander.close()


def test_identify_after_done_drops_the_client(ferl, held):
    raw = RawClient(ferl.socket)
    raw.identify()
    raw.send(MSG_IDENTIFY_TERM, b"vt100\0")
    assert raw.closed()
    raw.close()
    wait_serving(ferl)


def test_command_count_beyond_its_strings(ferl, held):
    raw = RawClient(ferl.socket)
    raw.identify()
    raw.send(MSG_COMMAND, int32(3) + b"kill-server\0")
    raw.expect(MSG_WRITE_OPEN)
    raw.send(MSG_WRITE_READY, int32(2, 0))
    assert raw.expect(MSG_WRITE).data[4:] == b"command too long\n"
    assert unpack_ints(raw.expect(MSG_EXIT).data, 1) == (1,)

    # A client told to exit runs no further command: once the answer to
    # a later message is in, a server that ran it would be refusing new
    # clients on its way out.
    raw.command("kill-server")
    raw.send(MSG_EXITING)
    raw.expect(MSG_EXITED)
    raw.close()
    wait_serving(ferl)


def test_shell_request_is_answered_then_closed(ferl, held):
    raw = RawClient(ferl.socket)
    raw.identify()
    raw.send(MSG_SHELL)
    answer = raw.expect(MSG_SHELL)
    shell = answer.data[:-1].decode()
    assert answer.data.endswith(b"\0") and shell.startswith("/")
    assert raw.recv() is None
    raw.close()
