"""Scripting commands through the real server: run-shell and its output
lines, if-shell's branches, wait-for between clients, pipe-pane to and from
a command, and source-file of several files and globs."""
import os
import pathlib
import subprocess
import time

import pytest

from test_session_commands import ok, wait_until

# A pane program that prints a numbered line ten times a second.
TICKER = "i=0; while :; do echo tick $i; i=$((i+1)); sleep 0.1; done"

# Text a pane's program can set (here as its title) that would run a
# command if it reached a shell as command text.
HOSTILE = "$(touch pwned1)`touch pwned2`;touch pwned3 #'\"x"


@pytest.fixture
def session(ferl):
    """A session running a ticker, so that the server stays up between
    commands; HOME is the test's own, so no configuration is read."""
    ferl.env["HOME"] = str(ferl.tmpdir)
    ok(ferl.run("new-session", "-d", "-s", "keep", "-x", "60", "-y", "8",
                TICKER))
    return ferl


def option(ferl, name):
    return ferl.run("show-options", "-gqv", name).stdout


def no_pwned(ferl):
    return sorted(p.name for p in ferl.tmpdir.glob("pwned*")) == []


def test_run_shell_prints_output_and_how_the_command_ended(session):
    ferl = session
    r = ferl.run("run-shell", "echo one; printf two; exit 3")
    assert (r.status, r.stdout) == \
        (0, "one\ntwo\n'echo one; printf two; exit 3' returned 3\n")
    r = ferl.run("run-shell", "echo before; kill -9 $$")
    assert (r.status, r.stdout) == \
        (0, "before\n'echo before; kill -9 $$' terminated by signal 9\n")
    assert ok(ferl.run("run", "true")) == ""
    # The command is a format for the target. (With -t the output goes to
    # that pane instead.)
    assert ok(ferl.run("run-shell", "echo #{session_name} #{window_width}")) \
        == "keep 60\n"
    assert ok(ferl.run("run-shell", "-t", "keep", "echo x; exit 1")) == ""
    # With -b nothing waits for it.
    start = time.monotonic()
    assert ok(ferl.run("run-shell", "-b", "sleep 2; echo late")) == ""
    assert time.monotonic() - start < 1.5


def test_run_shell_gives_pane_text_to_the_shell_as_text(session):
    ferl = session
    ok(ferl.run("select-pane", "-t", "keep", "-T", HOSTILE))
    for command in ["echo #{pane_title}", "echo \"#{pane_title}\"",
                    "echo '#{pane_title}'"]:
        assert ok(ferl.run("run-shell", command)) == \
            HOSTILE + "\n", command
    # if-shell's test and pipe-pane's command follow the same rule.
    ok(ferl.run("if-shell", "-t", "keep", "test '#{pane_title}' = x",
                "set -g @r yes", "set -g @r no"))
    assert option(ferl, "@r") == "no\n"
    out = ferl.tmpdir / "title"
    ok(ferl.run("pipe-pane", "-t", "keep",
                f"echo #{{pane_title}} > {out}; cat > /dev/null"))
    wait_until(lambda: out.exists() and out.read_text() != "")
    assert out.read_text() == HOSTILE + "\n"
    assert no_pwned(ferl)


def test_if_shell_picks_a_branch(session):
    ferl = session
    cases = [
        (["true", "set -g @r yes", "set -g @r no"], "yes"),
        (["exit 1", "set -g @r yes", "set -g @r no"], "no"),
        (["kill -9 $$", "set -g @r yes", "set -g @r no"], "no"),
        (["false", "set -g @r yes"], ""),
        (["-F", "#{==:#{session_name},keep}", "set -g @r yes",
          "set -g @r no"], "yes"),
        (["-F", "0", "set -g @r yes", "set -g @r no"], "no"),
        (["-F", "", "set -g @r yes", "set -g @r no"], "no"),
        (["-F", "#{@nosuch}", "set -g @r yes"], ""),
    ]
    for args, want in cases:
        ferl.run("set-option", "-gu", "@r")
        ok(ferl.run("if-shell", *args))
        assert option(ferl, "@r") == (want + "\n" if want else ""), args

    # The picked commands run before the rest of the command line.
    ok(ferl.run("set", "-g", "@r", "a", ";", "if", "true",
                "set -ga @r b", ";", "set", "-ga", "@r", "c"))
    assert option(ferl, "@r") == "abc\n"

    # With -b the client does not wait; the commands run when it ends.
    ferl.run("set-option", "-gu", "@r")
    go = ferl.tmpdir / "go"
    ok(ferl.run("if-shell", "-b", f"while [ ! -e {go} ]; do sleep 0.05; done",
                "set -g @r late"))
    assert option(ferl, "@r") == ""
    go.touch()
    wait_until(lambda: option(ferl, "@r") == "late\n")

    r = ferl.run("if-shell", "-F", "1", "nosuch-command")
    assert (r.status, r.stderr) == (1, "unknown command: nosuch-command\n")
    r = ferl.run("if-shell", "true", "nosuch-command")
    assert (r.status, r.stderr) == (1, "unknown command: nosuch-command\n")


