"""Pane modes through the real server: entering the choosers and the clock
from the command line and what the pane reports while it shows them, and
find-window's match string staying text."""
import re
import time

import pytest

from test_session_commands import ok, wait_until


@pytest.fixture
def session(ferl):
    ok(ferl.run("new-session", "-d", "-s", "keep", "-x", "80", "-y", "24",
                "exec sleep 60"))
    return ferl


def pane_mode(ferl):
    return ok(ferl.run("list-panes", "-t", "keep",
                       "-F", "#{pane_mode}")).strip()


def test_entering_modes(session):
    ferl = session
    assert pane_mode(ferl) == ""
    # Nothing to choose: the pane stays as it was.
    ok(ferl.run("choose-buffer", "-t", "keep"))
    ok(ferl.run("choose-client", "-t", "keep"))
    assert pane_mode(ferl) == ""

    ok(ferl.run("clock-mode", "-t", "keep"))
    assert pane_mode(ferl) == "clock-mode"
    ok(ferl.run("choose-tree", "-t", "keep"))
    assert pane_mode(ferl) == "tree-mode"
    ok(ferl.run("set-buffer", "x"))
    ok(ferl.run("choose-buffer", "-t", "keep"))
    assert pane_mode(ferl) == "buffer-mode"
    # A mode already on the stack is raised, not entered again.
    ok(ferl.run("clock-mode", "-t", "keep"))
    assert pane_mode(ferl) == "clock-mode"


def test_find_window_match_is_only_text(session):
    ferl = session
    marker = ferl.tmpdir / "ran"
    ok(ferl.run("find-window", "-t", "keep", f"#(touch {marker})"))
    assert pane_mode(ferl) == "tree-mode"
    ok(ferl.run("find-window", "-N", "-t", "keep", "a}#{b"))
    # A job would run in the background: give it time to show.
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        assert not marker.exists()
        time.sleep(0.1)


def test_keys_drive_the_choosers(ferl):
    out = ferl.tmpdir / "out"
    ok(ferl.run("new-session", "-d", "-s", "keep", "-x", "80", "-y", "24",
                f"stty raw -echo; cat > {out}"))
    ok(ferl.run("choose-tree", "-t", "keep"))
    ok(ferl.run("send-keys", "-t", "keep", "q"))
    assert ok(ferl.run("list-panes", "-t", "keep",
                       "-F", "#{pane_mode}")).strip() == ""

    # Enter pastes the chosen buffer into the pane and leaves the mode.
    ok(ferl.run("set-buffer", "-b", "one", "first"))
    ok(ferl.run("set-buffer", "-b", "two", "second"))
    ok(ferl.run("choose-buffer", "-t", "keep", "-O", "name"))
    ok(ferl.run("send-keys", "-t", "keep", "Down", "Enter"))
    wait_until(lambda: out.exists() and out.read_text() == "second")
    assert ok(ferl.run("list-panes", "-t", "keep",
                       "-F", "#{pane_mode}")).strip() == ""


def test_attached_client_sees_the_chooser(ferl):
    screen = ferl.spawn("new-session", "-s", "t", "exec sleep 60")
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    ok(ferl.run("choose-tree", "-t", "t"))
    screen.wait_for("(0)  - t: 1 windows (attached)")
    ok(ferl.run("send-keys", "-t", "t", "q"))
    screen.wait_for(lambda rows: not any("(0)" in r for r in rows))


def test_attached_client_sees_the_clock(ferl):
    # Too low for big digits: the time shows as text, centred (15 - 2).
    screen = ferl.spawn("new-session", "-s", "t", "exec sleep 60",
                        cols=30, rows=5)
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    ok(ferl.run("set-option", "-w", "-t", "t", "clock-mode-style", "24"))
    ok(ferl.run("clock-mode", "-t", "t"))
    screen.wait_for(lambda rows: any(
        re.fullmatch(r" {13}\d\d:\d\d", r) for r in rows))
    ok(ferl.run("send-keys", "-t", "t", "x"))
    # The pane is empty again; the status line stays on the last row.
    screen.wait_for(lambda rows: not any(r.strip() for r in rows[:4]))
