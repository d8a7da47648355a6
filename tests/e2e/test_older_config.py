"""The older build's configuration loader (its own %if, a cause per bad
line), its command aliases and its hook sets, through the real older
executable."""

from waiting import wait_until

CONFIG = """\
set -g @a yes
%if #{==:1,1}
  set -g @b yes
%endif
%if 0
set -g @c yes
%endif
set -s command-alias[100] 'hi=display-message -p'
no-such-command
"""


def option(f, name):
    return f.run("show-options", "-gv", name).stdout.strip()


def test_older_config_conditions_aliases_and_causes(older_ferl):
    older_ferl.config.write_text(CONFIG)
    r = older_ferl.run("new-session", "-d", "-s", "s")
    assert r.status == 0, r
    assert [option(older_ferl, n) for n in ("@a", "@b", "@c")] == \
        ["yes", "yes", ""]
    # The causes were shown in the new session's pane.
    r = older_ferl.run("display-message", "-p", "-t", "s",
                       "#{pane_in_mode}")
    assert r.stdout.strip() == "1", r

    # The alias stands for its words, followed by the arguments.
    r = older_ferl.run("hi", "there")
    assert (r.status, r.stdout) == (0, "there\n"), r

    # source-file prints the causes, each with its file and line.
    r = older_ferl.run("source-file", str(older_ferl.config))
    assert f"{older_ferl.config}:9: unknown command: no-such-command" \
        in r.stdout, r


def test_older_global_hook_runs_after_new_window(older_ferl):
    older_ferl.run("new-session", "-d", "-s", "s")
    r = older_ferl.run("set-hook", "-g", "after-new-window",
                       "set -g @hooked yes")
    assert r.status == 0, r
    r = older_ferl.run("show-hooks", "-g")
    assert r.stdout == "after-new-window -> set-option -g @hooked yes\n", r

    assert older_ferl.run("new-window", "-d", "-t", "s:").status == 0
    wait_until(lambda: option(older_ferl, "@hooked") == "yes",
               what="the after-new-window hook")
