"""Alerts: bells, activity and silence mark windows and run their hooks."""
from waiting import wait_until


def _flags(ferl):
    out = ferl.run("list-windows", "-t", "work", "-F",
                   "#{window_index}:#{window_bell_flag}"
                   "#{window_activity_flag}#{window_silence_flag}").stdout
    return out.split()


def _option(ferl, name):
    return ferl.run("show", "-gv", name).stdout.strip()


def test_bell_in_a_background_window_marks_it_and_runs_the_hook(ferl):
    assert ferl.run("new-session", "-d", "-s", "work").status == 0
    assert ferl.run("set-hook", "-g", "alert-bell",
                    "set -gF @rang '#{@rang}#{window_index}'").status == 0
    # A second window rings the bell while the first stays current.
    assert ferl.run("new-window", "-d", "-t", "work:1",
                    "printf '\\a'; exec sleep 100000").status == 0
    wait_until(lambda: _option(ferl, "@rang") == "1", what="the hook")
    assert _flags(ferl) == ["0:000", "1:100"]
    assert ferl.run("list-windows", "-t", "work", "-F",
                    "#{window_flags}").stdout.split() == ["*", "!"]

    # Selecting the window clears its mark.
    assert ferl.run("select-window", "-t", "work:1").status == 0
    assert _flags(ferl) == ["0:000", "1:000"]


def test_activity_is_monitored_only_when_asked(ferl):
    assert ferl.run("new-session", "-d", "-s", "work").status == 0
    assert ferl.run("set", "-g", "monitor-activity", "on").status == 0
    assert ferl.run("new-window", "-d", "-t", "work:1",
                    "sleep 0.3; echo out; exec sleep 100000").status == 0
    wait_until(lambda: _flags(ferl)[1] == "1:010", what="activity")
    assert _flags(ferl)[0] == "0:000"
