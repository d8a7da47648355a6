"""Start-up: command line, usage, socket path and the client's errors when
no server answers."""
import os
import socket

import pytest

USAGE = ("usage: ferl [-2CluvV] [-c shell-command] [-f file] "
         "[-L socket-name]\n"
         "            [-S socket-path] [command [flags]]\n")


def test_version(ferl):
    r = ferl.run("-V", socket=False)
    assert r == (0, "ferl 3.1c\n", "")


@pytest.mark.parametrize("args", [
    ["-d"], ["-U"], ["-x"], ["-c"], ["-c", "true", "list-sessions"],
])
def test_usage(ferl, args):
    r = ferl.run(*args, socket=False)
    assert r == (1, "", USAGE)


def no_such_socket(path):
    return f"error connecting to {path} (No such file or directory)\n"


def test_socket_path_choice(ferl):
    d = ferl.tmpdir / f"ferl-{os.getuid()}"
    s, other = ferl.tmpdir / "s", ferl.tmpdir / "other"
    cases = [
        # (arguments, FERL, the socket tried)
        (["-S", s, "-L", "lbl"], f"{other},1,0", s),
        (["-L", "lbl"], f"{other},1,0", d / "lbl"),
        ([], f"{other},1,0", other),
        ([], f"{other}", other),
        ([], ",1,0", d / "default"),
        ([], "", d / "default"),
        (["-L", "a", "-L", "b"], None, d / "b"),
    ]
    for args, env, want in cases:
        e = {} if env is None else {"FERL": env}
        r = ferl.run(*args, "list-sessions", socket=False, env=e)
        assert r == (1, "", no_such_socket(want)), (args, env)
    assert oct(os.stat(d).st_mode & 0o777) == "0o700"


def test_unsafe_socket_directory(ferl):
    d = ferl.tmpdir / f"ferl-{os.getuid()}"
    d.mkdir(mode=0o701)
    os.chmod(d, 0o701)
    r = ferl.run("list-sessions", socket=False)
    assert r == (1, "", f"error creating {d} (Permission denied)\n")


def test_no_server(ferl):
    # Nothing at the path.
    r = ferl.run("list-sessions")
    assert r == (1, "", no_such_socket(ferl.socket))

    # A socket nobody listens on: a server that died.
    s = socket.socket(socket.AF_UNIX)
    s.bind(ferl.socket)
    s.close()
    r = ferl.run("list-sessions")
    assert r == (1, "", f"no server running on {ferl.socket}\n")


def test_socket_path_too_long(ferl):
    path = "/tmp/" + "x" * 103
    assert len(path) == 108
    r = ferl.run("-S", path, "list-sessions", socket=False)
    assert r == (1, "", f"error connecting to {path} (File name too long)\n")


def test_file_at_socket_path_is_never_removed(ferl):
    notes = ferl.tmpdir / "notes.txt"
    notes.write_text("keep me\n")
    # No command: the client would start a server, which first clears a
    # stale socket; a plain file is not one.
    r = ferl.run("-S", notes, socket=False)
    assert r.status == 1
    assert r.stderr == (f"error connecting to {notes} "
                        "(Socket operation on non-socket)\n")
    assert notes.read_text() == "keep me\n"


def test_log_file_with_v(ferl):
    r = ferl.run("-v", "list-sessions")
    assert r.status == 1
    logs = [p for p in os.listdir(ferl.tmpdir) if p.endswith(".log")]
    assert len(logs) == 1 and logs[0].startswith("ferl-client-")
    text = (ferl.tmpdir / logs[0]).read_text()
    assert "client started (" in text
    assert oct(os.stat(ferl.tmpdir / logs[0]).st_mode & 0o777) == "0o600"

    ferl.run("list-sessions")
    logs = [p for p in os.listdir(ferl.tmpdir) if p.endswith(".log")]
    assert len(logs) == 1  # none without -v
