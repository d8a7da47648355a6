"""The choosers' prompts on a real attached terminal: prefix s, then "f"
and a filter narrows the list, "x" and "y" kill the chosen session, "/"
searches, and "q" leaves."""
from test_session_commands import ok, wait_until


def sessions(ferl):
    return ok(ferl.run("list-sessions", "-F", "#{session_name}")).split()


def chooser(ferl):
    screen = ferl.spawn("new-session", "-s", "t", "cat")
    screen.wait_for(lambda rows: ok(ferl.run("list-clients")) != "")
    for name in ("keep", "gone"):
        ok(ferl.run("new-session", "-d", "-s", name, "cat"))
    screen.send(b"\x02s")   # prefix s: the sessions, collapsed
    screen.wait_for(lambda rows: rows[2].startswith("(2)  + gone: "))
    return screen


def test_filter_then_kill_then_leave(ferl):
    screen = chooser(ferl)
    screen.send(b"f")
    screen.wait_for(lambda rows: rows[-1].startswith("(filter) "))
    screen.send(b"#{m:g*,#{session_name}}\r")
    screen.wait_for(lambda rows: rows[0].startswith("(0)  + gone: ") and
                    not rows[1].startswith("(1)"))

    screen.send(b"x")
    screen.wait_for(lambda rows: rows[-1].startswith("Kill session gone? "))
    screen.send(b"n")     # anything but y or Y keeps it
    screen.wait_for(lambda rows: not rows[-1].startswith("Kill"))
    assert "gone" in sessions(ferl)
    screen.send(b"x")
    screen.wait_for(lambda rows: rows[-1].startswith("Kill session gone? "))
    screen.send(b"y")
    wait_until(lambda: "gone" not in sessions(ferl))
    # Nothing passes the filter now: every session shows again.
    screen.wait_for(lambda rows: any("- keep: 1 windows" in r for r in rows)
                    and any("(filter: no matches)" in r for r in rows))

    screen.send(b"q")
    screen.wait_for(lambda rows: not any("(0)" in r for r in rows))
    assert ok(ferl.run("list-panes", "-t", "t",
                       "-F", "#{pane_mode}")).strip() == ""


def test_search_and_command_prompts(ferl):
    screen = chooser(ferl)
    screen.send(b"/")
    screen.wait_for(lambda rows: rows[-1].startswith("(search) "))
    screen.send(b"kee\r")
    # The preview's title names the current item.
    screen.wait_for(lambda rows: any(" keep (sort: index)" in r
                                     for r in rows))
    screen.send(b":")
    screen.wait_for(lambda rows: rows[-1].startswith("(current) "))
    screen.send(b"rename-session -t '%%' kept\r")
    wait_until(lambda: "kept" in sessions(ferl))
    screen.wait_for(lambda rows: rows[1].startswith("(1)  + kept: "))