def wait_client(ferl, *args):
    return subprocess.Popen(ferl.argv(args), env=ferl.env, cwd=ferl.tmpdir,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def still_running(proc, for_seconds=0.3):
    try:
        proc.wait(timeout=for_seconds)
    except subprocess.TimeoutExpired:
        return True
    return False


def test_wait_for_blocks_until_signalled(session):
    ferl = session
    waiter = wait_client(ferl, "wait-for", "ch")
    assert still_running(waiter)
    ok(ferl.run("wait-for", "-S", "ch"))
    assert waiter.wait(timeout=10) == 0

    # A signal with nobody waiting lets the next wait through, once.
    ok(ferl.run("wait-for", "-S", "ch"))
    ok(ferl.run("wait-for", "-S", "ch"))
    ok(ferl.run("wait", "ch", timeout=10))
    waiter = wait_client(ferl, "wait-for", "ch")
    assert still_running(waiter)
    ok(ferl.run("wait-for", "-S", "ch"))
    assert waiter.wait(timeout=10) == 0

    # A lock is held until unlocked, then passes on.
    ok(ferl.run("wait-for", "-L", "lk"))
    locker = wait_client(ferl, "wait-for", "-L", "lk")
    assert still_running(locker)
    ok(ferl.run("wait-for", "-U", "lk"))
    assert locker.wait(timeout=10) == 0
    ok(ferl.run("wait-for", "-U", "lk"))
    r = ferl.run("wait-for", "-U", "lk")
    assert (r.status, r.stderr) == (1, "channel lk not locked\n")

    # A server that exits lets every waiter go.
    waiter = wait_client(ferl, "wait-for", "gone")
    assert still_running(waiter)
    ok(ferl.run("kill-server"))
    assert waiter.wait(timeout=10) == 0


def pipe_state(ferl):
    return ok(ferl.run("list-panes", "-t", "keep", "-F", "#{pane_pipe}"))


def holders(path):
    """Whether any process has the file open."""
    for fd in pathlib.Path("/proc").glob("[0-9]*/fd/*"):
        try:
            if os.readlink(fd) == str(path):
                return True
        except OSError:
            pass
    return False


def last_tick(ferl):
    """The number of the last tick the ticker's pane shows."""
    ticks = [line for line in ok(ferl.run("capture-pane", "-p", "-t",
                                          "keep")).split("\n")
             if line.startswith("tick ")]
    return int(ticks[-1].split()[1])


def test_pipe_pane_writes_pane_output_to_a_command_and_stops(session):
    ferl = session
    out = ferl.tmpdir / "out"
    ok(ferl.run("pipe-pane", "-t", "keep", f"cat >> {out}"))
    assert pipe_state(ferl) == "1\n"
    wait_until(lambda: out.exists() and out.read_text().count("tick") >= 3)
    lines = out.read_text().splitlines()
    # Whole lines, in order, each once.
    first = int(lines[0].split()[1])
    assert lines[:3] == [f"tick {first + i}" for i in range(3)]

    ok(ferl.run("pipe-pane", "-t", "keep"))
    assert pipe_state(ferl) == "0\n"
    # Once cat has written what it had in hand and let go of the file, the
    # ticks the pane goes on printing reach it no more.
    wait_until(lambda: not holders(out), what="cat to let go of the file")
    size = out.stat().st_size
    seen = last_tick(ferl)
    wait_until(lambda: last_tick(ferl) >= seen + 3, what="more ticks")
    assert out.stat().st_size == size

    # -o opens a pipe only where none is open: a second -o closes it.
    ok(ferl.run("pipe-pane", "-o", "-t", "keep", f"cat >> {out}"))
    assert pipe_state(ferl) == "1\n"
    ok(ferl.run("pipe-pane", "-o", "-t", "keep", f"cat >> {out}"))
    assert pipe_state(ferl) == "0\n"
    # Without -o a new command takes the place of the old one.
    ok(ferl.run("pipe-pane", "-t", "keep", f"cat >> {out}"))
    ok(ferl.run("pipe-pane", "-t", "keep", f"cat >> {out}.2"))
    assert pipe_state(ferl) == "1\n"
    wait_until(lambda: pathlib.Path(f"{out}.2").exists() and
               "tick" in pathlib.Path(f"{out}.2").read_text())


def test_pipe_pane_input_is_typed_into_the_pane(session):
    ferl = session
    ok(ferl.run("new-window", "-t", "keep", "-n", "typed", "cat"))
    # Without -O the command reads nothing from the pane (and its
    # standard input ends at once).
    ok(ferl.run("pipe-pane", "-I", "-t", "keep:typed",
                "read x; echo typed-in \"[$x]\""))
    wait_until(lambda: "typed-in []" in ferl.run(
        "capture-pane", "-p", "-t", "keep:typed").stdout)


def conf_dir(ferl):
    # Characters that a glob would take as a pattern in the client's own
    # directory stand for themselves.
    d = ferl.tmpdir / "conf [x]"
    d.mkdir()
    for name, text in [("1.conf", "set -ga @seq 1a\nset -ga @seq 1b\n"),
                       ("2.conf", "set -ga @seq 2\n"),
                       ("3.conf", "set -ga @seq 3\n"),
                       ("bad.cfg", "set -ga @seq bad\nnosuch\n")]:
        (d / name).write_text(text)
    return d


def test_source_file_runs_files_in_order(session):
    ferl = session
    d = conf_dir(ferl)
    ok(ferl.run("source-file", "*.conf", cwd=d))
    assert option(ferl, "@seq") == "1a1b23\n"

    # An absolute path is a pattern of its own.
    ferl.run("set-option", "-gu", "@seq")
    (ferl.tmpdir / "0.conf").write_text("set -ga @seq 0\n")
    ok(ferl.run("source-file", "3.conf", str(ferl.tmpdir / "?.conf"),
                "1.conf", cwd=d))
    assert option(ferl, "@seq") == "301a1b\n"

    # A pattern that matches nothing is an error, unless -q; the other
    # files are read either way.
    ferl.run("set-option", "-gu", "@seq")
    r = ferl.run("source-file", "none*.conf", "2.conf", cwd=d)
    assert (r.status, r.stderr) == \
        (1, "none*.conf: No such file or directory\n")
    ok(ferl.run("source-file", "-q", "none*.conf", "2.conf", cwd=d))
    assert option(ferl, "@seq") == "22\n"

    # A file that does not parse runs nothing; its error is printed and
    # the client fails.
    ferl.run("set-option", "-gu", "@seq")
    r = ferl.run("source-file", "bad.cfg", "2.conf", cwd=d)
    assert (r.status, r.stdout) == \
        (1, f"{d}/bad.cfg:2: unknown command: nosuch\n")
    assert option(ferl, "@seq") == "2\n"

    # -n only parses; -v shows each command as it is queued.
    ferl.run("set-option", "-gu", "@seq")
    ok(ferl.run("source-file", "-n", "1.conf", cwd=d))
    assert option(ferl, "@seq") == ""
    assert ok(ferl.run("source-file", "-v", "2.conf", cwd=d)) == \
        f"{d}/2.conf:1: set-option -ag @seq 2\n"

    # Standard input is a file too.
    ferl.run("set-option", "-gu", "@seq")
    ok(ferl.run("source-file", "-", input=b"set -ga @seq in\n"))
    assert option(ferl, "@seq") == "in\n"


def test_an_exited_pane_stays_until_its_pipe_drains(session):
    ferl = session
    out = ferl.tmpdir / "drained"
    # More output than the socket holds, written after the pipe opens and
    # read by a command that starts reading only after the program ended.
    # Each side waits for its file: the program writes once the pipe is
    # open, the command reads once the program has ended.
    piped, go = ferl.tmpdir / "piped", ferl.tmpdir / "go"
    pid = int(ok(ferl.run(
        "new-window", "-d", "-t", "keep:5", "-P", "-F", "#{pane_pid}",
        f"while [ ! -e {piped} ]; do sleep 0.05; done; "
        "head -c 400000 /dev/zero | tr '\\0' x; echo; echo END")))
    ok(ferl.run("pipe-pane", "-t", "keep:5",
                f"while [ ! -e {go} ]; do sleep 0.05; done; cat > {out}"))
    piped.touch()
    wait_until(lambda: not os.path.exists(f"/proc/{pid}"),
               what="the program to end")
    assert "5" in ok(ferl.run("list-windows", "-t", "keep", "-F",
                              "#{window_index}")).split()
    assert not out.exists()
    go.touch()
    wait_until(lambda: "5" not in ok(ferl.run(
        "list-windows", "-t", "keep", "-F", "#{window_index}")).split())
    wait_until(lambda: out.read_text().endswith("END\n"))
    assert out.read_text() == "x" * 400000 + "\nEND\n"
