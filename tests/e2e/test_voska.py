"""voska end to end: the real program runs commands in a small target tree
whose fstab binds the host's /usr, /bin, /lib and /lib64 read-only and
mounts proc and a tmpfs."""
import grp
import json
import os
import pathlib
import pwd
import re
import signal
import socket
import subprocess
import sys
import time

import pytest

import voska_helpers as vh

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("FERL_BUILD_DIR", ROOT / "build-asan"))
SYSTEM_DIRS = ["/usr", "/bin", "/lib", "/lib64"]


def usage(name):
    return (
        f"Usage: {name} [OPTIONS] TARGET [--] COMMAND\n"
        "\n"
        "Available options:\n"
        "  -U       | --new-user-ns     Use a new user namespace\n"
        "  -N       | --new-network-ns  Use a new network namespace\n"
        "  -u USER  | --user=USER       Specify user to use after chroot\n"
        "  -g USER  | --group=USER      Specify group to use after chroot\n"
        "  -f FSTAB | --fstab=FSTAB     Specify a fstab(5) file\n"
        "  -n NAME  | --hostname=NAME   Specify a hostname\n"
        "  -M MAP   | --uid-map=MAP     Comma-separated list of UID mappings\n"
        "  -G MAP   | --gid-map=MAP     Comma-separated list of GID mappings\n"
        "  -p FILE  | --pidfile=FILE    Write PID of child process to file\n"
        "  -e N=V   | --env=NAME=VALUE  Set an environment variable\n"
        "  -c DIR   | --chdir=DIR       Change directory inside the chroot\n"
    )


@pytest.fixture
def voska_bin():
    path = BUILD / "voska" / "voska"
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return str(path)


def run(argv, timeout=30):
    return subprocess.run(argv, capture_output=True, text=True,
                          timeout=timeout)


class Tree:
    """A target directory and an fstab that makes it a usable root."""

    def __init__(self, base):
        self.target = base / "root"
        self.fstab = base / "fstab"
        lines = []
        for d in SYSTEM_DIRS:
            if os.path.isdir(d):
                lines.append(f"{d} {d} none ro,bind 0 0")
        lines.append("proc /proc proc defaults 0 0")
        lines.append("tmpfs /tmp tmpfs nosuid,nodev,size=64k,mode=0700 0 0")
        for d in SYSTEM_DIRS + ["/proc", "/tmp", "/mnt"]:
            (self.target / d.lstrip("/")).mkdir(parents=True)
        (self.target / "marker").write_text("inside the target\n")
        self.write_fstab(lines)

    def write_fstab(self, lines):
        self.fstab.write_text("".join(line + "\n" for line in lines))

    def argv(self, voska_bin, *options, command):
        return [voska_bin, "-f", str(self.fstab), *options, str(self.target),
                "--", *command]


@pytest.fixture
def tree(tmp_path):
    if os.geteuid() != 0:
        pytest.skip("needs root: voska mounts and changes root")
    if not vh.namespaces_allowed(vh.CLONE_NEWNS | vh.CLONE_NEWPID |
                                 vh.CLONE_NEWIPC | vh.CLONE_NEWUTS):
        pytest.skip("this machine forbids new mount, pid, IPC or UTS "
                    "namespaces")
    t = Tree(tmp_path)
    yield t
    # Never leave a bind of the host's directories where a clean-up of the
    # temporary directory would walk into it.
    vh.detach_under(t.target)


def need_namespaces(flags, what):
    if not vh.namespaces_allowed(flags):
        pytest.skip(f"this machine forbids new {what} namespaces")


def sh(script):
    return ["/bin/sh", "-c", script]


def proc_status(text):
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(":")
        fields[key] = value.split()
    return fields


