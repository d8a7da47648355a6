"""mirvel against its stand-in libcorvath, which appends each event as a
line of tab-separated fields (time, level, program, package, message) to
the file named by CORVATH_LOG."""
import errno
import os
import pathlib
import subprocess

import pytest

BUILD = pathlib.Path(
    os.environ.get("FERL_BUILD_DIR",
                   pathlib.Path(__file__).resolve().parents[2] / "build-asan"))

USAGE = (
    "mirvel. Ver. 0.1.0\n"
    "Copyright (C) the ferl authors. All rights reserved.\n"
    "Usage: mirvel options\n"
    "  -h --help            Display this usage information.\n"
    "  -q --quiet           Be quiet.\n"
    "  -l --level <type>    Type of level (0: INFO, 1: WARNING, 2: ERROR,"
    " 3: CRITICAL)\n"
    "  -p --package <name>  Package name\n"
    "  -e --event <msg>     Event message\n"
    "\n"
    "Example:\n"
    "  mirvel --level 0 --package \"com.example.downloader\""
    " --event \"Can't download the file\"\n")


@pytest.fixture
def mirvel(tmp_path):
    """Runs mirvel as "mirvel" with the stand-in log in tmp_path; returns
    (status, stdout, logged lines split into fields without the time)."""
    path = BUILD / "mirvel" / "mirvel"
    if not path.exists():
        pytest.fail(f"{path} is not built")
    log = tmp_path / "corvath.log"

    def run(*args, **env):
        full_env = dict(os.environ, CORVATH_LOG=str(log))
        full_env.pop("CORVATH_FAIL", None)
        full_env.update(env)
        out = subprocess.run(["mirvel", *args], executable=path,
                             capture_output=True, env=full_env, timeout=30)
        lines = log.read_bytes().decode().splitlines() if log.exists() else []
        return (out.returncode, out.stdout.decode(),
                [line.split("\t")[1:] for line in lines])
    return run


@pytest.mark.parametrize("args", [
    [],
    ["-h"],
    ["--help", "-l", "0", "-p", "pkg", "-e", "msg"],
    ["--bogus", "-l", "0", "-p", "pkg", "-e", "msg"],
    ["-l", "4", "-p", "pkg", "-e", "msg"],
    ["-l", "-1", "-p", "pkg", "-e", "msg"],
    ["-l", "0", "-l", "9", "-p", "pkg", "-e", "msg"],
    ["-p", "pkg", "-e", "msg"],
    ["-l", "0", "-e", "msg"],
    ["-l", "0", "-p", "pkg"],
    ["-l", "0", "-p", "pkg", "-e"],
    ["-q"],
    # An unquoted message: posting only its first word would lose the rest.
    ["-l", "0", "-p", "pkg", "-e", "Can't", "download"],
])
def test_command_line_errors_print_usage(mirvel, args):
    assert mirvel(*args) == (22, USAGE, [])


@pytest.mark.parametrize("args, logged", [
    (["-l", "0", "-p", "pkg", "-e", "msg"], ["INFO", "mirvel", "pkg", "msg"]),
    (["--level", "1", "--package", "pkg", "--event", "msg"],
     ["WARNING", "mirvel", "pkg", "msg"]),
    (["-l2", "-ppkg", "-emsg"], ["ERROR", "mirvel", "pkg", "msg"]),
    (["-l", "3", "-p", "pkg", "-e", "msg"],
     ["CRITICAL", "mirvel", "pkg", "msg"]),
    # A level without digits reads as 0.
    (["-l", "x", "-p", "pkg", "-e", "msg"], ["INFO", "mirvel", "pkg", "msg"]),
    # The later of two options wins.
    (["-p", "old", "-e", "old", "-l", "0", "-p", "new", "-e", "new"],
     ["INFO", "mirvel", "new", "new"]),
    # The message is never a format.
    (["-l", "0", "-p", "pkg", "-e", "100% %s %n %d"],
     ["INFO", "mirvel", "pkg", "100% %s %n %d"]),
    # One event stays one line of the log.
    (["-l", "0", "-p", "a\tb", "-e", "two\nlines\\ \x1b[m"],
     ["INFO", "mirvel", "a\\tb", "two\\nlines\\\\ \\x1b[m"]),
    (["-q", "-l", "0", "-p", "pkg", "-e", ""], ["INFO", "mirvel", "pkg", ""]),
])
def test_event_is_posted(mirvel, args, logged):
    assert mirvel(*args) == (0, "", [logged])


def test_events_are_appended(mirvel):
    mirvel("-l", "0", "-p", "pkg", "-e", "first")
    status, _, lines = mirvel("-l", "1", "-p", "pkg", "-e", "second")
    assert status == 0
    assert [fields[3] for fields in lines] == ["first", "second"]


def test_unwritable_log_reports_the_error(mirvel, tmp_path):
    post = ["-l", "0", "-p", "pkg", "-e", "msg"]
    # A directory cannot be opened for writing.
    status, out, _ = mirvel(*post, CORVATH_LOG=str(tmp_path))
    assert (status, out) == (errno.EISDIR,
                             f"Send corvath log error! ({errno.EISDIR})\n")
    assert mirvel("-q", *post, CORVATH_LOG=str(tmp_path)) == \
        (errno.EISDIR, "", [])


@pytest.mark.parametrize("result, status", [
    ("5", 5),
    ("300", 300 & 0xff),
    # Low eight bits of zero would read as success.
    ("256", 1),
    ("512", 1),
    ("-1", 255),
])
def test_library_result_is_the_exit_status(mirvel, result, status):
    post = ["-l", "0", "-p", "pkg", "-e", "msg"]
    assert mirvel(*post, CORVATH_FAIL=result) == \
        (status, f"Send corvath log error! ({result})\n", [])
    assert mirvel("-q", *post, CORVATH_FAIL=result) == (status, "", [])
