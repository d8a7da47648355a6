"""Shared fixtures for the end-to-end tests.

Every test runs the real programs from the build directory named by
FERL_BUILD_DIR (set by CTest; the default is build-asan).

The `ferl` fixture gives each test its own FERL_TMPDIR, socket path, HOME
and an empty configuration file (so what the caller has in ~/.ferl.conf or
its environment changes nothing), and:
  ferl.run(*args, ...)      runs ferl -S <socket> args as a command and
                            returns a Result(status, stdout, stderr)
  ferl.spawn(*args, ...)    starts ferl -S <socket> args on a pseudo-terminal
                            (TERM=xterm-256color) and returns a Screen that
                            reads what the user would see through xterm.js
  ferl.spawn_program(argv, ...)  the same for any other program
  ferl.held(*args, stream=...)  starts ferl -S <socket> args as a command
                            whose standard error (or output) is a full pipe,
                            so it stays connected until .release()
  ferl.socket, ferl.tmpdir, ferl.home, ferl.env
  ferl.config               the file given with -f (set it to None where the
                            default configuration files are the subject)
At teardown every process still using the test's socket is killed. A test
after which new sanitizer reports appear fails with their contents.
"""
import base64
import collections
import json
import os
import pathlib
import signal
import subprocess
import tempfile
import time

import pexpect
import pytest

from waiting import Held

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("FERL_BUILD_DIR", ROOT / "build-asan"))
# The older build's executable (CTest names it; by default beside ferl).
OLDER = pathlib.Path(os.environ.get("FERL_OLDER", BUILD / "older" / "ferl"))
NODE_DIR = pathlib.Path(__file__).resolve().parent / "node"

Result = collections.namedtuple("Result", "status stdout stderr")


