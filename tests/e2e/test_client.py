"""The client process against a stand-in server: identification, the
command, the server's messages, file streams, and the exit reasons."""
import errno
import os
import signal
import subprocess

import pytest

from fake_server import (
    FakeServer, int32, unpack_ints,
    MSG_COMMAND, MSG_DETACH, MSG_DETACH_SIGHUP, MSG_EXEC, MSG_EXIT,
    MSG_EXITED, MSG_EXITING, MSG_IDENTIFY_CLIENTPID, MSG_IDENTIFY_CWD,
    MSG_IDENTIFY_DONE, MSG_IDENTIFY_ENVIRON, MSG_IDENTIFY_FLAGS,
    MSG_IDENTIFY_STDIN, MSG_IDENTIFY_TERM, MSG_IDENTIFY_TTYNAME, MSG_READY,
    MSG_READ_DATA, MSG_READ_DONE, MSG_READ_OPEN, MSG_RESIZE, MSG_SHELL,
    MSG_SHUTDOWN, MSG_STDOUT, MSG_VERSION, MSG_WRITE, MSG_WRITE_CLOSE,
    MSG_WRITE_OPEN, MSG_WRITE_READY,
)
from waiting import signal_pending, wait_until

CLIENT_LOGIN = 0x2
CLIENT_CONTROL = 0x2000
CLIENT_CONTROL_CONTROL = 0x4000
CLIENT_UTF8 = 0x10000
CLIENT_256COLOURS = 0x20000


@pytest.fixture
def server(ferl):
    s = FakeServer(ferl.socket)
    yield s
    s.close()


class Client:
    """A ferl client run in the background, with its output collected."""

    def __init__(self, ferl, *args, stdin=subprocess.DEVNULL, env=None,
                 argv0=None, wrap=None):
        argv = ferl.argv(args)
        executable = ferl.bin
        if argv0 is not None:
            argv[0:1] = [argv0]
        if wrap is not None:
            argv, executable = wrap + argv, wrap[0]
        self.p = subprocess.Popen(
            argv, executable=executable, stdin=stdin,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=dict(ferl.env, **(env or {})),
            cwd=ferl.tmpdir)

    def finish(self, timeout=10):
        out, err = self.p.communicate(timeout=timeout)
        return self.p.returncode, out.decode(), err.decode()


def test_identify_order_and_command(ferl, server):
    # A variable that cannot fit one message is left out.
    client = Client(ferl, "-2", "-u", "new-session", "-d", "x y",
                    env={"HELLO": "a=b", "HUGE": "h" * 16362,
                         "LARGE": "l" * 16360})
    ident = server.identify()
    body = [t for t in ident["order"] if t != MSG_IDENTIFY_ENVIRON]
    assert body == [MSG_IDENTIFY_FLAGS, MSG_IDENTIFY_TERM,
                    MSG_IDENTIFY_TTYNAME, MSG_IDENTIFY_CWD,
                    MSG_IDENTIFY_STDIN, MSG_IDENTIFY_CLIENTPID,
                    MSG_IDENTIFY_DONE, MSG_COMMAND]
    envs = [i for i, t in enumerate(ident["order"])
            if t == MSG_IDENTIFY_ENVIRON]
    assert envs and min(envs) > ident["order"].index(MSG_IDENTIFY_CLIENTPID)
    assert ident["flags"] & (CLIENT_256COLOURS | CLIENT_UTF8) == \
        CLIENT_256COLOURS | CLIENT_UTF8
    assert ident["term"] == "xterm-256color"
    assert ident["ttyname"] == ""
    assert ident["cwd"] == os.path.realpath(ferl.tmpdir)
    assert ident["pid"] == client.p.pid
    assert ident["environ"]["HELLO"] == "a=b"
    assert "HUGE" not in ident["environ"]
    assert len(ident["environ"]["LARGE"]) == 16360
    assert ident["stdin"] is not None
    os.close(ident["stdin"])
    assert ident["command"] == ["new-session", "-d", "x y"]

    server.send(MSG_EXIT, int32(3))
    assert client.finish() == (3, "", "")


@pytest.mark.parametrize("args, argv0, want", [
    (["-C"], None, CLIENT_CONTROL),
    (["-l"], None, CLIENT_LOGIN),
    ([], "-ferl", CLIENT_LOGIN),
    (["-q"], None, 0),
])
def test_startup_flags(ferl, server, args, argv0, want):
    mask = CLIENT_CONTROL | CLIENT_CONTROL_CONTROL | CLIENT_LOGIN
    client = Client(ferl, *args, "list-sessions", argv0=argv0)
    ident = server.identify()
    assert ident["flags"] & mask == want
    server.send(MSG_EXIT, int32(0))
    assert client.finish()[0] == 0


