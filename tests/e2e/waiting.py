"""Waiting on a condition, and keeping a command waiting: a ferl client
whose standard output or error is a full pipe waits to write what the
server sends it, and so stays connected until it is let go."""
import fcntl
import os
import subprocess
import threading
import time


def wait_until(check, timeout=10, what="condition"):
    """Polls check() until it holds; fails the test after timeout seconds.
    Wait for the condition that matters, never for a fixed time."""
    deadline = time.monotonic() + timeout
    while not check():
        assert time.monotonic() < deadline, f"timed out waiting for {what}"
        time.sleep(0.02)


def signal_pending(pid, signo):
    """Whether a signal sent to a process has yet to be delivered."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("SigPnd", "ShdPnd") and \
                    int(value, 16) & (1 << (signo - 1)):
                return True
    return False


def full_pipe():
    """A pipe whose write end is full: a writer to it waits."""
    r, w = os.pipe()
    flags = fcntl.fcntl(w, fcntl.F_GETFL)
    fcntl.fcntl(w, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        while True:
            os.write(w, b"." * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(w, fcntl.F_SETFL, flags)
    return r, w


class Held:
    """A program whose `stream` ("stdout" or "stderr") is a full pipe."""

    def __init__(self, argv, env, cwd, stream="stderr"):
        self.r, w = full_pipe()
        pipes = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        pipes[stream] = w
        self.p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, env=env,
                                  cwd=cwd, **pipes)
        os.close(w)

    def release(self, timeout=10):
        """Lets the program finish; returns its status and what it wrote
        to the pipe after the filling."""
        out = []
        reader = threading.Thread(target=lambda: out.append(self._drain()))
        reader.start()
        status = self.p.wait(timeout)
        reader.join(timeout)
        return status, out[0].lstrip(b".").decode()

    def _drain(self):
        data = b""
        while chunk := os.read(self.r, 65536):
            data += chunk
        os.close(self.r)
        self.r = -1
        return data

    def close(self):
        """Ends the program if it is still waiting."""
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        if self.r != -1:
            os.close(self.r)
            self.r = -1
