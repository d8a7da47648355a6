"""Automatic window names."""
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
    # A window named from a child that had not run its program yet keeps
    # that name for good, so this never comes.
    for s in sessions:
        wait_until(lambda: names(s) == ["sleep"] * 21,
                   what=f"every window of {s} named after its program")
