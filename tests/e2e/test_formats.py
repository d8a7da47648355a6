"""Configuration files, the option, hook and listing commands and formats,
through the real server. A command line that makes no session starts a
server of its own (it ends again with the client), so every such run loads
the configuration afresh."""
import re
import time

from waiting import wait_until


def run_ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, r
    return r.stdout


def view_lines(ferl):
    """What the first pane shows in view mode: its mode and the text of the
    cursor's line (the first line, with the position indicator)."""
    return run_ok(ferl, "list-panes", "-F",
                  "#{pane_mode}|#{copy_cursor_line}")


def test_configuration_file_sets_options_and_reports_bad_lines(ferl):
    conf = ferl.tmpdir / "my.conf"
    conf.write_text("set -g @a one\n"
                    "set -g nosuch x\n"
                    "set -g @b two\n"
                    "A=one\n"
                    "%if #{==:#{A},one}\n"
                    "set -g @c yes\n"
                    "%endif\n"
                    "%if '#(echo 1)'\n"
                    "set -g @d ran\n"
                    "%endif\n")
    out = run_ok(ferl, "-f", conf, "new-session", "-d", ";", "show", "-gv",
                 "@a", ";", "show", "-gv", "@b", ";", "show", "-gv", "@c",
                 ";", "show", "-gv", "@d")
    assert out == "one\ntwo\nyes\n"
    mode, line = view_lines(ferl).rstrip("\n").split("|")
    assert mode == "view-mode"
    assert line.startswith(f"{conf}:2: invalid option: nosuch ")
    assert line.endswith("[0/0]")


def test_configuration_parse_error_stops_only_that_file(ferl):
    conf = ferl.tmpdir / "bad.conf"
    conf.write_text("set -g @a one\nset -g @b 'unterminated\n")
    out = run_ok(ferl, "-f", conf, "new-session", "-d", ";",
                 "show", "-g", "@a")
    assert "@a" not in out
    assert view_lines(ferl).startswith(f"view-mode|{conf}:2: ")


def test_configuration_missing_file_is_shown(ferl):
    missing = ferl.tmpdir / "missing.conf"
    run_ok(ferl, "-f", missing, "new-session", "-d")
    assert view_lines(ferl).startswith(
        f"view-mode|{missing}: No such file or directory ")


def test_default_files_are_read_from_home(ferl):
    ferl.config = None
    home = ferl.home
    (home / ".config" / "ferl").mkdir(parents=True)
    (home / ".ferl.conf").write_text("set -g @first 1\n")
    (home / ".config" / "ferl" / "ferl.conf").write_text(
        "set -g @second '#{@first}2'\n")
    r = ferl.run("start-server", ";", "show", "-g", "@first", ";", "show",
                 "-gv", "@second")
    assert (r.status, r.stdout) == (0, "@first 1\n#{@first}2\n")


def test_show_options_lists_the_defaults(ferl):
    out = run_ok(ferl, "start-server", ";", "show-options", "-g")
    lines = out.splitlines()
    for want in ("base-index 0", "status on", 'status-left "[#S] "',
                 "default-size 80x24", "mouse off", "prefix C-b",
                 "update-environment[0] DISPLAY"):
        assert want in lines
    assert not any(line.startswith("after-") for line in lines)
    assert "escape-time 500\n" in run_ok(ferl, "start-server", ";",
                                         "show-options", "-s")
    assert "mode-keys emacs\n" in run_ok(ferl, "start-server", ";",
                                         "show-window-options", "-g")


