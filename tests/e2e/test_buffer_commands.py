"""Paste buffer commands and capture-pane through the real server: buffers
set, shown, saved, loaded and deleted through files and the client's
standard streams; pasting into a pane's program; capturing what a pane
shows, checked against an independent emulator (pyte)."""
import pathlib
import sys
import time

import pyte
import pytest

from test_session_commands import ok, wait_for_file, wait_until

# A pane program that records the first N bytes it reads, raw, to a file.
# Before reading it may write a sequence (to turn on bracketed paste), then
# shows "ready" so the test knows its output has been seen.
RECORDER = r"""
import os, sys, tty
out, n, before = sys.argv[1], int(sys.argv[2]), sys.argv[3]
tty.setraw(0)
os.write(1, before.encode() + b"ready")
data = b""
while len(data) < n:
    data += os.read(0, n - len(data))
open(out, "wb").write(data)
open(out + ".done", "w").write("end\n")
os.read(0, 1)
"""


@pytest.fixture
def session(ferl):
    """A session, so that the server stays up between commands."""
    ok(ferl.run("new-session", "-d", "-s", "keep", "-x", "40", "-y", "6",
                "exec sleep 60"))
    return ferl


def test_set_show_and_delete_buffers(session):
    ferl = session
    ok(ferl.run("set-buffer", "-b", "a", "hello"))
    ok(ferl.run("set-buffer", "-a", "-b", "a", " world"))
    assert ok(ferl.run("show-buffer", "-b", "a")) == "hello world"
    # -a without -b makes a new automatic buffer, the newest.
    ok(ferl.run("set-buffer", "-a", "x"))
    assert ok(ferl.run("show-buffer")) == "x"
    # -n with a -b that names no buffer renames the newest.
    ok(ferl.run("set-buffer", "-b", "nosuch", "-n", "renamed"))
    assert ok(ferl.run("show-buffer", "-b", "renamed")) == "x"
    # Empty data changes nothing.
    ok(ferl.run("set-buffer", "-b", "a", ""))
    assert ok(ferl.run("show-buffer", "-b", "a")) == "hello world"

    for args, error in [
        (["set-buffer"], "no data specified"),
        (["show-buffer", "-b", "nosuch"], "no buffer nosuch"),
        (["delete-buffer", "-b", "nosuch"], "no buffer nosuch"),
        (["set-buffer", "-b", "a", "-n", "renamed"],
         "buffer renamed already exists"),
    ]:
        r = ferl.run(*args)
        assert (r.status, r.stderr) == (1, error + "\n"), args
    # The failed delete took nothing.
    ok(ferl.run("show-buffer", "-b", "a"))

    ok(ferl.run("delete-buffer"))  # the newest: renamed
    assert ferl.run("show-buffer", "-b", "renamed").status == 1
    ok(ferl.run("delete-buffer", "-b", "a"))
    for args, error in [(["delete-buffer"], "no buffer"),
                        (["show-buffer"], "no buffers")]:
        r = ferl.run(*args)
        assert (r.status, r.stderr) == (1, error + "\n")


def test_list_buffers_newest_first_with_a_format(session):
    ferl = session
    ok(ferl.run("set-buffer", "-b", "old", "hello"))
    ok(ferl.run("set-buffer", "-b", "new", "abc"))
    assert ok(ferl.run("list-buffers")) == \
        'new: 3 bytes: "abc"\nold: 5 bytes: "hello"\n'
    assert ok(ferl.run("list-buffers", "-F",
                       "#{buffer_name}=#{buffer_size}")) == "new=3\nold=5\n"


def test_save_and_load_through_files_and_standard_streams(session):
    ferl = session
    data = bytes(range(256)) * 3
    src = ferl.tmpdir / "in.bin"
    src.write_bytes(data)
    # Paths are relative to the client's working directory.
    sub = ferl.tmpdir / "sub"
    sub.mkdir()
    ok(ferl.run("load-buffer", "-b", "bin", "../in.bin", cwd=sub))
    ok(ferl.run("save-buffer", "-b", "bin", "out.bin", cwd=sub))
    assert (sub / "out.bin").read_bytes() == data
    ok(ferl.run("save-buffer", "-a", "-b", "bin", "out.bin", cwd=sub))
    assert (sub / "out.bin").read_bytes() == data * 2
    # A shorter save replaces the whole file.
    ok(ferl.run("set-buffer", "-b", "short", "abc"))
    ok(ferl.run("save-buffer", "-b", "short", "out.bin", cwd=sub))
    assert (sub / "out.bin").read_bytes() == b"abc"

    # Standard input and output.
    r = ferl.run("load-buffer", "-b", "piped", "-", input=b"from stdin\n")
    assert r.status == 0, r.stderr
    r = ferl.run("save-buffer", "-b", "piped", "-")
    assert (r.status, r.stdout) == (0, "from stdin\n")

    # An empty file makes no buffer and is no error.
    (ferl.tmpdir / "empty").write_bytes(b"")
    ok(ferl.run("load-buffer", "-b", "none", "empty"))
    assert ferl.run("show-buffer", "-b", "none").status == 1

    for args in (["load-buffer", "missing"],
                 ["save-buffer", "-b", "short", "nodir/out"]):
        r = ferl.run(*args)
        path = ferl.tmpdir / args[-1]
        assert (r.status, r.stderr) == \
            (1, f"{path}: No such file or directory\n"), args