# Command-line errors: (arguments, expected standard error). TARGET is a
# directory, FILE a regular file; NAME is the program's name. All exit 1.
COMMAND_LINE_ERRORS = [
    ([], "{usage}"),
    (["-h"], "{usage}"),
    (["--help", "TARGET", "true"], "{usage}"),
    (["TARGET"], "{usage}"),
    (["-x", "TARGET", "true"], "{name}: invalid option -- 'x'\n{usage}"),
    (["--bogus", "TARGET", "true"],
     "{name}: unrecognized option '--bogus'\n{usage}"),
    (["TARGET", "true", "-u"],
     "{name}: option requires an argument -- 'u'\n{usage}"),
    (["-M", "0 0 1", "TARGET", "true"],
     "cannot use UID/GID mapping without a user namespace\n{usage}"),
    (["--gid-map=0 0 1", "TARGET", "true"],
     "cannot use UID/GID mapping without a user namespace\n{usage}"),
    (["-u", "no-such-user-voska", "TARGET", "true"],
     "'no-such-user-voska' is not a valid user\n{usage}"),
    (["--user=12x", "TARGET", "true"], "'12x' is not a valid user\n{usage}"),
    (["-u", "-5", "TARGET", "true"], "'-5' is not a valid user\n{usage}"),
    (["-u", "4294967295", "TARGET", "true"],
     "'4294967295' is not a valid user\n{usage}"),
    (["-g", "no-such-group-voska", "TARGET", "true"],
     "'no-such-group-voska' is not a valid group\n{usage}"),
    (["-g", "", "TARGET", "true"], "'' is not a valid group\n{usage}"),
    (["FILE", "true"], "'FILE' is not a directory\n"),
    (["/nonexistent-voska", "true"], "'/nonexistent-voska' is not a directory\n"),
    (["-p", "/nonexistent-voska/pid", "TARGET", "true"],
     "failed to open pid file /nonexistent-voska/pid for writing: "
     "No such file or directory\n"),
]


@pytest.mark.parametrize("args,expected", COMMAND_LINE_ERRORS)
def test_command_line_errors(voska_bin, tmp_path, args, expected):
    file = tmp_path / "file"
    file.write_text("")
    places = {"TARGET": str(tmp_path), "FILE": str(file)}
    argv = [voska_bin] + [places.get(a, a) for a in args]
    expected = expected.replace("FILE", str(file))
    expected = expected.format(name=voska_bin, usage=usage(voska_bin))

    r = run(argv)
    assert (r.returncode, r.stderr, r.stdout) == (1, expected, "")


def test_links_only_the_c_library(voska_bin):
    dynamic = run(["readelf", "-d", voska_bin]).stdout
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]",
                            dynamic))
    # libc.so.6 and glibc's own loader; a sanitizer build also carries its
    # runtime, which needs libm.
    allowed = {"libc.so.6", "ld-linux-x86-64.so.2"}
    if "__asan_init" in run(["readelf", "-s", "-W", voska_bin]).stdout:
        allowed.add("libm.so.6")
    assert "libc.so.6" in needed
    assert needed <= allowed


def test_runs_as_pid_one_in_the_target(voska_bin, tree):
    r = run(tree.argv(voska_bin, command=sh("echo $$; cat /marker")))
    assert (r.returncode, r.stdout, r.stderr) == \
        (0, "1\ninside the target\n", "")
    assert vh.mounts_under(tree.target) == []


def test_mounts_from_fstab(voska_bin, tree):
    # The host's directories are read-only by their mounts' own flags: a
    # write to try it would land in the host's /usr were voska wrong.
    script = "touch /tmp/x && echo /tmp $?; cat /proc/self/mountinfo"
    r = run(tree.argv(voska_bin, command=sh(script)))
    assert (r.returncode, r.stderr) == (0, "")
    lines = r.stdout.splitlines()
    assert lines[0] == "/tmp 0"

    mounts = {}
    for line in lines[1:]:
        fields = line.split()
        mounts[fields[4]] = (set(fields[5].split(",")),
                             set(fields[-1].split(",")))
    for d in SYSTEM_DIRS:
        if os.path.isdir(d):
            assert "ro" in mounts[d][0], d
    # Flag words become mount flags, the others reach tmpfs as its data.
    flags, data = mounts["/tmp"]
    assert {"nosuid", "nodev"} <= flags
    assert {"size=64k", "mode=700"} <= data