def test_set_option_errors_have_exact_texts(ferl):
    cases = [
        (["set", "-g", "nosuch", "x"], "invalid option: nosuch"),
        (["set", "-g", "status-l", "x"], "ambiguous option: status-l"),
        (["set", "-g", "base-index", "x"], "value is invalid: x"),
        (["set", "-g", "history-limit", "-5"], "value is too small: -5"),
        (["set", "-g", "mouse", "sometimes"], "bad value: sometimes"),
        (["set", "-g", "status-position", "left"], "unknown value: left"),
        (["set", "-g", "@u[0]", "x"], "not an array: @u[0]"),
        (["set", "-og", "base-index", "1"], "already set: base-index"),
        (["show", "-g", "nosuch"], "invalid option: nosuch"),
    ]
    for args, error in cases:
        r = ferl.run("start-server", ";", *args)
        assert (r.status, r.stdout, r.stderr) == (1, "", error + "\n"), args
    r = ferl.run("start-server", ";", "set", "-q", "-g", "nosuch", "x")
    assert (r.status, r.stderr) == (0, "")
    # show-options -q fails without a word: what follows does not run.
    r = ferl.run("start-server", ";", "show", "-q", "-g", "nosuch", ";",
                 "show", "-gv", "base-index")
    assert (r.status, r.stdout, r.stderr) == (0, "", "")


def test_environment_commands(ferl):
    out = run_ok(ferl, "start-server", ";", "setenv", "-g", "Q", 'a"b', ";",
                 "showenv", "-g", "Q", ";", "showenv", "-gs", "Q", ";",
                 "setenv", "-gr", "Q", ";", "showenv", "-g", "Q")
    assert out == 'Q=a"b\nQ="a\\"b"; export Q;\n-Q\n'
    r = ferl.run("start-server", ";", "setenv", "A", "1")
    assert (r.status, r.stderr) == (1, "no current session\n")


def test_listings_of_an_empty_server(ferl):
    out = run_ok(ferl, "start-server", ";", "list-sessions", ";",
                 "list-buffers")
    assert out == ""


def test_listings_of_sessions_windows_and_panes(ferl):
    run_ok(ferl, "new-session", "-d", "-s", "two", ";",
           "new-window", "-d", "-t", "two", ";",
           "new-session", "-d", "-s", "one")
    assert run_ok(ferl, "list-sessions", "-F",
                  "#{line}:#{session_name}:#{session_windows}") == \
        "0:one:1\n1:two:2\n"
    assert run_ok(ferl, "list-windows", "-a", "-F",
                  "#{line}:#{session_name}:#{window_index}"
                  "#{?window_active,*,}") == \
        "0:one:0*\n0:two:0*\n1:two:1\n"
    assert run_ok(ferl, "list-panes", "-a", "-F",
                  "#{line}:#{session_name}:#{window_index}.#{pane_index}") \
        == "0:one:0.0\n0:two:0.0\n0:two:1.0\n"

    # The default formats.
    sessions = run_ok(ferl, "list-sessions").splitlines()
    assert sessions[0].startswith("one: 1 windows (created ")
    assert sessions[1].endswith(")")
    windows = run_ok(ferl, "list-windows", "-a").splitlines()
    assert [w.split(":")[0:2] for w in windows] == \
        [["one", "0"], ["two", "0"], ["two", "1"]]
    assert all(w.endswith(" (1 panes) [80x24] ") for w in windows)
    window = run_ok(ferl, "list-windows", "-t", "two").splitlines()[0]
    assert re.fullmatch(r"0: \S+\* \(1 panes\) \[80x24\] "
                        r"\[layout [0-9a-f]{4},80x24,0,0,\d+\] @\d+ \(active\)",
                        window), window
    panes = run_ok(ferl, "list-panes", "-t", "two:1")
    assert panes.startswith("0: [80x24] [history ")
    assert panes.endswith(" (active)\n")


def test_list_clients_shows_attached_clients(ferl):
    ferl.spawn("new-session", "-s", "att")
    deadline = time.monotonic() + 10
    out = ""
    while not out and time.monotonic() < deadline:
        out = ferl.run("list-clients", "-F",
                       "#{line}:#{session_name}:#{client_utf8}").stdout
        time.sleep(0.05)
    assert out == "0:att:1\n"


def test_hook_runs_after_its_command_with_its_name(ferl):
    out = run_ok(ferl, "new-session", "-d", ";",
                 "set-hook", "-g", "after-set-option",
                 "set -Fg @hooked '#{hook}'", ";",
                 "set", "-g", "@x", "1", ";", "show", "-gv", "@hooked")
    assert out == "after-set-option\n"


