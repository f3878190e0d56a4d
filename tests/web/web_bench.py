"""Figures of the web front, as "name: value unit" lines: bytes and CPU per typed key through
the page's WebSocket beside the program's own output on its terminal, memory per visitor, the
page's size.

    python3 web_bench.py KSLAPP [KEYS]

A key is typed into a field of the ANSi artist's form and its echo awaited before the next, as
a person types. The session's own bytes are what the program writes on its terminal (the
terminal path sends just these); the page's are those plus the WebSocket framing. CPU times are
the kernel's (schedstat, ns) for the server and for the session's process.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wsclient  # noqa: E402

KSLAPP = os.path.abspath(sys.argv[1])
KEYS = int(sys.argv[2]) if len(sys.argv) > 2 else 2000


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def pss_kib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        return int(re.search(r"Pss:\s+(\d+)", f.read()).group(1))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class Counting(wsclient.Client):
    """A client that counts what comes: payload bytes and whole frames."""

    def __init__(self, client):
        super().__init__(client.sock)
        self.pending = client.pending
        self.payload = self.wire = 0

    def frame(self, timeout=10):
        opcode, payload = super().frame(timeout)
        n = len(payload)
        self.payload += n
        self.wire += n + (2 if n < 126 else 4 if n < 65536 else 10)
        return opcode, payload


def session_pid(log, nth):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        log.seek(0)
        pids = re.findall(r"session (\d+) for .* started", log.read())
        if len(pids) > nth:
            return int(pids[nth])
        time.sleep(0.01)
    raise TimeoutError("no session")


def main():
    work = tempfile.mkdtemp(prefix="kslapp-web-bench-")
    log = open(os.path.join(work, "server.log"), "a+")
    server = subprocess.Popen([KSLAPP, "--web", "127.0.0.1:0", "--web-max", "64", "--web-max-per-address", "64"],
                              cwd=work, stdout=subprocess.PIPE, stderr=log)
    address = server.stdout.readline().decode().strip()
    try:
        page = 0
        compressed = 0
        html = urllib.request.urlopen(f"http://{address}/").read()
        for path in ["/"] + re.findall(rb'(?:src|href)="(/[^"]+)"', html):
            url = f"http://{address}{path if isinstance(path, str) else path.decode()}"
            body = urllib.request.urlopen(url).read()
            page += len(body)
            sent = urllib.request.urlopen(urllib.request.Request(url, headers={"Accept-Encoding": "gzip"})).read()
            assert not body or gzip.decompress(sent) == body
            compressed += len(sent)
        print(f"web_page_bytes: {page} bytes")
        print(f"web_page_gzip_bytes: {compressed} bytes")

        client, status = wsclient.connect(address)
        assert status == 101
        client.read_until(b"tiny key")
        pid = session_pid(log, 0)
        client.send(b"x")
        client.read_until(b"Apply as ANSi-artist")
        client.send(b"1")
        client.read_until(b"Application Form")
        time.sleep(0.5)
        counting = Counting(client)
        server_cpu, session_cpu = cpu_ns(server.pid), cpu_ns(pid)
        typed = 0
        # Letters into the Handle field, erased again before it is full: each key one echo.
        for i in range(KEYS):
            key = b"\x7f" if (i // 10) % 2 else b"abcdefghij"[i % 10:i % 10 + 1]
            counting.send(key)
            typed += 6 + len(key)  # a masked frame: 2 header bytes, 4 of mask
            counting.frame()  # its echo, one write of the program's
        try:  # anything of the last echoes still on its way
            while True:
                counting.frame(timeout=0.3)
        except (TimeoutError, OSError):
            pass
        server_cpu, session_cpu = cpu_ns(server.pid) - server_cpu, cpu_ns(pid) - session_cpu
        print(f"web_key_session_bytes: {counting.payload / KEYS:.1f} bytes")
        print(f"web_key_page_bytes: {counting.wire / KEYS:.1f} bytes")
        print(f"web_key_page_in_bytes: {typed / KEYS:.1f} bytes")
        print(f"web_key_server_cpu: {server_cpu / KEYS / 1000:.1f} us")
        print(f"web_key_session_cpu: {session_cpu / KEYS / 1000:.1f} us")

        # Memory: the server's growth for 20 more sessions, and a session's own process.
        before = rss_kib(server.pid)
        others = []
        for i in range(20):
            c, status = wsclient.connect(address)
            assert status == 101
            c.read_until(b"tiny key")
            others.append(c)
        grown = rss_kib(server.pid) - before
        pids = [session_pid(log, i + 1) for i in range(20)]
        print(f"web_visitor_server_kib: {grown / 20:.1f} KiB")
        print(f"web_visitor_session_pss_kib: {sum(pss_kib(p) for p in pids) / 20:.0f} KiB")
        print(f"web_visitor_session_rss_kib: {sum(rss_kib(p) for p in pids) / 20:.0f} KiB")
        print(f"web_server_rss_kib: {rss_kib(server.pid)} KiB")
        for c in others + [client]:
            c.close()
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
