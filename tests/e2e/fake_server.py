"""A stand-in ferl server for testing the client: it listens on the socket,
speaks the message framing, and lets a test play the server's part one
message at a time.

    server = FakeServer(path)           # listening
    client = subprocess.Popen(...)      # a ferl client for that socket
    ident = server.identify()           # accept, read up to the command
    server.send(MSG_EXIT, int32(3))
    server.close()
"""
import os
import select
import socket
import struct

HEADER = struct.Struct("=IHHII")  # type, len, flags, peer id, pid
MAX_SIZE = 16384
HAS_FD = 1
PROTOCOL_VERSION = 8

MSG_VERSION = 12
MSG_IDENTIFY_FLAGS = 100
MSG_IDENTIFY_TERM = 101
MSG_IDENTIFY_TTYNAME = 102
MSG_IDENTIFY_STDIN = 104
MSG_IDENTIFY_ENVIRON = 105
MSG_IDENTIFY_DONE = 106
MSG_IDENTIFY_CLIENTPID = 107
MSG_IDENTIFY_CWD = 108
MSG_COMMAND = 200
MSG_DETACH = 201
MSG_DETACH_SIGHUP = 202
MSG_EXIT = 203
MSG_EXITED = 204
MSG_EXITING = 205
MSG_LOCK = 206
MSG_READY = 207
MSG_RESIZE = 208
MSG_SHELL = 209
MSG_SHUTDOWN = 210
MSG_STDERR = 211
MSG_STDIN = 212
MSG_STDOUT = 213
MSG_SUSPEND = 214
MSG_UNLOCK = 215
MSG_WAKEUP = 216
MSG_EXEC = 217
MSG_READ_OPEN = 300
MSG_READ_DATA = 301
MSG_READ_DONE = 302
MSG_WRITE_OPEN = 303
MSG_WRITE = 304
MSG_WRITE_READY = 305
MSG_WRITE_CLOSE = 306


def int32(*values):
    return struct.pack("=" + "i" * len(values), *values)


def unpack_ints(data, count):
    return struct.unpack_from("=" + "i" * count, data)


class Message:
    def __init__(self, type, peerid, data, fd):
        self.type, self.peerid, self.data, self.fd = type, peerid, data, fd

    def __repr__(self):
        return f"Message({self.type}, {self.data[:40]!r})"


class Connection:
    """One framed connection: send and receive whole messages."""

    def __init__(self):
        self.conn = None
        self.buf = b""
        self.fds = []

    def send(self, type, data=b"", fd=None, version=PROTOCOL_VERSION):
        header = HEADER.pack(type, HEADER.size + len(data),
                             HAS_FD if fd is not None else 0, version,
                             0xffffffff)
        if fd is not None:
            socket.send_fds(self.conn, [header + data], [fd])
        else:
            self.conn.sendall(header + data)

    def recv(self, timeout=10):
        """The next message, or None when the other side has gone."""
        while True:
            if len(self.buf) >= HEADER.size:
                type, length, flags, peerid, _ = \
                    HEADER.unpack_from(self.buf)
                if len(self.buf) >= length:
                    data = self.buf[HEADER.size:length]
                    self.buf = self.buf[length:]
                    fd = self.fds.pop(0) if flags & HAS_FD and \
                        self.fds else None
                    return Message(type, peerid, data, fd)
            ready, _, _ = select.select([self.conn], [], [], timeout)
            assert ready, "timed out waiting for a message"
            data, fds, _, _ = socket.recv_fds(self.conn, 65536, 1)
            self.fds += fds
            if not data:
                return None
            self.buf += data

    def expect(self, type, timeout=10):
        """Reads messages until one of `type` comes; returns it."""
        while True:
            msg = self.recv(timeout)
            assert msg is not None, f"client went before message {type}"
            if msg.type == type:
                return msg


class FakeServer(Connection):
    def __init__(self, path):
        super().__init__()
        self.path = str(path)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(8)

    def accept(self, timeout=10):
        ready, _, _ = select.select([self.listener], [], [], timeout)
        assert ready, "no client connected"
        self.conn, _ = self.listener.accept()
        return self.conn

    def identify(self):
        """Accepts a client and reads its identification and command.
        Returns a dict: order (message types), flags, term, ttyname, cwd,
        pid, environ (dict), stdin (the passed descriptor), command (list
        of arguments, or None for MSG_SHELL) and the messages."""
        self.accept()
        out = {"order": [], "environ": {}, "messages": []}
        while True:
            msg = self.recv()
            assert msg is not None, "client went while identifying"
            out["order"].append(msg.type)
            out["messages"].append(msg)
            if msg.type == MSG_IDENTIFY_FLAGS:
                out["flags"] = unpack_ints(msg.data, 1)[0]
            elif msg.type == MSG_IDENTIFY_TERM:
                out["term"] = msg.data[:-1].decode()
            elif msg.type == MSG_IDENTIFY_TTYNAME:
                out["ttyname"] = msg.data[:-1].decode()
            elif msg.type == MSG_IDENTIFY_CWD:
                out["cwd"] = msg.data[:-1].decode()
            elif msg.type == MSG_IDENTIFY_CLIENTPID:
                out["pid"] = unpack_ints(msg.data, 1)[0]
            elif msg.type == MSG_IDENTIFY_STDIN:
                out["stdin"] = msg.fd
            elif msg.type == MSG_IDENTIFY_ENVIRON:
                name, _, value = msg.data[:-1].decode().partition("=")
                out["environ"][name] = value
            elif msg.type == MSG_COMMAND:
                argc = unpack_ints(msg.data, 1)[0]
                args = msg.data[4:].split(b"\0")[:-1]
                assert len(args) == argc
                out["command"] = [a.decode() for a in args]
                return out
            elif msg.type == MSG_SHELL:
                out["command"] = None
                return out

    def drop(self):
        """Closes the connection as a server that went away."""
        if self.conn is not None:
            self.conn.close()
            self.conn = None

    def close(self):
        self.drop()
        self.listener.close()
        for fd in self.fds:
            os.close(fd)
        self.fds = []
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass


class RawClient(Connection):
    """A connection to a real server, spoken to one message at a time."""

    def __init__(self, path):
        super().__init__()
        self.conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.conn.connect(str(path))

    def identify(self, pid=None, ttyname=b"", cwd=b"/"):
        """Sends a minimal identification, up to MSG_IDENTIFY_DONE."""
        self.send(MSG_IDENTIFY_FLAGS, int32(0))
        self.send(MSG_IDENTIFY_TERM, b"dumb\0")
        self.send(MSG_IDENTIFY_TTYNAME, ttyname + b"\0")
        self.send(MSG_IDENTIFY_CWD, cwd + b"\0")
        self.send(MSG_IDENTIFY_CLIENTPID, int32(pid or os.getpid()))
        self.send(MSG_IDENTIFY_DONE)

    def command(self, *args):
        body = b"".join(a.encode() + b"\0" for a in args)
        self.send(MSG_COMMAND, int32(len(args)) + body)

    def closed(self, timeout=10):
        """Whether the server ends the connection (reading and dropping
        anything it sends first)."""
        try:
            while self.recv(timeout) is not None:
                pass
        except (AssertionError, ConnectionResetError):
            return False
        return True

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None
        for fd in self.fds:
            os.close(fd)
        self.fds = []
