"""Keys and the mouse through a real terminal: what a person types into an
attached client (xterm.js headless) runs the prefix and root bindings or
reaches the pane's program, and with the mouse on a click selects a pane.
State is checked through commands and capture-pane."""
import sys

from test_key_commands import KEY_ECHO
from waiting import wait_until

def out(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, (args, r.stderr)
    return r.stdout


def attach(ferl, *args):
    screen = ferl.spawn("new-session", "-s", "main", *args)
    wait_until(lambda: ferl.run("list-clients").stdout.strip() != "",
               what="the client to attach")
    return screen


def windows(ferl):
    return out(ferl, "list-windows", "-F",
               "#{window_index}#{?window_active,*,}").split()


def test_prefix_bindings_create_cycle_and_detach(ferl):
    screen = attach(ferl)
    screen.send("\x02c")
    wait_until(lambda: windows(ferl) == ["0", "1*"], what="prefix c")
    screen.send("\x02n")
    wait_until(lambda: windows(ferl) == ["0*", "1"], what="prefix n")
    # A key the prefix table does not bind is dropped, not typed.
    screen.send("\x02y")
    screen.send("\x02d")
    screen.wait_for("[detached (from session main)]")
    assert screen.wait_exit() == 0
    assert "y" not in out(ferl, "capture-pane", "-p", "-t", "main:0").split()


def test_root_binding_on_f5(ferl):
    screen = attach(ferl)
    out(ferl, "bind-key", "-n", "F5", "new-window", "-n", "five")
    screen.send("\033[15~")
    wait_until(lambda: "five" in out(ferl, "list-windows", "-F",
                                     "#{window_name}").split(),
               what="F5 to make a window")
    # A sequence of the user's own, set while attached, is its User key.
    out(ferl, "set-option", "-s", "user-keys[2]", "\033[99~")
    out(ferl, "bind-key", "-n", "User2", "new-window", "-n", "user")
    screen.send("\033[99~")
    wait_until(lambda: "user" in out(ferl, "list-windows", "-F",
                                     "#{window_name}").split(),
               what="the user key to make a window")


def test_typing_reaches_the_pane_program(ferl):
    screen = attach(ferl, sys.executable, "-c", KEY_ECHO)

    def pane():
        return out(ferl, "capture-pane", "-p")
    wait_until(lambda: "ready" in pane(), what="the program")
    screen.send("hi")
    wait_until(lambda: "6869" in pane().replace("\n", ""),
               what="typed text in the pane")
    # A cursor key arrives as the program's terminal sends it; Escape
    # alone after the escape delay.
    screen.send("\033[A")
    wait_until(lambda: "1b5b41" in pane(), what="Up")
    screen.send("\033")
    wait_until(lambda: "1b" in pane().split(), what="Escape")


def test_mouse_click_selects_a_pane(ferl):
    screen = attach(ferl)
    out(ferl, "set-option", "-g", "mouse", "on")
    out(ferl, "split-window", "-h")

    def active():
        return "".join(line[0] for line in out(
            ferl, "list-panes", "-F",
            "#{pane_index}#{?pane_active,*,}").split() if "*" in line)
    wait_until(lambda: active() == "1", what="the new pane active")
    # Press and release of button 1 in column 3 of the left pane (SGR).
    screen.send("\033[<0;3;3M\033[<0;3;3m")
    wait_until(lambda: active() == "0", what="the click to select")


def test_mouse_drag_of_a_border_resizes(ferl):
    screen = attach(ferl)
    out(ferl, "set-option", "-g", "mouse", "on")
    out(ferl, "split-window", "-h")

    def left_width():
        return out(ferl, "list-panes", "-F", "#{pane_width}").split()[0]
    wait_until(lambda: left_width() == "40", what="the split")
    # Press on the border (column 40), drag it to column 30, release.
    screen.send("\033[<0;41;5M")
    screen.send("\033[<32;41;5M\033[<32;36;5M\033[<32;31;5M")
    screen.send("\033[<0;31;5m")
    wait_until(lambda: left_width() == "30", what="the drag to resize")


def test_any_repeat_and_paste(ferl):
    screen = attach(ferl)

    def count():
        return len(windows(ferl))
    # A repeatable binding runs again without the prefix while repeating.
    out(ferl, "set-option", "-g", "repeat-time", "10000")
    out(ferl, "bind-key", "-r", "Space", "new-window")
    screen.send("\x02 ")
    wait_until(lambda: count() == 2, what="prefix Space")
    screen.send(" ")
    wait_until(lambda: count() == 3, what="Space repeated")

    # Any in the root table takes keys no binding has.
    out(ferl, "set-option", "-g", "repeat-time", "0")
    out(ferl, "bind-key", "-n", "Any", "new-window", "-n", "any")
    screen.send("q")
    wait_until(lambda: count() == 4, what="the Any binding")

    # Keys arriving together are a paste: only the first is looked up.
    out(ferl, "set-option", "-g", "assume-paste-time", "1000")
    screen.send("qqqq")
    wait_until(lambda: "qqq" in out(ferl, "capture-pane", "-p"),
               what="the rest of the paste in the pane")
    assert count() == 5


def test_a_typed_key_reaches_the_pane_mode(ferl):
    screen = attach(ferl)

    def mode():
        return out(ferl, "list-panes", "-F", "#{pane_mode}").strip()
    out(ferl, "clock-mode")
    wait_until(lambda: mode() == "clock-mode", what="the clock")
    screen.send("q")
    wait_until(lambda: mode() == "", what="a key to leave the clock")
    # Copy mode's own key table takes keys while the pane is in it.
    screen.send("\x02[")
    wait_until(lambda: mode() == "copy-mode", what="prefix [")
    screen.send("q")
    wait_until(lambda: mode() == "", what="q to leave copy mode")


def test_mouse_click_on_the_status_line_selects_a_window(ferl):
    screen = attach(ferl)
    out(ferl, "set-option", "-g", "mouse", "on")
    out(ferl, "new-window")
    wait_until(lambda: windows(ferl) == ["0", "1*"], what="window 1")
    rows = screen.wait_for(lambda rows: " 1:" in rows[-1] and
                           " 0:" in rows[-1])
    column = rows[-1].index(" 0:") + 2   # 1-based, on the "0"
    row = len(rows)
    screen.send(f"\033[<0;{column};{row}M\033[<0;{column};{row}m")
    wait_until(lambda: windows(ferl) == ["0*", "1"],
               what="the click on window 0's name to select it")