class Screen:
    """A program on a pseudo-terminal, seen through xterm.js headless."""

    def __init__(self, argv, cols=80, rows=24, env=None, cwd=None):
        self.cols, self.rows_count = cols, rows
        self.child = pexpect.spawn(argv[0], list(argv[1:]), env=env,
                                   cwd=cwd, dimensions=(rows, cols),
                                   encoding=None)
        self.node = subprocess.Popen(
            ["node", str(NODE_DIR / "screen.js"), str(cols), str(rows)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=NODE_DIR)
        self.output = bytearray()  # every byte the program wrote

    def _request(self, req):
        self.node.stdin.write((json.dumps(req) + "\n").encode())
        self.node.stdin.flush()

    def pump(self, timeout=0.05):
        """Feeds what the program has written so far to the emulator."""
        while True:
            try:
                data = self.child.read_nonblocking(65536, timeout=timeout)
            except (pexpect.TIMEOUT, pexpect.EOF):
                return
            self.output += data
            self._request({"op": "write",
                           "data": base64.b64encode(data).decode()})
            timeout = 0.01

    def snapshot(self):
        self.pump()
        self._request({"op": "snapshot"})
        return json.loads(self.node.stdout.readline())

    def lines(self):
        """The screen rows as text, trailing blanks removed."""
        return self.snapshot()["rows"]

    def cursor(self):
        return tuple(self.snapshot()["cursor"])

    def text(self):
        return "\n".join(self.lines())

    def wait_for(self, want, timeout=10):
        """Waits until `want` (text, or a function of the rows) shows."""
        check = want if callable(want) else \
            (lambda rows: any(want in r for r in rows))
        deadline = time.monotonic() + timeout
        while True:
            rows = self.lines()
            if check(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(
                    f"timed out waiting for {want!r}; screen:\n" +
                    "\n".join(rows))
            time.sleep(0.05)

    def send(self, data):
        self.child.send(data)

    def resize(self, cols, rows):
        self.cols, self.rows_count = cols, rows
        self.child.setwinsize(rows, cols)
        self._request({"op": "resize", "cols": cols, "rows": rows})

    def wait_exit(self, timeout=10):
        """Waits for the program to end; returns its exit status."""
        deadline = time.monotonic() + timeout
        while self.child.isalive():
            self.pump(timeout=0.05)
            if time.monotonic() > deadline:
                raise AssertionError("program did not exit")
        self.pump(timeout=0)
        self.child.close()
        return self.child.exitstatus

    def close(self):
        if self.child.isalive():
            self.child.terminate(force=True)
        self.child.close()
        try:
            self.node.stdin.close()
        except OSError:
            pass
        self.node.wait(timeout=10)


class Ferl:
    """One test's ferl: its own temporary directory and socket."""

    # What is passed through from the caller's environment: the programs'
    # search path, who the user is, and how the sanitizers report.
    PASSED = ("PATH", "USER", "LOGNAME", "LD_LIBRARY_PATH",
              "FERL_SANITIZER_REPORTS")
    PASSED_PREFIXES = ("ASAN_", "UBSAN_", "LSAN_")

    def __init__(self, top):
        # The test's directory, its HOME and the empty configuration side
        # by side: what a test finds in its directory is its own doing.
        top = pathlib.Path(top)
        self.tmpdir = top / "t"
        self.home = top / "home"
        self.config = top / "empty.conf"
        self.tmpdir.mkdir()
        self.home.mkdir()
        self.config.write_text("")
        self.bin = str(BUILD / "ferl")
        self.socket = str(self.tmpdir / "sock")
        self.env = {k: v for k, v in os.environ.items()
                    if k in self.PASSED or k.startswith(self.PASSED_PREFIXES)}
        self.env.update({"FERL_TMPDIR": str(self.tmpdir),
                         "HOME": str(self.home),
                         "SHELL": "/bin/sh",
                         "TERM": "xterm-256color",
                         "LC_ALL": "C.UTF-8"})
        self.screens = []
        self.helds = []

    def argv(self, args, socket=True):
        config = [] if self.config is None else ["-f", str(self.config)]
        return [self.bin] + config + \
            (["-S", self.socket] if socket else []) + [str(a) for a in args]

    def run(self, *args, socket=True, env=None, input=None, timeout=30,
            cwd=None):
        """Runs ferl as a command; returns Result(status, stdout, stderr)."""
        e = dict(self.env, **(env or {}))
        p = subprocess.run(self.argv(args, socket), env=e, input=input,
                           capture_output=True, timeout=timeout,
                           cwd=cwd or self.tmpdir)
        return Result(p.returncode, p.stdout.decode(errors="replace"),
                      p.stderr.decode(errors="replace"))

    def spawn(self, *args, cols=80, rows=24, socket=True, env=None,
              cwd=None):
        """Starts ferl on a pseudo-terminal of the given size."""
        e = dict(self.env, **(env or {}))
        screen = Screen(self.argv(args, socket), cols=cols, rows=rows,
                        env=e, cwd=cwd or str(self.tmpdir))
        self.screens.append(screen)
        return screen

    def spawn_program(self, argv, cols=80, rows=24, env=None):
        """Starts any program on a pseudo-terminal, seen as ferl is."""
        screen = Screen([str(a) for a in argv], cols=cols, rows=rows,
                        env=dict(self.env, **(env or {})),
                        cwd=str(self.tmpdir))
        self.screens.append(screen)
        return screen

    def held(self, *args, stream="stderr", env=None):
        """Starts ferl as a command that stays connected, waiting to write
        to a full pipe, until released."""
        h = Held(self.argv(args), env=dict(self.env, **(env or {})),
                 cwd=self.tmpdir, stream=stream)
        self.helds.append(h)
        return h

    def processes(self):
        """Process ids whose command line names this test's socket or
        directory (its servers and clients)."""
        found = []
        marks = (self.socket.encode(), str(self.tmpdir).encode())
        for entry in pathlib.Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                cmdline = (entry / "cmdline").read_bytes()
            except OSError:
                continue
            if any(m in cmdline for m in marks):
                found.append(int(entry.name))
        return found

    def cleanup(self):
        for screen in self.screens:
            screen.close()
        for h in self.helds:
            h.close()
        if os.path.exists(self.socket):
            try:
                self.run("kill-server", timeout=10)
            except subprocess.TimeoutExpired:
                pass
        # What ends by itself first writes its sanitizer reports (leaks are
        # looked for on the way out): signal only what is left after that.
        for sig, wait in ((None, 10), (signal.SIGTERM, 3),
                          (signal.SIGKILL, 3)):
            pids = self.processes()
            if not pids:
                return
            for pid in pids if sig is not None else ():
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline and self.processes():
                time.sleep(0.05)


@pytest.fixture
def ferl():
    with tempfile.TemporaryDirectory(prefix="ferl-e2e-") as top:
        f = Ferl(top)
        if not os.path.exists(f.bin):
            pytest.fail(f"{f.bin} is not built")
        try:
            yield f
        finally:
            f.cleanup()


@pytest.fixture
def older_ferl():
    """The same fixture for the older build (older/ferl in the build tree)."""
    with tempfile.TemporaryDirectory(prefix="ferl-e2e-") as top:
        f = Ferl(top)
        f.bin = str(OLDER)
        if not os.path.exists(f.bin):
            pytest.fail(f"{f.bin} is not built")
        try:
            yield f
        finally:
            f.cleanup()


@pytest.fixture
def older_ferl_bin():
    if not OLDER.exists():
        pytest.fail(f"{OLDER} is not built")
    return str(OLDER)


@pytest.fixture
def ferl_bin():
    path = BUILD / "ferl"
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return str(path)


@pytest.fixture(autouse=True)
def sanitizer_reports():
    """Fails the test after which new sanitizer reports appeared."""
    reports = os.environ.get("FERL_SANITIZER_REPORTS")
    if not reports or not os.path.isdir(reports):
        yield
        return
    before = set(os.listdir(reports))
    yield
    # The test's processes have ended by now (its fixtures are torn down
    # first), reports and all.
    new = sorted(set(os.listdir(reports)) - before)
    if new:
        text = []
        for name in new:
            try:
                text.append(f"==> {name}\n" +
                            pathlib.Path(reports, name).read_text())
            except OSError:
                pass
        pytest.fail("sanitizer reports:\n" + "\n".join(text), pytrace=False)