def test_configuration_causes_wait_for_the_first_session(ferl):
    # Loading ends before any session exists: the causes are shown in the
    # first session made, and the client that started the server sees none.
    conf = ferl.tmpdir / "c.conf"
    conf.write_text("set -g status-interval x\nset -g @ok yes\n")
    out = run_ok(ferl, "-f", conf, "start-server", ";", "show", "-gv", "@ok")
    assert out == "yes\n"
    run_ok(ferl, "-f", conf, "new-session", "-d", ";", "new-session", "-d")
    out = run_ok(ferl, "list-panes", "-a", "-F",
                 "#{session_name} #{pane_mode}|#{copy_cursor_line}")
    first, second = out.splitlines()
    assert first.startswith(f"0 view-mode|{conf}:1: value is invalid: x ")
    assert second == "1 |"


def test_window_names_follow_the_running_command(ferl):
    run_ok(ferl, "new-session", "-d", "-s", "x",
           "exec sh -c 'sleep 0.3; printf x; exec sleep 30'", ";",
           "new-window", "-d", "-n", "fixed",
           "exec sh -c 'sleep 0.3; printf x; exec sleep 30'")
    fmt = "#{window_name}|#{automatic-rename}"
    deadline = time.monotonic() + 10
    names = ""
    while time.monotonic() < deadline:
        names = run_ok(ferl, "list-windows", "-F", fmt)
        if names.startswith("sleep|"):
            break
        time.sleep(0.1)
    assert names == "sleep|1\nfixed|0\n"


def new_session_titled(ferl, title):
    """A session "main" whose pane's program sets its title to title."""
    (ferl.tmpdir / "title.txt").write_text(title)
    script = ferl.tmpdir / "name.sh"
    script.write_text("printf '\\033]2;%s\\033\\\\' \"$(cat title.txt)\"\n"
                      "exec sleep 30\n")
    run_ok(ferl, "new-session", "-d", "-s", "main", "-c", ferl.tmpdir,
           f"sh {script}")
    wait_until(lambda: run_ok(ferl, "list-panes", "-F", "#{pane_title}") ==
               title + "\n", what="the title")


def test_pane_titles_reach_commands_only_as_text(ferl):
    # The pane's program names itself with shell syntax; a command that
    # shows the title writes it to a file instead of running it.
    mark = ferl.tmpdir / "ran"
    out = ferl.tmpdir / "title"
    title = f"$(touch {mark}) `touch {mark}`; touch {mark} 'q' \"d\""
    new_session_titled(ferl, title)
    # The job belongs to the client that asked for it and goes with it: the
    # client stays, waiting to write its output, until the job is done.
    client = ferl.held("list-panes", "-F",
                       f"#(printf %s \"#{{pane_title}}\" >{out}.new; "
                       f"mv {out}.new {out})", stream="stdout")
    wait_until(out.exists, what="the job's output")
    assert client.release()[0] == 0
    assert out.read_text() == title
    assert not mark.exists()


def test_title_with_format_text_is_never_expanded_again(ferl):
    # Whatever modifier shows the title, the "#()" in it never runs. One
    # client runs every form, then a command of its own: its jobs live
    # while it waits to write, and once the last has run so have the
    # others.
    mark = ferl.tmpdir / "ran"
    done = ferl.tmpdir / "done"
    new_session_titled(ferl, f"#(touch {mark}1)##(touch {mark}2)")
    forms = [
        "#{s/main/#{pane_title}/:session_name}",
        "#{s/#T/x/:session_name}",
        "#{E:?session_name,#T,}",
        "#{E;S:#{pane_title}}",
        "#{T;W:#{P:#T}}",
        "#{E:?session_name,#(printf %s \"#T\"),}",
    ]
    args = []
    for form in forms:
        args += ["list-panes", "-F", form, ";"]
    client = ferl.held(*args, "list-panes", "-F", f"#(touch {done})",
                       stream="stdout")
    wait_until(done.exists, what="the last command")
    time.sleep(0.2)
    assert client.release()[0] == 0
    assert list(ferl.tmpdir.glob("ran*")) == []