def test_no_command_means_empty_command(ferl, server):
    # No arguments may start a server; here one is already listening.
    client = Client(ferl)
    assert server.identify()["command"] == []
    msg = server.messages = None
    server.send(MSG_EXIT)  # an empty body keeps the exit value
    assert client.finish() == (0, "", "")


def test_command_length_limit(ferl, server):
    # The arguments with their NULs fit one message beside the count.
    fits = "x" * (16364 - len("display-message") - 2)
    client = Client(ferl, "display-message", fits)
    assert server.identify()["command"] == ["display-message", fits]
    server.send(MSG_EXIT, int32(0))
    assert client.finish()[0] == 0

    client = Client(ferl, "display-message", fits + "x")
    server.drop()
    server.accept()
    assert client.finish() == (1, "", "command too long\n")


def test_shell_command(ferl, server):
    client = Client(ferl, "-c", "echo from the shell; exit 4")
    ident = server.identify()
    assert ident["command"] is None
    server.send(MSG_SHELL, b"/bin/sh\0")
    assert client.finish() == (4, "from the shell\n", "")


@pytest.mark.parametrize("send, status, stderr", [
    (lambda s: s.send(MSG_VERSION, version=9), 1,
     "protocol version mismatch (client 8, server 9)\n"),
    (lambda s: s.send(MSG_STDOUT, b"\0" * 8200), 1,
     "server version is too old for client\n"),
    (lambda s: s.drop(), 1, "server exited unexpectedly\n"),
    (lambda s: s.send(MSG_SHUTDOWN, int32(2)), 2, ""),
    (lambda s: s.send(MSG_EXITED), 0, ""),
])
def test_server_ends_waiting_client(ferl, server, send, status, stderr):
    client = Client(ferl, "list-sessions")
    server.identify()
    send(server)
    assert client.finish() == (status, "", stderr)


def test_version_mismatch_from_client_side(ferl, server):
    # A server speaking another version is answered and dropped.
    client = Client(ferl, "list-sessions")
    server.identify()
    server.send(MSG_EXIT, int32(0), version=7)
    msg = server.recv()
    assert msg.type == MSG_VERSION and msg.data == b""
    assert server.recv() is None
    assert client.finish() == (1, "", "server exited unexpectedly\n")


def attach(server):
    server.send(MSG_READY)
    assert server.expect(MSG_RESIZE).data == b""


@pytest.mark.parametrize("msgtype, stdout, stderr", [
    (MSG_DETACH, "[detached (from session main)]\n", ""),
    (MSG_DETACH_SIGHUP, "[detached and SIGHUP (from session main)]\n",
     "parent got SIGHUP\n"),
])
def test_detach(ferl, server, msgtype, stdout, stderr):
    # The client's parent is a shell that reports a SIGHUP.
    wrapper = ["/bin/sh", "-c",
               'trap "echo parent got SIGHUP >&2" HUP; "$@"', "sh"]
    client = Client(ferl, "attach-session", wrap=wrapper)
    server.identify()
    attach(server)
    server.send(msgtype, b"main\0")
    server.expect(MSG_EXITING)
    server.send(MSG_EXITED)
    assert client.finish() == (0, stdout, stderr)


@pytest.mark.parametrize("msgtype, body, stdout, status", [
    (MSG_EXIT, int32(5), "[exited]\n", 0),
    (MSG_SHUTDOWN, b"", "[server exited]\n", 1),
])
def test_attached_exit(ferl, server, msgtype, body, stdout, status):
    client = Client(ferl, "attach-session")
    server.identify()
    attach(server)
    server.send(msgtype, body)
    server.expect(MSG_EXITING)
    server.send(MSG_EXITED)
    assert client.finish() == (status, stdout, "")


def test_attached_signals(ferl, server):
    client = Client(ferl, "attach-session")
    server.identify()
    # Not attached yet: a size change is nobody's business. Once the
    # signal is delivered, a round trip through the client's loop has run
    # its handler.
    client.p.send_signal(signal.SIGWINCH)
    wait_until(lambda: not signal_pending(client.p.pid, signal.SIGWINCH),
               what="the signal to be taken")
    server.send(MSG_READ_OPEN, int32(3, -1) +
                str(ferl.tmpdir / "none").encode() + b"\0")
    assert server.recv().type == MSG_READ_DONE
    server.send(MSG_READY)
    assert server.recv().type == MSG_RESIZE
    client.p.send_signal(signal.SIGWINCH)
    assert server.recv().type == MSG_RESIZE
    client.p.send_signal(signal.SIGTERM)
    assert server.recv().type == MSG_EXITING
    server.send(MSG_EXITED)
    assert client.finish() == (1, "[terminated]\n", "")


