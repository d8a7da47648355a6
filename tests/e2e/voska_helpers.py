"""Helpers for voska's end-to-end tests: namespace probes, the mounts of a
mount namespace, and a run of voska where "/" is a shared mount.

Run as a script (python3 voska_helpers.py TARGET VOSKA [ARGS...]) it enters
a mount namespace of its own, cut off from the host's, makes "/" a shared
mount there as most hosts have it, runs voska, and prints as JSON voska's
exit status, its standard error and the mounts left under TARGET. Whatever
leaked dies with that namespace.
"""
import ctypes
import json
import os
import subprocess
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUTS = 0x04000000
CLONE_NEWIPC = 0x08000000
CLONE_NEWUSER = 0x10000000
CLONE_NEWPID = 0x20000000
CLONE_NEWNET = 0x40000000

MS_REC = 0x4000
MS_PRIVATE = 1 << 18
MS_SHARED = 1 << 20
MNT_DETACH = 2

_libc = ctypes.CDLL(None, use_errno=True)
_libc.mount.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                        ctypes.c_ulong, ctypes.c_void_p]
_libc.umount2.argtypes = [ctypes.c_char_p, ctypes.c_int]
_libc.unshare.argtypes = [ctypes.c_int]


def _check(result):
    if result != 0:
        err = ctypes.get_errno()
        raise OSError(err, os.strerror(err))


def namespaces_allowed(flags):
    """Whether this machine lets a process unshare these namespaces."""
    pid = os.fork()
    if pid == 0:
        os._exit(0 if _libc.unshare(flags) == 0 else 1)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status) == 0


def _unescape(field):
    # mountinfo writes space, tab, newline and backslash as \ooo.
    return field.encode().decode("unicode_escape")


def mounts_under(path, mountinfo="/proc/self/mountinfo"):
    """Mount points at or below path, in mount order."""
    path = os.path.realpath(path)
    found = []
    with open(mountinfo) as f:
        for line in f:
            point = _unescape(line.split()[4])
            if point == path or point.startswith(path + "/"):
                found.append(point)
    return found


def detach_under(path):
    """Lazily unmounts whatever is mounted below path, deepest first."""
    for point in reversed(mounts_under(path)):
        _libc.umount2(point.encode(), MNT_DETACH)


def _run_with_shared_root(target, argv):
    _check(_libc.unshare(CLONE_NEWNS))
    _check(_libc.mount(None, b"/", None, MS_REC | MS_PRIVATE, None))
    _check(_libc.mount(None, b"/", None, MS_REC | MS_SHARED, None))
    run = subprocess.run(argv, capture_output=True, text=True, timeout=60)
    json.dump({"status": run.returncode, "stderr": run.stderr,
               "mounts": mounts_under(target)}, sys.stdout)


if __name__ == "__main__":
    _run_with_shared_root(sys.argv[1], sys.argv[2:])
