"""Files the server and client make beside the socket or in the starting
directory: nothing planted there is followed, written or removed, and the
logs keep what users and panes send out of sight."""
import os
import re

import pytest

from test_server import server_pids, wait_until


def start(ferl, *options):
    r = ferl.run(*options, "new-session", "-d", "-s", "s", "exec sleep 100")
    assert r.status == 0, r.stderr
    return server_pids(ferl)


def test_lock_file_link_is_not_followed(ferl):
    lock = ferl.tmpdir / "sock.lock"
    victim = ferl.tmpdir / "victim"
    os.symlink(victim, lock)
    assert len(start(ferl)) == 1
    assert not victim.exists()
    assert os.path.islink(lock)


@pytest.mark.skipif(os.geteuid() != 0, reason="needs root to give a file away")
def test_lock_file_of_another_user_is_left_alone(ferl):
    lock = ferl.tmpdir / "sock.lock"
    lock.write_bytes(b"theirs")
    os.chown(lock, 65534, 65534)
    assert len(start(ferl)) == 1
    # Not locked, and not removed as the server's own lock file is.
    assert lock.read_bytes() == b"theirs"
    assert os.stat(lock).st_uid == 65534


def test_verbose_log_holds_no_arguments_and_only_escaped_bytes(ferl):
    secrets = {
        "buffer": "buf-secret-a1",
        "environ": "env-secret-b2",
        "window": "nw-secret-c3",
        "pane": "pane-secret-d4",
    }
    name = "caf\xe9\x1b]0;x".encode("latin-1")
    env = {"LC_ALL": "C.UTF-8"}
    assert ferl.run("-vv", "new-session", "-d", "-s", "s",
                    "exec sleep 100", env=env).status == 0
    steps = [
        ["set-buffer", "-b", "b", secrets["buffer"]],
        ["show-buffer", "-b", "b"],
        ["set-environment", "-t", "s", "V", secrets["environ"]],
        ["new-window", "-d", "-e", "V=" + secrets["window"],
         "echo " + secrets["pane"] + "; exec sleep 100"],
    ]
    for args in steps:
        r = ferl.run("-vv", *args, env=env)
        assert r.status == 0, (args, r.stderr)
    # A name with a control character and a byte that is not UTF-8.
    r = ferl.run("-vv", "new-session", "-d", "-s", name.decode("latin-1"),
                 env=dict(env, LC_ALL="C"))

    logs = [p for p in ferl.tmpdir.iterdir() if p.name.startswith("ferl-")
            and p.suffix == ".log" and "tty" not in p.name]
    server_logs = [p for p in logs if p.name.startswith("ferl-server-")]
    assert len(server_logs) == 1
    for log in logs:
        text = log.read_bytes()
        for what, secret in secrets.items():
            assert secret.encode() not in text, (log.name, what)
        for line in text.split(b"\n"):
            assert re.fullmatch(rb"[\x20-\x7e]*", line), (log.name, line)
    # What was run still shows: names and flags.
    text = server_logs[0].read_text()
    assert "new-window -d -e (" in text
    assert "set-buffer -b (1 bytes) (13 bytes)" in text
