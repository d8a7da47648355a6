"""A pane's program names itself with format text through the real server:
whatever modifier shows the title, the "#()" in it never runs."""
import time


def run_ok(ferl, *args):
    r = ferl.run(*args)
    assert r.status == 0, r
    return r.stdout


def test_title_with_format_text_is_never_expanded_again(ferl):
    mark = ferl.tmpdir / "ran"
    title = f"#(touch {mark}1)##(touch {mark}2)"
    (ferl.tmpdir / "title.txt").write_text(title)
    script = ferl.tmpdir / "name.sh"
    script.write_text("printf '\\033]2;%s\\033\\\\' \"$(cat title.txt)\"\n"
                      "exec sleep 30\n")
    run_ok(ferl, "new-session", "-d", "-s", "main", "-c", ferl.tmpdir,
           f"sh {script}")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if run_ok(ferl, "list-panes", "-F", "#{pane_title}") == title + "\n":
            break
        time.sleep(0.05)

    forms = [
        "#{s/main/#{pane_title}/:session_name}",
        "#{s/#T/x/:session_name}",
        "#{E:?session_name,#T,}",
        "#{E;S:#{pane_title}}",
        "#{T;W:#{P:#T}}",
        "#{E:?session_name,#(printf %s \"#T\"),}",
    ]
    for form in forms:
        run_ok(ferl, "list-panes", "-F", form)
    # Run twice: the second shows what the first started printed.
    time.sleep(0.5)
    for form in forms:
        run_ok(ferl, "list-panes", "-F", form)

    # A command started after them all: once it has run, theirs have too.
    done = ferl.tmpdir / "done"
    run_ok(ferl, "list-panes", "-F", f"#(touch {done})")
    while not done.exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    assert done.exists()
    time.sleep(0.2)
    assert list(ferl.tmpdir.glob("ran*")) == []
