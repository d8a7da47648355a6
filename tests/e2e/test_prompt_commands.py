"""Prompt and message commands through the real server: display-message
formats, show-messages with its message log and job list, refresh-client's
errors, confirm-before answered at a terminal, and the prompt history file
written when the server exits."""
import os
import stat

from test_session_commands import ok, wait_until


def session(ferl):
    ok(ferl.run("new-session", "-d", "-s", "keep", "-x", "60", "-y", "8"))


def attached(ferl):
    """An attached client; its name is its terminal's."""
    screen = ferl.spawn("attach-session", "-t", "keep")
    wait_until(lambda: ferl.run("list-clients", "-F",
                                "#{client_name}").stdout.strip() != "")
    return ferl.run("list-clients", "-F", "#{client_name}").stdout.strip()


def test_display_message_prints_formats(ferl):
    session(ferl)
    assert ok(ferl.run("display-message", "-p", "-t", "keep",
                       "#{session_name} #{window_width}")) == "keep 60\n"
    assert ok(ferl.run("display", "-pt", "keep", "-F",
                       "#{window_index}")) == "0\n"
    line = ok(ferl.run("display-message", "-p", "-t", "keep"))
    assert line.startswith("[keep] 0:") and ", current pane 0 - (" in line
    variables = ok(ferl.run("display-message", "-a", "-t", "keep"))
    assert "session_name=keep\n" in variables.splitlines(keepends=True)
    r = ferl.run("display-message", "-p", "-F", "x", "y")
    assert (r.status, r.stderr) == \
        (1, "only one of -F or argument must be given\n")


def test_display_message_reads_standard_input_into_an_empty_pane(ferl):
    session(ferl)
    ok(ferl.run("split-window", "-t", "keep", ""))
    ok(ferl.run("display-message", "-I", "-t", "keep:0.1",
                input=b"from stdin\n"))
    assert ok(ferl.run("capture-pane", "-p", "-t", "keep:0.1")) \
        .splitlines()[0] == "from stdin"
    r = ferl.run("display-message", "-I", "-t", "keep:0.0", input=b"x\n")
    assert (r.status, r.stderr) == (1, "pane is not empty\n")


def test_show_messages_lists_the_log_and_the_jobs(ferl):
    session(ferl)
    name = attached(ferl)
    ok(ferl.run("display-message", "-c", name, "hello #{session_name}"))
    log = ok(ferl.run("show-messages", "-t", name)).splitlines()
    assert log and log[-1].endswith(" hello keep")

    ok(ferl.run("run-shell", "-b", "sleep 30"))
    jobs = ok(ferl.run("show-messages", "-J", "-t", name)).splitlines()
    assert len(jobs) == 1 and jobs[0].startswith("Job 0: sleep 30 [fd=")
    # The attached client's terminal description, a blank line, the jobs.
    both = ok(ferl.run("show-messages", "-TJ", "-t", name)).splitlines()
    assert both[0].startswith("Terminal 0: xterm-256color [references=1")
    assert both[-2:] == ["", jobs[0]]


def test_refresh_client_errors(ferl):
    session(ferl)
    name = attached(ferl)
    for args, error in (
            (["-C", "80x24"], "not a control client"),
            (["-F", "no-output"], "not a control client"),
            (["-L", "0"], "adjustment too small"),
            (["-U", "many"], "adjustment invalid")):
        r = ferl.run("refresh-client", "-t", name, *args)
        assert (r.status, r.stderr) == (1, error + "\n"), args
    assert ok(ferl.run("refresh-client", "-S", "-t", name)) == ""
    r = ferl.run("refresh-client", "-t", "nobody")
    assert (r.status, r.stderr) == (1, "can't find client: nobody\n")


def test_history_file_is_private_and_replaced_whole(ferl):
    history = ferl.tmpdir / "history"
    history.write_text("one\none\ntwo\n")
    history.chmod(0o644)
    ferl.config.write_text(f"set -g history-file '{history}'\n")
    session(ferl)
    ok(ferl.run("kill-server"))
    wait_until(lambda: stat.S_IMODE(history.stat().st_mode) == 0o600)
    assert history.read_text() == "one\ntwo\n"
    assert sorted(os.listdir(ferl.tmpdir)) in (["history"],
                                               ["history", "sock"])


def test_refresh_client_sizes_a_control_client(ferl):
    session(ferl)
    script = (b"refresh-client -C 100x30\n"
              b"display -p '#{client_width}x#{client_height} "
              b"#{window_width}x#{window_height}'\n"
              b"refresh-client -C 0x3\n\n")
    r = ferl.run("-C", "attach-session", "-t", "keep", input=script)
    lines = r.stdout.splitlines()
    assert "100x30 100x30" in lines
    error = lines.index("size too small or too big")
    assert lines[error + 1].startswith("%error ")


def test_a_command_typed_at_the_prompt_runs(ferl):
    session(ferl)
    name = attached(ferl)
    screen = ferl.screens[-1]
    ok(ferl.run("command-prompt", "-t", name))
    screen.send(b"rename-session typed\r")
    wait_until(lambda: ferl.run("has-session", "-t", "typed").status == 0)
    # A two-prompt chain fills %1 and %2 in turn.
    ok(ferl.run("command-prompt", "-t", name, "-p", "a,b",
                "rename-session '%1-%2'"))
    screen.send(b"one\r")
    screen.send(b"two\r")
    wait_until(lambda: ferl.run("has-session", "-t", "one-two").status == 0)


def test_confirm_before_runs_on_y_and_not_on_n(ferl):
    session(ferl)
    name = attached(ferl)
    screen = ferl.screens[-1]
    ok(ferl.run("confirm-before", "-t", name, "new-session -d -s refused"))
    screen.wait_for("Confirm 'new-session'? (y/n)")
    screen.send(b"n")
    screen.wait_for(lambda rows: not any("(y/n)" in r for r in rows))
    ok(ferl.run("confirm-before", "-t", name, "rename-session confirmed"))
    screen.wait_for("Confirm 'rename-session'? (y/n)")
    screen.send(b"y")
    wait_until(lambda: ferl.run("has-session", "-t", "confirmed").status == 0)
    # Had "n" confirmed, its command would have run long before.
    assert ferl.run("has-session", "-t", "refused").status != 0
