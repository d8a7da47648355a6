"""What a pane's program prints reaches an attached client's terminal
exactly as the pane holds it, and stopping gives the terminal back.

The user's terminal is xterm.js (headless); the pane's contents are what
capture-pane reports. A client sees only what changes after it attached,
so each test attaches first and then lets the program print: a stream of
random text, colours, wide characters, cursor movement, erases, insertions
and scroll regions, fed in pieces, the screens compared after each piece.
"""
import json
import random
import sys
import time
import unicodedata

import pytest

from waiting import wait_until

FEEDER = r"""
import os, sys, time
d = sys.argv[1]
n = 0
while True:
    while not os.path.exists(f"{d}/go.{n}"):
        time.sleep(0.01)
    if not os.path.exists(f"{d}/chunk.{n}"):
        break
    with open(f"{d}/chunk.{n}", "rb") as f:
        data = f.read()
    while data:
        data = data[os.write(1, data):]
    open(f"{d}/done.{n}", "w").close()
    n += 1
time.sleep(1000)
"""

WORDS = ["alpha", "beta", "x", "0123456789", "é", "üñ", "漢字", "—", "a\u0301",
         "   ", "\t", "ok."]


def random_stream(rng, width, height, tokens):
    out = []
    for _ in range(tokens):
        r = rng.random()
        if r < 0.40:
            out.append(rng.choice(WORDS))
        elif r < 0.50:
            out.append(rng.choice(["\r\n", "\n", "\r"]))
        elif r < 0.62:
            out.append(rng.choice([
                f"\033[{rng.randint(30, 37)}m", f"\033[{rng.randint(90, 97)}m",
                f"\033[38;5;{rng.randint(0, 255)}m",
                f"\033[48;5;{rng.randint(0, 255)}m",
                f"\033[38;2;{rng.randint(0, 255)};{rng.randint(0, 255)};"
                f"{rng.randint(0, 255)}m",
                f"\033[4{rng.randint(0, 7)}m", "\033[1m", "\033[4m", "\033[7m",
                "\033[m"]))
        elif r < 0.74:
            out.append(rng.choice([
                f"\033[{rng.randint(1, height)};{rng.randint(1, width)}H",
                f"\033[{rng.randint(1, 5)}A", f"\033[{rng.randint(1, 5)}B",
                f"\033[{rng.randint(1, 9)}C", f"\033[{rng.randint(1, 9)}D"]))
        elif r < 0.86:
            out.append(rng.choice([
                "\033[K", "\033[1K", "\033[2K", "\033[J", "\033[1J",
                f"\033[{rng.randint(1, 4)}@", f"\033[{rng.randint(1, 4)}P",
                f"\033[{rng.randint(1, 4)}X", f"\033[{rng.randint(1, 3)}L",
                f"\033[{rng.randint(1, 3)}M"]))
        elif r < 0.92:
            top = rng.randint(1, height - 1)
            bottom = rng.randint(top + 1, height)
            out.append(f"\033[{top};{bottom}r")
        elif r < 0.96:
            out.append(rng.choice(["\033M", "\033D", "\033[r", "\033[S",
                                   "\033[T"]))
        else:
            out.append("\n" * rng.randint(1, 30))
    return "".join(out).encode()


def cells(screen):
    screen.pump()
    screen._request({"op": "cells"})
    return json.loads(screen.node.stdout.readline())["cells"]


def pane_rows(screen, left, top, width, height):
    """The pane's rows as the terminal shows them, as text."""
    rows = []
    for row in cells(screen)[top:top + height]:
        text = ""
        for chars, w in row[left:left + width]:
            if w != 0:
                text += chars or " "
        rows.append(text.rstrip())
    return rows


def pane_geometry(ferl, target):
    r = ferl.run("list-panes", "-a", "-F",
                 "#{pane_id} #{pane_left} #{pane_top} #{pane_width} "
                 "#{pane_height}")
    assert r.status == 0, r.stderr
    for line in r.stdout.splitlines():
        fields = line.split()
        if fields[0] == target:
            return [int(v) for v in fields[1:]]
    raise AssertionError(f"no pane {target} in {r.stdout!r}")


def wait_file(path):
    wait_until(path.exists, timeout=20, what=str(path))


def wait_attached(ferl):
    wait_until(lambda: ferl.run("list-clients").stdout.strip() != "",
               timeout=20, what="a client attached")