def test_exec_replaces_client(ferl, server):
    client = Client(ferl, "attach-session")
    server.identify()
    attach(server)
    server.send(MSG_EXEC, b"echo replaced\0/bin/sh\0")
    server.expect(MSG_EXITING)
    server.send(MSG_EXITED)
    assert client.finish() == (0, "replaced\n", "")


@pytest.mark.parametrize("body", [b"only-command\0", b"", b"no-nul"])
def test_malformed_exec_is_fatal(ferl, server, body):
    client = Client(ferl, "attach-session")
    server.identify()
    attach(server)
    server.send(MSG_EXEC, body)
    assert client.finish() == (1, "", "")


def write_open(server, stream, fd, flags=0, path=None):
    body = int32(stream, fd, flags)
    if path is not None:
        body += str(path).encode() + b"\0"
    server.send(MSG_WRITE_OPEN, body)
    ready = server.expect(MSG_WRITE_READY)
    return unpack_ints(ready.data, 2)


def test_write_streams(ferl, server):
    client = Client(ferl, "show-buffer")
    server.identify()
    assert write_open(server, 1, 1) == (1, 0)
    assert write_open(server, 2, 2) == (2, 0)
    server.send(MSG_WRITE, int32(1) + b"out ")
    server.send(MSG_WRITE, int32(2) + b"err")
    server.send(MSG_WRITE, int32(1) + b"more\n")
    # The same stream again is refused.
    assert write_open(server, 1, 1) == (1, errno.EBADF)
    assert write_open(server, 7, 5) == (7, errno.EBADF)
    server.send(MSG_EXIT, int32(0))
    assert client.finish() == (0, "out more\n", "err")


def test_write_file_replaces_or_appends(ferl, server):
    target = ferl.tmpdir / "saved"
    target.write_text("old and much longer contents\n")
    client = Client(ferl, "save-buffer")
    server.identify()
    assert write_open(server, 3, -1, 0, target) == (3, 0)
    data = b"n" * 32729
    for i in range(0, len(data), 16364):
        server.send(MSG_WRITE, int32(3) + data[i:i + 16364])
    server.send(MSG_WRITE_CLOSE, int32(3))
    assert write_open(server, 4, -1, os.O_APPEND, target) == (4, 0)
    server.send(MSG_WRITE, int32(4) + b"+")
    server.send(MSG_WRITE_CLOSE, int32(4))
    assert write_open(server, 5, -1, 0,
                      ferl.tmpdir / "no" / "such") == (5, errno.ENOENT)
    server.send(MSG_EXIT, int32(0))
    assert client.finish() == (0, "", "")
    assert target.read_bytes() == data + b"+"


def read_stream(server, stream, fd, path=None):
    body = int32(stream, fd)
    if path is not None:
        body += str(path).encode() + b"\0"
    server.send(MSG_READ_OPEN, body)
    data = b""
    while True:
        msg = server.recv()
        assert msg is not None
        if msg.type == MSG_READ_DATA:
            assert unpack_ints(msg.data, 1)[0] == stream
            data += msg.data[4:]
        elif msg.type == MSG_READ_DONE:
            return unpack_ints(msg.data, 2)[1], data


def test_read_streams(ferl, server):
    src = ferl.tmpdir / "input"
    src.write_bytes(b"x" * 40000)
    stdin = open(ferl.tmpdir / "stdin", "w+b")
    stdin.write(b"typed\n")
    stdin.seek(0)
    client = Client(ferl, "load-buffer", stdin=stdin)
    server.identify()
    assert read_stream(server, 3, 0) == (0, b"typed\n")
    assert read_stream(server, 4, -1, src) == (0, b"x" * 40000)
    assert read_stream(server, 5, -1, ferl.tmpdir / "none") == \
        (errno.ENOENT, b"")
    # A failed read is an error, not an empty file.
    assert read_stream(server, 6, -1, ferl.tmpdir) == (errno.EISDIR, b"")
    # The client let go of its standard input after the first read.
    assert read_stream(server, 7, 0) == (0, b"")
    server.send(MSG_EXIT, int32(0))
    assert client.finish()[0] == 0
    stdin.close()


def test_unknown_stream_is_fatal(ferl, server):
    client = Client(ferl, "show-buffer")
    server.identify()
    server.send(MSG_WRITE, int32(9) + b"x")
    assert client.finish() == (1, "", "")


def test_exit_waits_for_output_to_drain(ferl, server):
    # A reader that starts only once the client has been told to exit, with
    # most of the output still waiting in the client, gets everything.
    client = Client(ferl, "-v", "show-buffer")
    log = ferl.tmpdir / f"ferl-client-{client.p.pid}.log"
    server.identify()
    write_open(server, 1, 1)
    data = b"y" * 16364
    for _ in range(20):
        server.send(MSG_WRITE, int32(1) + data)
    server.send(MSG_EXIT, int32(0))
    wait_until(lambda: f"message {MSG_EXIT}\n" in
               log.read_text(errors="replace"), what="the exit message")
    status, out, err = client.finish()
    assert (status, len(out), err) == (0, 20 * 16364, "")


