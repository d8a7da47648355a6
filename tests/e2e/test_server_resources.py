"""What connections may cost the server: descriptors near its open-file
limit, descriptors no message announced, and connections that never
identify. The server must go on answering and end when told to."""
import os
import re
import socket
import struct
import subprocess
import time

import pytest

from fake_server import (
    HEADER, PROTOCOL_VERSION, RawClient, int32, unpack_ints,
    MSG_EXIT, MSG_IDENTIFY_TERM, MSG_WRITE_OPEN, MSG_WRITE_READY,
)
from test_server import gone, server_pids, wait_until


def start_limited(ferl, soft, hard, *args):
    """Starts the server with the given descriptor limits (the client that
    starts it runs under them; the server inherits them)."""
    r = subprocess.run(
        ["prlimit", f"--nofile={soft}:{hard}"] +
        ferl.argv(["new-session", "-d", "-s", "s"] + list(args)),
        env=ferl.env, cwd=ferl.tmpdir, capture_output=True, timeout=30)
    assert r.returncode == 0, r.stderr
    [pid] = server_pids(ferl)
    return pid


def fd_count(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def socket_count(pid):
    """The server's sockets: its listening socket and its connections."""
    n = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:"):
                n += 1
        except FileNotFoundError:
            pass
    return n


def nofile(pid):
    """The soft and hard descriptor limits of a process."""
    with open(f"/proc/{pid}/limits") as f:
        for line in f:
            if line.startswith("Max open files"):
                soft, hard = line.split()[3:5]
                return int(soft), int(hard)
    raise AssertionError("no limit line")


def answers(ferl):
    r = ferl.run("has-session", "-t", "s", timeout=20)
    return r.status == 0


def ends_on_kill_server(ferl, pid):
    assert ferl.run("kill-server", timeout=20).status == 0
    wait_until(lambda: gone(pid), what="the server to end")


def test_soft_limit_raised_for_the_server_not_its_panes(ferl):
    pid = start_limited(ferl, 64, 4096, "exec sleep 1000")
    assert nofile(pid) == (4096, 4096)
    pane = int(ferl.run("list-panes", "-t", "s", "-F",
                        "#{pane_pid}").stdout)
    wait_until(lambda: os.readlink(f"/proc/{pane}/exe").endswith("sleep"),
               what="the pane's program")
    assert nofile(pane) == (64, 4096)
    ends_on_kill_server(ferl, pid)


def test_many_windows_at_the_limit_leave_a_working_server(ferl):
    pid = start_limited(ferl, 48, 48)
    # Windows until descriptors run out: the later ones fail, but every
    # command is answered.
    for i in range(40):
        r = ferl.run("new-window", "-d", "exec sleep 1000",
                     timeout=20)
        assert r.status in (0, 1), r
    assert answers(ferl)
    ends_on_kill_server(ferl, pid)


def test_idle_connections_at_the_limit_then_closed(ferl):
    pid = start_limited(ferl, 48, 48)
    conns = []
    for _ in range(60):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect(ferl.socket)
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            break
        conns.append(s)
    # The server accepts up to its limit, then waits.
    wait_until(lambda: fd_count(pid) >= 44, what="connections accepted")
    for s in conns:
        s.close()
    # Every closed connection is noticed and its descriptor freed.
    wait_until(lambda: fd_count(pid) < 20, what="descriptors freed")
    assert answers(ferl)
    ends_on_kill_server(ferl, pid)


def send_unannounced_fd(conn, type, body, fd):
    """A message that carries a descriptor without the flag saying so."""
    header = HEADER.pack(type, HEADER.size + len(body), 0,
                         PROTOCOL_VERSION, 0xffffffff)
    socket.send_fds(conn, [header + body], [fd])


def test_descriptors_no_message_announced_are_closed(ferl):
    pid = start_limited(ferl, 1024, 1024)
    raw = RawClient(ferl.socket)
    # The listening socket and this connection, once the starting client's
    # has been noticed closed.
    wait_until(lambda: socket_count(pid) == 2, what="the connection")
    before = fd_count(pid)
    with open("/dev/null") as null:
        for _ in range(50):
            send_unannounced_fd(raw.conn, MSG_IDENTIFY_TERM, b"dumb\0",
                                null.fileno())
    raw.identify()
    raw.command("has-session", "-t", "s")
    raw.expect(MSG_EXIT)
    # At most the connection itself and its terminal descriptor remain.
    assert fd_count(pid) <= before + 1
    raw.close()
    ends_on_kill_server(ferl, pid)


def test_unidentified_connections_wait_in_the_listen_queue(ferl):
    pid = start_limited(ferl, 4096, 4096)
    # Only the listening socket once the starting client's connection has
    # been noticed closed; counting every descriptor instead would catch
    # ones the server still holds open for a moment after start.
    wait_until(lambda: socket_count(pid) == 1, what="a quiet server")
    idle = [RawClient(ferl.socket) for _ in range(150)]
    wait_until(lambda: socket_count(pid) >= 1 + 100, what="accepting")
    time.sleep(0.5)
    assert socket_count(pid) == 1 + 100
    # As connections identify, the waiting ones are taken in turn, and
    # every one is served.
    for raw in idle:
        raw.identify()
        raw.command("has-session", "-t", "s")
    for raw in idle:
        assert unpack_ints(raw.expect(MSG_EXIT, timeout=30).data, 1) == (0,)
        raw.close()
    ends_on_kill_server(ferl, pid)
