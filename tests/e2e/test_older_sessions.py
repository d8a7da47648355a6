"""The older build's own new windows and UTF-8 input, through the real older
executable, beside the current one's."""
from waiting import wait_until

# A pane program that writes a UTF-8 lead byte, then a colour sequence and
# text, then waits: the older parser loses the ESC with the cut character.
CUT = r"printf '\303\033[31mx|'; exec sleep 30"


def captured(f):
    r = f.run("capture-pane", "-p", "-t", "s")
    return r.stdout.splitlines()[0] if r.status == 0 and r.stdout else ""


def test_older_new_window_index_in_use(older_ferl):
    assert older_ferl.run("new-session", "-d", "-s", "s").status == 0
    r = older_ferl.run("new-window", "-d", "-t", "s:0")
    assert r.status == 1
    assert "create window failed: index in use: 0" in r.stderr, r
    assert older_ferl.run("new-window", "-d", "-t", "s:4").status == 0
    r = older_ferl.run("list-windows", "-t", "s", "-F", "#{window_index}")
    assert r.stdout.split() == ["0", "4"]


def test_older_cut_character_loses_the_escape(older_ferl, ferl):
    for f, want in ((older_ferl, "[31mx|"), (ferl, "x|")):
        assert f.run("new-session", "-d", "-s", "s", CUT).status == 0
        wait_until(lambda: captured(f).endswith("x|"), what="pane output")
        assert captured(f) == want


def rows(f, *args):
    r = f.run("capture-pane", "-p", "-t", "s", *args)
    return r.stdout.splitlines()[:3] if r.status == 0 else []


def test_older_pane_rewraps_with_its_client(older_ferl):
    text = "abcdefghijklmnopqrstuvwxyz0123456789"
    assert older_ferl.run("new-session", "-d", "-s", "s", "-x", "40",
                          "-y", "6",
                          f"printf {text}; exec sleep 30").status == 0
    wait_until(lambda: rows(older_ferl)[:1] == [text], what="pane text")

    # A client 20 columns wide narrows the window: the line's first half
    # goes into history above its second, the cursor's. Wider again, they
    # join.
    screen = older_ferl.spawn("attach-session", "-t", "s", cols=20, rows=7)
    wait_until(lambda: rows(older_ferl, "-S", "-1")[:2] ==
               [text[:20], text[20:]], what="narrower")
    screen.resize(40, 7)
    wait_until(lambda: rows(older_ferl)[:2] == [text, ""], what="wider")
    screen.close()