def test_hostname(voska_bin, tree):
    host = socket.gethostname()
    r = run(tree.argv(voska_bin, "-n", "voska-inside",
                      command=["cat", "/proc/sys/kernel/hostname"]))
    assert (r.returncode, r.stdout, r.stderr) == (0, "voska-inside\n", "")
    assert socket.gethostname() == host

    # A name the kernel refuses is reported, and the command still runs.
    long_name = "x" * 100
    r = run(tree.argv(voska_bin, "-n", long_name,
                      command=["cat", "/proc/sys/kernel/hostname"]))
    assert r.returncode == 0
    assert r.stdout == host + "\n"
    assert r.stderr == \
        f"unable to change hostname to '{long_name}': Invalid argument\n"


def test_network_namespace_has_only_loopback(voska_bin, tree):
    need_namespaces(vh.CLONE_NEWNET, "network")

    def interfaces(text):
        return sorted(line.split(":")[0].strip()
                      for line in text.splitlines()[2:])

    r = run(tree.argv(voska_bin, "-N", command=["cat", "/proc/net/dev"]))
    assert r.returncode == 0, r.stderr
    assert interfaces(r.stdout) == ["lo"]

    r = run(tree.argv(voska_bin, command=["cat", "/proc/net/dev"]))
    with open("/proc/net/dev") as f:
        assert interfaces(r.stdout) == interfaces(f.read())


def test_id_maps_in_user_namespace(voska_bin, tree):
    need_namespaces(vh.CLONE_NEWUSER, "user")
    r = run(tree.argv(voska_bin, "-U", "-M", "0 0 1,1 100000 1000",
                      "--gid-map=0 0 1,1 200000 10",
                      command=sh("cat /proc/self/uid_map; echo --; "
                                 "cat /proc/self/gid_map")))
    assert r.returncode == 0, r.stderr
    uid_map, gid_map = r.stdout.split("--\n")
    rows = [line.split() for line in uid_map.splitlines()]
    assert rows == [["0", "0", "1"], ["1", "100000", "1000"]]
    rows = [line.split() for line in gid_map.splitlines()]
    assert rows == [["0", "0", "1"], ["1", "200000", "10"]]


def test_user_and_group(voska_bin, tree):
    try:
        nobody = pwd.getpwnam("nobody")
        daemon = grp.getgrnam("daemon")
    except KeyError:
        pytest.skip("needs the user nobody and the group daemon")
    uid, gid = os.getuid(), os.getgid()
    # (options, uid, gid, no-new-privileges)
    cases = [
        ([], uid, gid, "0"),
        (["-u", "nobody"], nobody.pw_uid, nobody.pw_gid, "1"),
        (["-u", "4321"], 4321, gid, "1"),
        (["-g", "4321"], uid, 4321, "1"),
        (["--group=daemon", "-u", "nobody"], nobody.pw_uid, daemon.gr_gid, "1"),
        (["-u", "nobody", "-g", "daemon"], nobody.pw_uid, daemon.gr_gid, "1"),
    ]
    for options, want_uid, want_gid, nnp in cases:
        r = run(tree.argv(voska_bin, *options,
                          command=["cat", "/proc/self/status"]))
        assert r.returncode == 0, (options, r.stderr)
        status = proc_status(r.stdout)
        assert status["Uid"] == [str(want_uid)] * 4, options
        assert status["Gid"] == [str(want_gid)] * 4, options
        assert status["Groups"] == [], options
        assert status["NoNewPrivs"] == [nnp], options


def test_directory_environment_and_exit_status(voska_bin, tree):
    r = run(tree.argv(voska_bin, "-c", "/tmp", "--env=VOSKA_TEST=a b",
                      "-e", "VOSKA_OTHER=c",
                      command=sh('pwd; echo "$VOSKA_TEST|$VOSKA_OTHER"; '
                                 'exit 7')))
    assert (r.returncode, r.stdout, r.stderr) == (7, "/tmp\na b|c\n", "")


