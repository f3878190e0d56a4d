"""A small WebSocket client (RFC 6455) for the web front's tests: the handshake, masked frames
out, frames in. Enough to talk to the server as a page would, and to misbehave as a page won't."""
import base64
import os
import socket
import struct
import time


class Closed(Exception):
    pass


def connect(address, origin=True, headers=None, path="/session"):
    """A socket after the handshake, and the status the server answered."""
    host, port = address.rsplit(":", 1)
    sock = socket.create_connection((host, int(port)), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    lines = [f"GET {path} HTTP/1.1", f"Host: {address}", "Upgrade: websocket", "Connection: Upgrade",
             f"Sec-WebSocket-Key: {key}", "Sec-WebSocket-Version: 13"]
    if origin is True:
        lines.append(f"Origin: http://{address}")
    elif origin:
        lines.append(f"Origin: {origin}")
    lines += [f"{k}: {v}" for k, v in (headers or {}).items()]
    sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            break
        head += chunk
    status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else 0
    return Client(sock), status


class Client:
    def __init__(self, sock):
        self.sock = sock
        self.pending = b""

    def send(self, payload, opcode=2):
        if isinstance(payload, str):
            payload, opcode = payload.encode(), 1 if opcode == 2 else opcode
        mask = os.urandom(4)
        n = len(payload)
        head = bytes([0x80 | opcode])
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack("!H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack("!Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + masked)

    def _take(self, n, deadline):
        while len(self.pending) < n:
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            chunk = self.sock.recv(65536)
            if not chunk:
                raise Closed()
            self.pending += chunk
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def frame(self, timeout=10):
        """(opcode, payload) of the next frame; pings are answered."""
        deadline = time.monotonic() + timeout
        while True:
            b0, b1 = self._take(2, deadline)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._take(2, deadline))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._take(8, deadline))[0]
            payload = self._take(n, deadline)
            opcode = b0 & 0x0F
            if opcode == 9:
                self.send(payload, opcode=10)
                continue
            return opcode, payload

    def read_until(self, needle, timeout=20):
        """Everything received until needle has come (bytes); Closed if the session ends first."""
        got = b""
        deadline = time.monotonic() + timeout
        while needle not in got:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{needle!r} not seen; last bytes {got[-200:]!r}")
            opcode, payload = self.frame(deadline - time.monotonic())
            if opcode == 8:
                raise Closed()
            got += payload
            # The program's questions about the terminal get an xterm's answers.
            if b"\x1b[6n" in payload:
                self.send(b"\x1b[1;2R")
        return got

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