def start_recorder(ferl, name, n, before=""):
    script = ferl.tmpdir / "recorder.py"
    script.write_text(RECORDER)
    out = ferl.tmpdir / name
    ok(ferl.run("new-session", "-d", "-s", name, "-x", "40", "-y", "6",
                sys.executable, str(script), str(out), str(n), before))
    wait_until(lambda: "ready" in ok(ferl.run("capture-pane", "-p", "-t",
                                              name)))
    return out


@pytest.mark.parametrize("data, flags, bracket, want", [
    (b"a\nb\n", [], False, b"a\rb\r"),
    (b"a\nb\n", ["-r"], False, b"a\nb\n"),
    (b"a\nb", ["-s", "XY"], False, b"aXYb"),
    # The program has not asked for bracketed paste: no brackets.
    (b"a\n", ["-p"], False, b"a\r"),
    (b"a\n", ["-p"], True, b"\x1b[200~a\r\x1b[201~"),
    # An end marker inside the data cannot end the bracket early.
    (b"x\x1b[201~y\x1b[20\x1b[201~1~z", ["-p"], True,
     b"\x1b[200~xyz\x1b[201~"),
])
def test_paste_buffer(session, data, flags, bracket, want):
    ferl = session
    (ferl.tmpdir / "data").write_bytes(data)
    ok(ferl.run("load-buffer", "-b", "p", "data"))
    out = start_recorder(ferl, "rec", len(want),
                         "\033[?2004h" if bracket else "")
    ok(ferl.run("paste-buffer", "-b", "p", "-t", "rec", *flags))
    wait_for_file(str(out) + ".done")
    assert out.read_bytes() == want


def test_paste_buffer_d_deletes_what_it_pasted(session):
    ferl = session
    ok(ferl.run("set-buffer", "-b", "p", "abc"))
    out = start_recorder(ferl, "rec", 3)
    ok(ferl.run("paste-buffer", "-d", "-b", "p", "-t", "rec"))
    wait_for_file(str(out) + ".done")
    assert out.read_bytes() == b"abc"
    assert ferl.run("show-buffer", "-b", "p").status == 1
    r = ferl.run("paste-buffer", "-b", "p", "-t", "rec")
    assert (r.status, r.stderr) == (1, "no buffer p\n")
    # No buffer at all: nothing to do.
    ok(ferl.run("paste-buffer", "-t", "rec"))


# What a pane prints after its script: "@@" on the last line shows that
# everything before has been seen.
MARK = b"\033[999;1H\033[0m@@"


def show(ferl, name, script, cols=40, rows=6):
    """A session whose pane prints a script and stays; returns once the
    pane has shown all of it."""
    path = ferl.tmpdir / f"{name}.script"
    path.write_bytes(script + MARK)
    ok(ferl.run("new-session", "-d", "-s", name, "-x", str(cols),
                "-y", str(rows), f"cat '{path}'; exec sleep 60"))
    wait_until(lambda: "@@" in ok(ferl.run("capture-pane", "-p", "-t",
                                           name)))


def capture(ferl, *args):
    return ok(ferl.run("capture-pane", "-p", *args))


def test_capture_pane_text_colours_and_joined_lines(session):
    ferl = session
    show(ferl, "c", b"plain  \n\033[1;31mred\033[0m \033[44mblue\033[0m\n" +
         b"x" * 50 + b"\n")
    visible = ["plain", "red blue", "x" * 40, "x" * 10, "", "@@"]
    assert capture(ferl, "-t", "c") == "\n".join(visible) + "\n"
    # -N keeps the trailing blanks.
    assert capture(ferl, "-t", "c", "-N").startswith("plain  ")
    # -J joins the wrapped line and keeps trailing blanks.
    joined = capture(ferl, "-t", "c", "-J").split("\n")
    assert joined[0].startswith("plain  ")
    assert joined[2].rstrip(" ") == "x" * 50
    assert [line.rstrip(" ") for line in joined[3:]] == ["", "@@", ""]
    # -e adds the attributes and colours as escape sequences.
    coloured = capture(ferl, "-t", "c", "-e", "-S", "1", "-E", "1")
    assert coloured.startswith("\033[1m\033[31mred\033[0m")
    assert coloured.endswith("\033[44mblue\033[49m\n")
    # -C writes the escape sequences as text.
    assert capture(ferl, "-t", "c", "-e", "-C", "-S", "1", "-E", "1") \
        .startswith("\\033[1m\\033[31mred")


