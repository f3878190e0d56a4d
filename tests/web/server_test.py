"""The web front's server from a plain client: what a misbehaving visitor is answered, that every
other visitor is still served meanwhile, the limits, hang-ups, and what floods and crowds cost.

    python3 server_test.py KSLAPP
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wsclient  # noqa: E402

KSLAPP = os.path.abspath(sys.argv[1])


RUNNING = []


class Server:
    def __init__(self, *options):
        RUNNING.append(self)
        self.dir = tempfile.mkdtemp(prefix="kslapp-web-")
        # Appended to (O_APPEND): the server shares this file's offset, which the reads move.
        self.log = open(os.path.join(self.dir, "server.log"), "a+")
        self.process = subprocess.Popen([KSLAPP, "--web", "127.0.0.1:0", *options], cwd=self.dir,
                                        stdout=subprocess.PIPE, stderr=self.log)
        self.address = self.process.stdout.readline().decode().strip()
        assert re.fullmatch(r"127\.0\.0\.1:\d+", self.address), self.address

    def http(self, raw, timeout=10):
        """The raw answer to raw bytes sent on a connection of their own."""
        with socket.create_connection(self.address.split(":"), timeout=timeout) as sock:
            sock.sendall(raw)
            sock.shutdown(socket.SHUT_WR)
            answer = b""
            while chunk := sock.recv(65536):
                answer += chunk
            return answer

    def status(self, raw):
        answer = self.http(raw)
        return int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/1.1 ") else 0

    def get(self, path="/", headers=""):
        return self.http(f"GET {path} HTTP/1.1\r\nHost: {self.address}\r\nConnection: close\r\n{headers}\r\n".encode())

    def ended(self, count, timeout=20):
        """The exit codes of the first count sessions to end, from the server's log."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.log.seek(0)
            codes = re.findall(r"ended: (exit \d+|signal \d+)", self.log.read())
            if len(codes) >= count:
                return codes
            time.sleep(0.02)
        raise TimeoutError(f"{count} sessions did not end; log:\n{self.text()}")

    def text(self):
        self.log.seek(0)
        return self.log.read()

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))

    def session(self, **kw):
        client, status = wsclient.connect(self.address, **kw)
        assert status == 101, status
        client.read_until(b"tiny key")
        return client

    def stop(self):
        self.process.terminate()
        code = self.process.wait(timeout=20)
        assert code == 0, code


def alive(server, client):
    """A session still answers its visitor: a key leaves the intro for the menu."""
    client.send(b" ")
    client.read_until(b"Apply as ANSi-artist")


def test_malformed_requests_are_answered_400_and_others_go_on():
    server = Server()
    client = server.session()
    for raw in [b"GARBAGE\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n", b"GET / HTTP/1.1\r\nHost: a\r\nBad Header\r\n\r\n",
                b"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", b"\x00\xff\x16\x03\x01\r\n\r\n",
                b"GET / HTTP/1.1\r\nX: " + b"a" * 9000 + b"\r\n\r\n",
                b"POST / HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + b"x" * 5000]:
        assert server.status(raw) == 400, raw[:40]
    assert server.status(b"DELETE / HTTP/1.1\r\nHost: a\r\n\r\n") == 405
    assert b"200 OK" in server.get("/")
    alive(server, client)
    server.stop()


def test_an_address_taken_or_no_address():
    server = Server()
    for address, code in [(server.address, 69), ("no.such.address:8080", 64)]:
        run = subprocess.run([KSLAPP, "--web", address], capture_output=True, timeout=20)
        assert run.returncode == code, (address, run.returncode, run.stderr)
        assert run.stdout == b"" and run.stderr.startswith(b"kslapp: web: "), run
    server.stop()


def test_a_session_needs_the_pages_own_origin():
    server = Server()
    for origin in [False, "http://evil.example", "null", f"http://{server.address}.evil.example"]:
        _, status = wsclient.connect(server.address, origin=origin)
        assert status == 403, origin
    server.session().close()
    assert server.ended(1) == ["exit 129"]
    server.stop()


def test_limits_and_the_busy_page():
    server = Server("--web-max", "3", "--web-max-per-address", "2")
    first, second = server.session(), server.session()
    _, status = wsclient.connect(server.address)
    assert status == 503
    page = server.get("/")
    assert b" 503 " in page and b"All lines are busy" in page
    # Behind a reverse proxy on this machine, the visitor is the one the proxy names.
    third = server.session(headers={"X-Real-IP": "192.0.2.7"})
    _, status = wsclient.connect(server.address, headers={"X-Real-IP": "192.0.2.8"})
    assert status == 503
    first.close()
    server.ended(1)
    fourth = server.session(headers={"X-Real-IP": "192.0.2.8"})
    for c in (second, third, fourth):
        alive(server, c)
    server.stop()


def test_closed_tab_hangs_up_and_quit_closes_the_socket():
    server = Server()
    client = server.session()
    client.close()
    assert server.ended(1) == ["exit 129"]
    client = server.session()
    alive(server, client)
    client.send(b"\x1b")
    try:
        while client.frame()[0] != 8:
            pass
    except wsclient.Closed:
        pass
    assert server.ended(2)[1] == "exit 0"
    server.stop()


def test_an_idle_visitor_is_ended_by_the_idle_limit():
    server = Server("--idle", "2")
    client = server.session()
    try:
        while client.frame(timeout=30)[0] != 8:
            pass
    except wsclient.Closed:
        pass
    assert server.ended(1) == ["exit 124"]
    server.stop()


def test_oversized_message_ends_only_its_own_session():
    server = Server()
    other = server.session()
    client = server.session()
    client.send(b"a" * 5000)
    assert server.ended(1) == ["exit 129"]
    alive(server, other)
    server.stop()


def test_floods_crowds_and_readers_of_nothing_cost_bounded_memory():
    server = Server("--web-max", "8", "--web-max-per-address", "8")
    other = server.session()
    before = server.rss_kib()
    # A visitor who never reads, and types as fast as the line takes it.
    flooder = server.session()
    flooder.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    flooder.sock.settimeout(0.5)
    sent = 0
    deadline = time.monotonic() + 5
    try:
        while time.monotonic() < deadline and sent < 20_000_000:
            flooder.send(b" 1" * 2000)
            sent += 4000
    except (socket.timeout, BlockingIOError):
        pass
    # Hundreds of connections that say nothing, and as many half requests.
    crowd = []
    for i in range(300):
        try:
            s = socket.create_connection(server.address.split(":"), timeout=5)
            if i % 2:
                s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
            crowd.append(s)
        except OSError:
            break
    grown = server.rss_kib() - before
    alive(server, other)
    for s in crowd:
        s.close()
    flooder.close()
    print(f"flood of {sent} bytes, {len(crowd)} idle connections: the server grew by {grown} KiB")
    assert grown < 16 * 1024, grown
    deadline = time.monotonic() + 20
    while b"200 OK" not in server.get("/"):
        assert time.monotonic() < deadline
    server.stop()


def main():
    tests = [v for k, v in globals().items() if k.startswith("test_")]
    failed = 0
    for test in tests:
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception as e:  # noqa: BLE001 - every failure is reported, then the next test runs
            failed += 1
            print(f"FAIL {test.__name__}: {type(e).__name__}: {e}")
        for server in RUNNING:
            if server.process.poll() is None:
                server.process.kill()
                server.process.wait()
        RUNNING.clear()
    print(f"{len(tests) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
