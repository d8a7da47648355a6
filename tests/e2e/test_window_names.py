"""Automatic window names."""
import time

from test_server import wait_until


def test_silent_programs_name_their_windows(ferl):
    # Each window's pane is checked for a name while its program may not
    # have started yet; a program that never writes is never checked
    # again, so that first name must already be the program's. The race
    # is lost now and then: three sessions of twenty windows.
    # bash runs a lone command in place of itself (dash forks it, and the
    # window is rightly named after the shell that waits).
    sessions = ["s0", "s1", "s2"]
    for s in sessions:
        assert ferl.run("new-session", "-d", "-s", s,
                        "exec sleep 100000").status == 0
        assert ferl.run("set", "-g", "default-shell", "/bin/bash").status == 0
        for _ in range(20):
            assert ferl.run("new-window", "-d", "-t", s + ":",
                            "sleep 100000").status == 0

    def names(s):
        return ferl.run("list-windows", "-t", s, "-F",
                        "#{window_name}").stdout.split()
    for s in sessions:
        wait_until(lambda: len(names(s)) == 21, what="the windows")
    # Past the rename interval, whatever was going to be renamed has been.
    time.sleep(1.5)
    for s in sessions:
        assert names(s) == ["sleep"] * 21, s