def test_pid_file_and_death_by_signal(voska_bin, tree, tmp_path):
    pid_file = tmp_path / "pid"
    proc = subprocess.Popen(tree.argv(voska_bin, "-p", str(pid_file),
                                      command=["sleep", "60"]),
                            stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + 10
        while not pid_file.exists() or pid_file.read_text() == "":
            assert time.monotonic() < deadline, "no pid file"
            time.sleep(0.01)
        text = pid_file.read_text()
        assert re.fullmatch(r"[0-9]+", text)
        pid = int(text)
        with open(f"/proc/{pid}/status") as f:
            nspid = proc_status(f.read())["NSpid"]
        assert nspid == [str(pid), "1"]

        os.kill(pid, signal.SIGKILL)
        assert proc.wait(timeout=10) == 1
        assert proc.stderr.read() == ""
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def test_failures_in_the_child(voska_bin, tree, tmp_path):
    def fstab_with(name, line):
        path = tmp_path / f"{name}.fstab"
        path.write_text(tree.fstab.read_text() + line + "\n")
        return str(path)

    def mount_point(length):
        """A directory in the target whose whole path there is `length`
        bytes, in names of at most 150."""
        n = length - len(str(tree.target))
        path = ""
        while n > 200:
            path += "/" + "d" * 150
            n -= 151
        path += "/" + "e" * (n - 1)
        (tree.target / path.lstrip("/")).mkdir(parents=True)
        return path

    long_dir = "/" + "d" * 300
    # A mount point's path in the target fits 256 bytes with its NUL.
    fits, over = mount_point(255), mount_point(256)
    # (options, command, exit status, standard error)
    cases = [
        (["-f", "/nonexistent-voska/fstab"], ["true"], 1,
         "unable to open '/nonexistent-voska/fstab': "
         "No such file or directory\n"),
        (["-f", fstab_with("bad-source", "/nonexistent-voska /mnt none bind 0 0")],
         ["true"], 1,
         "unable to mount '/nonexistent-voska' on '/mnt': "
         "No such file or directory\n"),
        (["-f", fstab_with("long-dir", f"tmpfs {long_dir} tmpfs defaults 0 0")],
         ["true"], 1, f"path too long: {long_dir}\n"),
        (["-f", fstab_with("fits", f"tmpfs {fits} tmpfs defaults 0 0")],
         ["true"], 0, ""),
        (["-f", fstab_with("over", f"tmpfs {over} tmpfs defaults 0 0")],
         ["true"], 1, f"path too long: {over}\n"),
        (["-c", "/nonexistent-voska"], ["true"], 1,
         "unable to change directory: No such file or directory\n"),
        ([], ["/nonexistent-voska", "a b", "c"], 2,
         "unable to execute '/nonexistent-voska a b c': "
         "No such file or directory\n"),
        ([], ["/marker"], 13,
         "unable to execute '/marker': Permission denied\n"),
    ]
    for options, command, status, stderr in cases:
        r = run(tree.argv(voska_bin, *options, command=command))
        assert (r.returncode, r.stderr, r.stdout) == (status, stderr, ""), \
            options
        assert vh.mounts_under(tree.target) == []


@pytest.mark.parametrize("options,message", [
    (["-p", "/dev/full"], r"failed to write PID \(([0-9]+)\) to file "
     r"/dev/full: No space left on device\n"),
    (["-U", "-M", "not a map"],
     r"unable to write to /proc/([0-9]+)/uid_map: Invalid argument\n"),
    (["-U", "-M", "0 0 1", "-G", "0 0 1,0 0 1"],
     r"unable to write to /proc/([0-9]+)/gid_map: Invalid argument\n"),
])
def test_parent_failure_ends_the_child(voska_bin, tree, options, message):
    if "-U" in options:
        need_namespaces(vh.CLONE_NEWUSER, "user")
    r = run(tree.argv(voska_bin, *options, command=["true"]), timeout=10)
    assert r.returncode == 1
    m = re.fullmatch(message, r.stderr)
    assert m, r.stderr
    # Killed and reaped, not left waiting for a release that never comes.
    assert not os.path.exists(f"/proc/{m.group(1)}")


def test_no_mount_left_when_root_is_shared(voska_bin, tree):
    helper = pathlib.Path(vh.__file__)
    r = run([sys.executable, str(helper), str(tree.target),
             *tree.argv(voska_bin, command=["cat", "/marker"])])
    assert r.returncode == 0, r.stderr
    result = json.loads(r.stdout)
    assert (result["status"], result["stderr"]) == (0, "")
    assert result["mounts"] == []
