"""Configuration files, the option and hook commands and formats, through
the real server. Each command line starts a server of its own (it ends
again with the client, having no sessions), so every run loads the
configuration afresh."""


def run_ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, r
    return r.stdout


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
    out = run_ok(ferl, "-f", conf, "start-server", ";", "show", "-gv",
                 "@a", ";", "show", "-gv", "@b", ";", "show", "-gv", "@c",
                 ";", "show", "-gv", "@d")
    assert out == f"{conf}:2: invalid option: nosuch\none\ntwo\nyes\n"


def test_configuration_parse_error_stops_only_that_file(ferl):
    conf = ferl.tmpdir / "bad.conf"
    conf.write_text("set -g @a one\nset -g @b 'unterminated\n")
    out = run_ok(ferl, "-f", conf, "start-server", ";", "show", "-g", "@a")
    assert out.startswith(f"{conf}:2: ")
    assert out.endswith("\n")
    assert "@a" not in out

    missing = ferl.tmpdir / "missing.conf"
    out = run_ok(ferl, "-f", missing, "start-server")
    assert out == f"{missing}: No such file or directory\n"


def test_default_files_are_read_from_home(ferl):
    home = ferl.tmpdir / "home"
    (home / ".config" / "ferl").mkdir(parents=True)
    (home / ".ferl.conf").write_text("set -g @first 1\n")
    (home / ".config" / "ferl" / "ferl.conf").write_text(
        "set -g @second '#{@first}2'\n")
    r = ferl.run("start-server", ";", "show", "-g", "@first", ";", "show",
                 "-gv", "@second", env={"HOME": str(home)})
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
