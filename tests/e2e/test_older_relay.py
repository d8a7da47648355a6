"""The older build's standard-stream relay: a command-line client's output,
errors and standard input, and a control client, through the real older
executable."""
import subprocess

import pytest


@pytest.fixture
def older(older_ferl):
    assert older_ferl.run("new-session", "-d", "-s", "s").status == 0
    return older_ferl


def test_output_and_errors_reach_the_client(older):
    r = older.run("display-message", "-p", "hello #{session_name}")
    assert (r.status, r.stdout, r.stderr) == (0, "hello s\n", "")
    r = older.run("has-session", "-t", "nope")
    assert r.status == 1 and r.stdout == ""
    assert "nope" in r.stderr


def test_load_buffer_from_a_pipe_then_show_buffer(older):
    # More than one relay block each way.
    data = b"".join(b"line %05d\n" % i for i in range(3000))
    r = older.run("load-buffer", "-b", "big", "-", input=data)
    assert (r.status, r.stderr) == (0, "")
    r = older.run("show-buffer", "-b", "big")
    assert r.status == 0 and r.stdout.encode() == data


def test_load_buffer_from_empty_stdin_makes_no_buffer(older):
    r = older.run("load-buffer", "-", input=b"")
    assert (r.status, r.stdout, r.stderr) == (0, "", "")
    r = older.run("list-buffers")
    assert (r.status, r.stdout) == (0, "")


def test_stdin_taken_twice_ends_both_readers(older):
    # The second reader finds standard input already ended: it must still
    # finish (and store nothing), not wait for ever.
    r = older.run("load-buffer", "-b", "one", "-", ";",
                  "load-buffer", "-b", "two", "-", input=b"abc", timeout=20)
    assert (r.status, r.stderr) == (0, "")
    assert older.run("show-buffer", "-b", "one").stdout == "abc"
    assert older.run("show-buffer", "-b", "two").status == 1


def test_files_are_opened_by_the_server_for_the_client(older):
    tmp = older.tmpdir
    (tmp / "in.conf").write_text("set-buffer -b fromfile filedata\n")
    r = older.run("source-file", "in.conf", cwd=tmp)
    assert (r.status, r.stderr) == (0, "")
    r = older.run("save-buffer", "-b", "fromfile", "out.txt", cwd=tmp)
    assert (r.status, r.stderr) == (0, "")
    assert (tmp / "out.txt").read_text() == "filedata"


def test_control_client_over_the_relay(older):
    lines = ("display-message -p one\n"
             "has-session -t nope\n"
             "bogus-command\n"
             "display-message -p two\n")
    p = subprocess.run(older.argv(["-C", "attach", "-t", "s"]),
                       input=lines.encode(), env=older.env,
                       capture_output=True, timeout=30, cwd=older.tmpdir)
    out = p.stdout.decode().splitlines()
    assert p.stderr == b""
    # Each command's output and errors come between its guard lines, all
    # on standard output, in order.
    framed = [l.split(" ")[0] for l in out
              if l.startswith(("%begin", "%end", "%error"))
              or not l.startswith("%")]
    assert framed[-12:] == ["%begin", "one", "%end",
                            "%begin", "can't", "%error",
                            "%begin", "parse", "%error",
                            "%begin", "two", "%end"], out
    assert any(l.startswith("can't find session") and "nope" in l
               for l in out), out


def test_current_client_refuses_an_older_server(older, ferl_bin):
    argv = older.argv(["display-message", "-p", "x"])
    argv[0] = str(ferl_bin)
    p = subprocess.run(argv, env=older.env, capture_output=True, timeout=30)
    assert p.returncode == 1
    assert b"server version is too old for client" in p.stderr


def test_older_client_refuses_a_current_server(ferl, older_ferl_bin):
    # A current server asks the client to open its standard output as a
    # stream; the older client says why it cannot, rather than waiting.
    assert ferl.run("new-session", "-d", "-s", "s").status == 0
    argv = ferl.argv(["list-sessions"])
    argv[0] = older_ferl_bin
    p = subprocess.run(argv, env=ferl.env, capture_output=True, timeout=30)
    assert p.returncode == 1
    assert b"server version is too new for client" in p.stderr


def test_split_window_takes_no_stdin(older):
    # The older split-window has no -I: nothing is read, no pane is made.
    r = older.run("split-window", "-I", "-t", "s",
                  input=b"first line\nsecond line\n")
    assert r.status == 1 and r.stderr.startswith("usage: split-window"), r
    r = older.run("list-panes", "-t", "s", "-F", "#{pane_index}")
    assert r.stdout.split() == ["0"]


def test_capture_pane_print_needs_a_client_that_takes_output(older):
    older.run("send-keys", "-t", "s", "echo marker-text", "Enter")
    # A command-line client takes the capture on its standard output.
    r = older.run("capture-pane", "-p", "-t", "s")
    assert r.status == 0 and "marker-text" in r.stdout
    # An attached client's standard output is its terminal: refused.
    older.run("bind-key", "-n", "F5", "capture-pane -p")
    screen = older.spawn("attach", "-t", "s")
    screen.wait_for("[s]")
    screen.send("\x1b[15~")
    screen.wait_for("Can't write to stdout")


def test_control_client_gets_all_its_output_before_it_exits(older):
    # More output than the connection holds at once: the rest waits in the
    # server, and the client is let go only once all of it has gone.
    data = b"".join(b"%07d\n" % i for i in range(200000))
    assert older.run("load-buffer", "-b", "big", "-", input=data).status == 0
    p = subprocess.run(older.argv(["-C", "show-buffer", "-b", "big"]),
                       env=older.env, capture_output=True, timeout=60,
                       cwd=older.tmpdir)
    assert p.returncode == 0, p.stderr
    out = p.stdout
    assert data in out
    assert out.rstrip(b"\n").rsplit(b"\n", 1)[-1].startswith(b"%end ")