@pytest.mark.parametrize("layout", ["full", "left", "right"])
def test_pane_output_matches_capture(ferl, layout):
    rng = random.Random(f"tty-output-{layout}")
    feeder = ferl.tmpdir / "feeder.py"
    feeder.write_text(FEEDER)
    feed = f"{sys.executable} {feeder} {ferl.tmpdir}"

    screen = ferl.spawn("new-session", feed if layout != "right" else
                        "sleep 1000")
    wait_attached(ferl)
    target = "%0"
    if layout == "left":
        assert ferl.run("split-window", "-h", "-t", "%0",
                        "sleep 1000").status == 0
    elif layout == "right":
        assert ferl.run("split-window", "-h", "-t", "%0", feed).status == 0
        target = "%1"
    left, top, width, height = pane_geometry(ferl, target)
    if layout != "full":
        assert width < 80

    chunks = 8
    for n in range(chunks):
        (ferl.tmpdir / f"chunk.{n}").write_bytes(
            random_stream(rng, width, height, 400))
    for n in range(chunks):
        (ferl.tmpdir / f"go.{n}").touch()
        wait_file(ferl.tmpdir / f"done.{n}")
        deadline = time.monotonic() + 20
        while True:
            want = ferl.run("capture-pane", "-p", "-t",
                            target).stdout.split("\n")[:height]
            want = [line.rstrip() for line in want]
            want += [""] * (height - len(want))
            got = pane_rows(screen, left, top, width, height)
            if got == want:
                break
            if time.monotonic() > deadline:
                diff = [f"{y}: want {w!r}\n{y}:  got {g!r}"
                        for y, (w, g) in enumerate(zip(want, got)) if w != g]
                pytest.fail(f"after piece {n}:\n" + "\n".join(diff))
            time.sleep(0.1)


def cell_widths(text):
    """The characters of a line of capture-pane output with their widths
    (a combining character joins the one before)."""
    out = []
    for ch in text:
        if unicodedata.combining(ch) and out:
            out[-1] = (out[-1][0] + ch, out[-1][1])
        elif unicodedata.east_asian_width(ch) in ("W", "F"):
            out.append((ch, 2))
        else:
            out.append((ch, 1))
    return out


def view_of(line, ox, width):
    """What a terminal showing columns ox to ox + width - 1 of a pane line
    has: a wide character cut by either edge leaves a space."""
    cols = []
    for ch, w in cell_widths(line):
        cols.append(ch)
        cols.extend([None] * (w - 1))
    cols = (cols + [" "] * (ox + width))[:ox + width]
    text = ""
    for x in range(ox, ox + width):
        ch = cols[x]
        if ch is None:
            text += " " if x == ox else ""
        elif x + 1 < len(cols) and cols[x + 1] is None and x + 1 >= ox + width:
            text += " "
        else:
            text += ch
    return text.rstrip()


def test_window_larger_than_the_terminal(ferl):
    # A 120x40 window seen through an 80x24 terminal: the view follows the
    # cursor, and what shows is that part of the pane.
    rng = random.Random("tty-output-bigger")
    feeder = ferl.tmpdir / "feeder.py"
    feeder.write_text(FEEDER)
    assert ferl.run("new-session", "-d", "-x", "120", "-y", "40",
                    f"{sys.executable} {feeder} {ferl.tmpdir}").status == 0
    assert ferl.run("set-option", "-g", "window-size",
                    "manual").status == 0
    screen = ferl.spawn("attach-session")
    wait_attached(ferl)

    chunks = 6
    for n in range(chunks):
        (ferl.tmpdir / f"chunk.{n}").write_bytes(
            random_stream(rng, 120, 40, 300))
    for n in range(chunks):
        (ferl.tmpdir / f"go.{n}").touch()
        wait_file(ferl.tmpdir / f"done.{n}")
        deadline = time.monotonic() + 20
        while True:
            r = ferl.run("list-panes", "-F", "#{cursor_x} #{cursor_y}")
            cx, cy = [int(v) for v in r.stdout.split()]
            ox = 0 if cx < 80 else 40
            oy = 0 if cy < 23 else 17
            lines = ferl.run("capture-pane", "-p").stdout.split("\n")[:40]
            lines += [""] * (40 - len(lines))
            want = [view_of(line, ox, 80) for line in lines[oy:oy + 23]]
            got = pane_rows(screen, 0, 0, 80, 23)
            if got == want:
                break
            if time.monotonic() > deadline:
                diff = [f"{y}: want {w!r}\n{y}:  got {g!r}"
                        for y, (w, g) in enumerate(zip(want, got)) if w != g]
                pytest.fail(f"after piece {n} (view at {ox},{oy}):\n" +
                            "\n".join(diff))
            time.sleep(0.1)


def test_stop_gives_the_terminal_back(ferl):
    # The pane asks for bracketed paste and mouse reports and hides the
    # cursor; the client's terminal follows while attached.
    script = ferl.tmpdir / "modes.sh"
    script.write_text("printf '\\033[?2004h\\033[?1000h\\033[?25l'; "
                      "touch " + str(ferl.tmpdir / "ready") + "; sleep 1000\n")
    screen = ferl.spawn("new-session", f"sh {script}")
    wait_attached(ferl)
    wait_file(ferl.tmpdir / "ready")
    wait_until(lambda: screen.pump(timeout=0.1) or
               b"\033[?2004h" in screen.output, what="bracketed paste")
    assert screen.snapshot()["alt"]

    assert ferl.run("detach-client").status == 0
    screen.wait_exit()
    out = bytes(screen.output)
    screen._request({"op": "snapshot"})
    assert not json.loads(screen.node.stdout.readline())["alt"]
    # Whatever was switched on is switched off again, the cursor shown.
    for on, off in [(b"\033[?2004h", b"\033[?2004l"),
                    (b"\033[?25l", b"\033[?25h"),
                    (b"\033[?1049h", b"\033[?1049l")]:
        assert out.rfind(off) > out.rfind(on), (on, out[-300:])
    assert out.rfind(b"\033[?1000l") > out.rfind(b"\033[?1000h")