@pytest.mark.skipif(os.getuid() != 0, reason="needs another user")
def test_server_of_another_user_is_refused(ferl):
    # A socket owned by another user in a place both can reach.
    shared = ferl.tmpdir / "shared"
    shared.mkdir()
    for d in (ferl.tmpdir.parent, ferl.tmpdir):
        os.chmod(d, 0o755)
    os.chmod(shared, 0o777)
    path = shared / "sock"
    listener = subprocess.Popen(
        ["/usr/bin/python3", "-c",
         "import socket,sys,time\n"
         "s=socket.socket(socket.AF_UNIX)\n"
         f"s.bind({str(path)!r}); s.listen(1)\n"
         "print('ready', flush=True)\n"
         "c,_=s.accept(); time.sleep(5)\n"],
        user=65534, stdout=subprocess.PIPE)
    try:
        assert listener.stdout.readline() == b"ready\n"
        r = ferl.run("-S", path, "list-sessions", socket=False)
        assert r == (1, "", f"error connecting to {path} "
                     "(server is owned by uid 65534)\n")
    finally:
        listener.kill()
        listener.wait()


@pytest.mark.parametrize("args", [["-CC"], ["-C", "-C"]])
def test_control_control_exit(ferl, server, args):
    # Control mode without echo wants a terminal.
    screen = ferl.spawn(*args, "list-sessions")
    ident = server.identify()
    assert ident["flags"] & (CLIENT_CONTROL | CLIENT_CONTROL_CONTROL) == \
        CLIENT_CONTROL | CLIENT_CONTROL_CONTROL
    assert ident["ttyname"].startswith("/dev/pts/")
    server.send(MSG_EXIT, int32(0))
    assert screen.wait_exit() == 0
    assert screen.output.endswith(b"%exit\r\n\033\\")


@pytest.mark.parametrize("env, utf8", [
    ({"FERL": "/elsewhere,1,0", "LC_ALL": "C"}, True),
    ({"LC_ALL": "", "LC_CTYPE": "en_GB.utf8", "LANG": "C"}, True),
    ({"LC_ALL": "C", "LANG": "en_US.UTF-8"}, False),
    ({"LC_ALL": "", "LC_CTYPE": "", "LANG": ""}, False),
])
def test_utf8_terminal_from_environment(ferl, server, env, utf8):
    client = Client(ferl, "list-sessions", env=env)
    assert bool(server.identify()["flags"] & CLIENT_UTF8) == utf8
    server.send(MSG_EXIT, int32(0))
    assert client.finish()[0] == 0


def test_write_error_is_answered_and_fails_the_client(ferl, server):
    with open("/dev/full", "wb") as full:
        p = subprocess.Popen(ferl.argv(["show-buffer"]), stdout=full,
                             stdin=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=ferl.env,
                             cwd=ferl.tmpdir)
    server.identify()
    assert write_open(server, 1, 1) == (1, 0)
    server.send(MSG_WRITE, int32(1) + b"lost")
    # The server learns of the failure as a second answer on the stream.
    ready = server.expect(MSG_WRITE_READY)
    assert unpack_ints(ready.data, 2) == (1, errno.ENOSPC)
    server.send(MSG_EXIT, int32(0))
    _, err = p.communicate(timeout=10)
    assert (p.returncode, err) == (1, b"")


def test_shell_not_asked_for_is_ignored(ferl, server):
    client = Client(ferl, "list-sessions")
    server.identify()
    server.send(MSG_SHELL, b"/bin/sh\0")
    server.send(MSG_EXIT, int32(3))
    assert client.finish() == (3, "", "")


def test_open_path_is_read_within_the_message(ferl, server):
    # A path without its NUL ends with the message; one with text after
    # its NUL ends at the NUL.
    client = Client(ferl, "save-buffer")
    server.identify()
    for stream, path in ((3, b"unterminated"), (4, b"cut\0junk")):
        server.send(MSG_WRITE_OPEN, int32(stream, -1, 0) +
                    str(ferl.tmpdir).encode() + b"/" + path)
        assert unpack_ints(server.expect(MSG_WRITE_READY).data, 2) == \
            (stream, 0)
        server.send(MSG_WRITE, int32(stream) + b"data")
        server.send(MSG_WRITE_CLOSE, int32(stream))
    server.send(MSG_EXIT, int32(0))
    assert client.finish() == (0, "", "")
    assert sorted(p.name for p in ferl.tmpdir.iterdir()
                  if p.name != "sock") == ["cut", "unterminated"]
    assert (ferl.tmpdir / "unterminated").read_bytes() == b"data"
