"""The older build runs sessions as the current one does, with its own
texts where they differ."""
import subprocess


def test_older_build_runs_a_session(older_ferl):
    r = older_ferl.run("new-session", "-d", "-s", "s")
    assert r.status == 0, r
    r = older_ferl.run("list-sessions", "-F", "#{session_name}")
    assert r.stdout.strip() == "s"
    assert older_ferl.run("kill-server").status == 0


def test_older_client_reports_a_lost_server(older_ferl):
    older_ferl.run("new-session", "-d", "-s", "s")
    # A client whose server is killed under it says why it ended.
    p = subprocess.run(older_ferl.argv(["run-shell", "kill -9 $PPID; sleep 5"]),
                       env=older_ferl.env, capture_output=True, timeout=30)
    assert b"lost server" in p.stdout + p.stderr, p