def test_capture_pane_ranges(session):
    ferl = session
    # Ten lines in six rows: five go into the history.
    show(ferl, "r", b"".join(b"%d\n" % i for i in range(1, 11)))
    visible = ["6", "7", "8", "9", "10", "@@"]
    history = ["1", "2", "3", "4", "5"]
    cases = [
        ([], visible),
        (["-S", "-2"], history[-2:] + visible),
        (["-S", "-100"], history + visible),
        (["-S", "-"], history + visible),
        (["-S", "-", "-E", "-1"], history),
        (["-E", "1000"], visible),
        (["-S", "1", "-E", "2"], visible[1:3]),
        (["-S", "2", "-E", "1"], visible[1:3]),  # swapped
        (["-S", "bad"], visible),
    ]
    for args, want in cases:
        assert capture(ferl, "-t", "r", *args) == "\n".join(want) + "\n", \
            args


def test_capture_pane_into_buffers_and_errors(session):
    ferl = session
    show(ferl, "b", b"hello\n")
    ok(ferl.run("capture-pane", "-t", "b", "-b", "cap", "-S", "0", "-E",
                "0"))
    assert ok(ferl.run("show-buffer", "-b", "cap")) == "hello\n"
    ok(ferl.run("capture-pane", "-t", "b", "-E", "0"))
    assert ok(ferl.run("show-buffer")) == "hello\n"
    r = ferl.run("capture-pane", "-a", "-t", "b")
    assert (r.status, r.stderr) == (1, "no alternate screen\n")
    assert capture(ferl, "-a", "-q", "-t", "b") == ""
    # Nothing pending in the parser.
    assert capture(ferl, "-P", "-t", "b") == ""


# Escape-sequence scripts that ferl and pyte should show alike.
PYTE_STREAMS = {
    "plain": b"one\ntwo\tthree\rTWO\n\n  indented\n",
    "colours": b"\033[31mred \033[1;42mbold on green\033[0m \033[38;5;200m"
               b"idx\033[38;2;1;2;3mrgb\033[0m\n",
    "wrapping": b"a" * 45 + b"\n" + b"b" * 20 + b"\033[3;39Hcd\n",
    "scroll region": b"top\n" + b"".join(b"line %d\n" % i for i in range(8)) +
                     b"\033[2;4r\033[4;1H" +
                     b"".join(b"in %d\n" % i for i in range(5)) +
                     b"\033[r\033[6;1Hbottom",
    "editing": b"abcdefgh\nijklmnop\nqrstuvwx\n\033[1;3H\033[2P"
               b"\033[2;3H\033[3@XYZ\033[3;5H\033[K\033[2;1H\033[L"
               b"\033[5;1Hend\033[1;1H\033[M",
    "alternate screen": b"main text\n\033[?1049h\033[H\033[2Jalt text\n"
                        b"\033[31mcolour\033[0m\n",
}


def pyte_screen(script, cols, rows):
    screen = pyte.Screen(cols, rows)
    stream = pyte.ByteStream(screen)
    # The pane's terminal turns each line feed into CR LF on output.
    data = script.replace(b"\n", b"\r\n")
    for i in range(len(data)):
        # pyte keeps its rows sparse, and inserting or deleting lines moves
        # only the rows it has made: make them all before each byte.
        for y in range(rows):
            screen.buffer[y]
        stream.feed(data[i:i + 1])
    return screen


def pyte_lines(script, cols, rows):
    return [line.rstrip() for line in pyte_screen(script, cols, rows).display]


def pyte_looks(screen):
    """Every cell that is not a plain blank: its position, character,
    colours and boldness."""
    looks = []
    for y in range(screen.lines):
        for x, cell in sorted(screen.buffer[y].items()):
            if cell.data != " " or cell.bg != "default":
                looks.append((y, x, cell.data, cell.fg, cell.bg, cell.bold))
    return looks


@pytest.mark.parametrize("name", PYTE_STREAMS)
def test_capture_pane_matches_pyte(session, name):
    ferl = session
    cols, rows = 40, 10
    script = PYTE_STREAMS[name]
    show(ferl, "p", script, cols, rows)
    want = pyte_lines(script + MARK, cols, rows)
    got = capture(ferl, "-t", "p").split("\n")[:-1]
    assert got == want
    # What -e captures shows the same colours and attributes.
    coloured = capture(ferl, "-e", "-t", "p")[:-1]
    assert pyte_looks(pyte_screen(coloured.encode(), cols, rows)) == \
        pyte_looks(pyte_screen(script + MARK, cols, rows))


def test_capture_pane_saved_main_screen(session):
    """pyte keeps no alternate screen, so the saved main screen is compared
    with pyte's screen before the switch."""
    ferl = session
    before = b"main text\nmore\n"
    show(ferl, "a", before + b"\033[?1049h\033[H\033[2Jalt text\n")
    got = capture(ferl, "-a", "-t", "a").split("\n")[:-1]
    assert got == pyte_lines(before, 40, 6)
