"""Key bindings and keys sent to panes, through the real server:
bind-key, unbind-key, list-keys, list-commands, send-keys and send-prefix.
A pane program that prints the hex of every byte it reads shows what a key
turned into; it is read back with capture-pane."""
import pathlib
import sys

import pytest

from test_control import Control
from test_pane_commands import eventually

FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures"

# Reads its terminal raw and prints each read as hex on its own line; a
# first argument is written to the terminal first (a mode to ask for).
KEY_ECHO = r"""
import os, sys, tty
tty.setraw(0)
if len(sys.argv) > 1:
    os.write(1, sys.argv[1].encode())
os.write(1, b"ready\r\n")
while True:
    data = os.read(0, 1024)
    os.write(1, data.hex().encode() + b"\r\n")
"""


def ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, (args, r.stderr)
    return r.stdout.splitlines()


def fails(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 1, (args, r.stdout)
    return r.stderr.strip()


@pytest.fixture
def server(ferl):
    """A server with the default bindings and no configuration."""
    ok(ferl, "new-session", "-d", "-s", "s", "-x", "80",
       "-y", "24", "sleep 300")
    return ferl


def test_default_bindings_list_as_the_fixture(server):
    want = (FIXTURES / "list-keys.txt").read_text().splitlines()
    assert ok(server, "list-keys") == want
    want = (FIXTURES / "list-keys-notes.txt").read_text().splitlines()
    assert ok(server, "list-keys", "-N") == want


def test_bindings_round_trip_through_a_configuration(server, tmp_path):
    ferl = server
    # On the command line a lone ";" ends a command: "\\;" is one.
    ok(ferl, "bind-key", "-T", "t", "-r", "-N", "semi", "\\;",
       "display-message", "a;b", "\\;", "new-window", "-d")
    ok(ferl, "bind-key", "-T", "t", "#", "display-message '#{pane_id}'")
    ok(ferl, "bind-key", "-T", "t", "M-{", "select-pane", "-t", "{left}")
    ok(ferl, "bind-key", "-T", "t", "é", "send-keys", "-l", "a \"b\" $c ~")
    ok(ferl, "bind-key", "-T", "t", "C-Space", "new-window")
    listed = ok(ferl, "list-keys", "-T", "t")
    assert listed == [
        "bind-key    -T t C-Space new-window",
        "bind-key    -T t \\#      display-message \"#{pane_id}\"",
        "bind-key -r -T t \\;      display-message \"a;b\" \\; "
        "new-window -d",
        "bind-key    -T t é       send-keys -l \"a \\\"b\\\" \\$c ~\"",
        "bind-key    -T t \"M-{\"   select-pane -t \"{left}\"",
    ]
    assert ok(ferl, "list-keys", "-T", "t", "-N") == ["; semi"]

    # What list-keys prints binds the same keys again in a new server.
    conf = tmp_path / "keys.conf"
    conf.write_text("\n".join(listed) + "\n")
    ok(ferl, "kill-server")
    ferl.config = conf
    ok(ferl, "new-session", "-d", "-s", "s", "sleep 300")
    assert ok(ferl, "list-keys", "-T", "t") == listed

    # Unbinding the last key removes the table.
    for key in ("#", "\\;", "C-Space", "é", "M-{"):
        ok(ferl, "unbind-key", "-T", "t", key)
    assert fails(ferl, "list-keys", "-T", "t") == "table t doesn't exist"
    assert fails(ferl, "bind-key", "X-a", "new-window") == \
        "unknown key: X-a"
    assert fails(ferl, "list-keys", "F12") == "unknown key: F12"


def test_list_commands(server):
    lines = ok(server, "list-commands")
    assert "bind-key (bind) [-nr] [-T key-table] [-N note] key command " \
        "[arguments]" in lines
    assert "send-prefix [-2] [-t target-pane]" in lines
    assert len(lines) == len(set(lines)) > 80
    assert ok(server, "list-commands", "-F", "#{command_list_name}",
              "send") == ["send-keys"]
    assert ok(server, "list-commands", "nosuch") == []


def pane_bytes(ferl):
    """The hex of everything the key-echo program has read."""
    rows = ok(ferl, "capture-pane", "-p", "-J", "-t", "k")
    return "".join(r.strip() for r in rows if r.strip() != "ready")


@pytest.fixture
def echo(server, tmp_path):
    """Starts the key-echo program in session "k", asking for a mode."""
    script = tmp_path / "key_echo.py"
    script.write_text(KEY_ECHO)

    def start(mode=""):
        ok(server, "new-session", "-d", "-s", "k", "-x", "100", "-y", "40",
           sys.executable, str(script), mode)
        assert eventually(lambda: "ready" in ok(
            server, "capture-pane", "-p", "-t", "k")[0])
    return start


@pytest.mark.parametrize("mode,args,want", [
    ("", ["hi", "Enter"], "68690d"),
    ("", ["Up", "F1", "F5", "BTab", "KP5", "BSpace"],
     "1b5b41" "1b4f50" "1b5b31357e" "1b5b5a" "35" "7f"),
    # Application cursor keys and keypad.
    ("\033[?1h\033=", ["Up", "KP5", "KPEnter"], "1b4f41" "1b4f75" "1b4f4d"),
    # Modified keys in xterm's form (xterm-keys is on by default).
    ("", ["S-Up", "C-F5", "S-F5", "M-a", "C-c", "é"],
     "1b5b313b3241" "1b5b31353b357e" "1b5b31353b327e" "1b61" "03" "c3a9"),
    # Literal text, hex bytes, names that are not keys, repeats.
    ("", ["-l", "Up"], "5570"),
    ("", ["-H", "41", "1g", "100", "", "7f"], "417f"),
    ("", ["MouseDown1Pane"], b"MouseDown1Pane".hex()),
    ("", ["-N", "3", "a", "b"], "616261626162"),
    # -R resets the terminal: application cursor keys are off again.
    ("\033[?1h", ["-R", "Up"], "1b5b41"),
])
def test_send_keys_reach_the_program(server, echo, mode, args, want):
    echo(mode)
    ok(server, "send-keys", "-t", "k", *args)
    assert eventually(lambda: pane_bytes(server) == want), \
        pane_bytes(server)


def test_send_prefix_and_errors(server, echo):
    echo()
    ok(server, "send-prefix", "-t", "k")
    ok(server, "set", "-t", "k", "prefix", "C-a")
    ok(server, "send-prefix", "-t", "k")
    assert eventually(lambda: pane_bytes(server) == "0201")

    assert fails(server, "send-keys", "-t", "k", "-N", "100001", "a") == \
        "repeat count too large"
    assert fails(server, "send-keys", "-t", "k", "-X", "cancel") == \
        "not in a mode"
    # display-panes needs a client to show the numbers on.
    assert fails(server, "display-panes") == "no current client"


def test_typed_text_stays_out_of_the_log(ferl):
    """With -v the server logs each key written to a pane: named keys by
    name, anything else only by its length."""
    ok(ferl, "-v", "new-session", "-d", "-s", "s", "cat")
    ok(ferl, "send-keys", "-t", "s", "hunter2", "F5")
    ok(ferl, "send-keys", "-t", "s", "-l", "pass")

    def writes():
        found = []
        for log in ferl.tmpdir.glob("ferl-server-*.log"):
            found += [line for line in log.read_text(errors="replace")
                      .splitlines() if "writing key" in line]
        return found
    assert eventually(lambda: len(writes()) >= 12), writes()
    lines = writes()
    assert [line for line in lines if "(F5)" in line]
    assert len([line for line in lines if "key (1 bytes)" in line]) == 11
    assert not [line for line in lines
                if "(F5)" not in line and "key (1 bytes)" not in line]


def test_control_lines_stay_out_of_the_log(ferl):
    """A control client's send-keys carries typed text too: its lines are
    logged by size only."""
    ok(ferl, "-v", "new-session", "-d", "-s", "s", "cat")
    control = Control(ferl, "attach", "-t", "s")
    try:
        control.command("send-keys -t s -l hunter2")
        assert control.finish()[0] == 0
    finally:
        control.close()

    def text():
        return "".join(log.read_text(errors="replace")
                       for log in ferl.tmpdir.glob("ferl-server-*.log"))
    assert eventually(lambda: "control_callback: line (25 bytes)" in text())
    assert "hunter2" not in text()
