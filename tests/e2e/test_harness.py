"""The harness itself: the screen helper shows what a terminal would."""


def test_screen_reads_rows_and_cursor(ferl):
    script = (r"printf 'hello\n\033[31mred\033[m\033[5;10Hat 5,10';"
              r"printf '\033[24;1Hbottom'; sleep 0.2")
    screen = ferl.spawn_program(["/bin/sh", "-c", script], cols=40, rows=24)
    rows = screen.wait_for("bottom")
    assert rows[0] == "hello"
    assert rows[1] == "red"
    assert rows[4] == "         at 5,10"
    assert rows[23] == "bottom"
    assert screen.cursor() == (6, 23)
    assert screen.wait_exit() == 0


def test_screen_follows_alternate_screen_and_size(ferl):
    # The program leaves the alternate screen when told to, not after a
    # time the test might miss.
    script = (r"stty -echo; printf 'main'; printf '\033[?1049h\033[Halt';"
              r"read x; printf '\033[?1049l'; read x")
    screen = ferl.spawn_program(["/bin/sh", "-c", script], cols=20, rows=5)
    screen.wait_for(lambda rows: rows[0] == "alt")
    assert screen.snapshot()["alt"]
    screen.send(b"\r")
    screen.wait_for(lambda rows: rows[0] == "main")
    assert len(screen.lines()) == 5
