"""A terminal that falls behind: while the user's terminal reads slowly,
the pane's program prints far more than the terminal can take. A full-width
pane scrolls on the terminal, so its output piles up until the server stops
feeding the terminal and drops it; a narrower one is redrawn instead, and
the redraw waits while the terminal is behind. Either way, once the
terminal reads again it ends showing exactly what the pane holds.
"""
import base64
import random
import sys

import pexpect
import pytest

from test_tty_output import pane_geometry, pane_rows, random_stream, \
    wait_attached
from waiting import wait_until

WRITER = r"""
import os, sys, time
d = sys.argv[1]
while not os.path.exists(f"{d}/go"):
    time.sleep(0.01)
with open(f"{d}/stream", "rb") as f:
    data = f.read()
while data:
    data = data[os.write(1, data):]
open(f"{d}/done", "w").close()
time.sleep(1000)
"""


@pytest.mark.parametrize("layout", ["full", "left"])
def test_a_terminal_that_falls_behind_ends_with_the_pane(ferl, layout):
    rng = random.Random(f"tty-slow-{layout}")
    writer = ferl.tmpdir / "writer.py"
    writer.write_text(WRITER)
    screen = ferl.spawn("new-session",
                        f"{sys.executable} {writer} {ferl.tmpdir}")
    wait_attached(ferl)
    if layout == "left":
        assert ferl.run("split-window", "-h", "-t", "%0",
                        "sleep 1000").status == 0
    left, top, width, height = pane_geometry(ferl, "%0")
    screen.pump()

    # Printed while the terminal reads slowly, a little at a time (the
    # server looks at what is left over after each write): for the
    # full-width pane far more than eight screens pile up.
    (ferl.tmpdir / "stream").write_bytes(
        random_stream(rng, width, height, 300000))
    (ferl.tmpdir / "go").touch()

    def discarded():
        r = ferl.run("list-clients", "-F", "#{client_discarded}")
        return int(r.stdout.split()[0])

    def trickle():
        try:
            data = screen.child.read_nonblocking(2048, timeout=0.02)
        except (pexpect.TIMEOUT, pexpect.EOF):
            return
        screen._request({"op": "write",
                         "data": base64.b64encode(data).decode()})

    def behind():
        trickle()
        return (ferl.tmpdir / "done").exists() and \
            (layout != "full" or discarded() > 0)
    wait_until(behind, timeout=60, what="the program done while the "
               "terminal was behind")

    def same():
        # The pane may still be reading: capture again each time.
        want = ferl.run("capture-pane", "-p", "-t", "%0").stdout.split("\n")
        want = [line.rstrip() for line in want[:height]]
        want += [""] * (height - len(want))
        return pane_rows(screen, left, top, width, height) == want
    wait_until(same, timeout=30, what="the terminal showing the pane")
