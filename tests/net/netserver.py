#!/usr/bin/env python3
"""Loopback servers of the network tests.

  netserver.py all PORTS.json [PKI]
                                  every server below (the TLS ones with the
                                  certificates of PKI, netrun.py's); writes
                                  their ports as JSON and serves until stdin
                                  closes
  netserver.py http [PORT [DIR [LOG]]]
                                  the HTTP routes alone, in the foreground
                                  (with DIR, its files as well; with LOG,
                                  each request's method and path appended
                                  to that file as a line)

Servers (127.0.0.1, ports the system chooses):
  http      canned responses by path: /small, /big (70,000 bytes), /chunked
            (100,000 bytes chunked), /mib (1 MiB), /bench (16 MiB of
            zeros), /missing (404 with a body), /redirect
            (302 to /small), /fields (fields, three date forms, junk), /echo
            (the request as text), and the hostile /truncated, /badchunk,
            /nolastchunk, /bigheaders (70 KiB of fields), /closemid, /silent,
            /trailers (a chunked body and 64 MiB of trailer fields),
            /lengthchunked (a chunked body with a wrong Content-Length);
            given a directory, /files/NAME (its file NAME with a length),
            /chunked/NAME (the same in chunks of 1,000 bytes) and /held/NAME
            (its length and first 4,096 bytes, the rest held back until the
            client leaves); a name that is not a plain file name there is 404
  echo      sends back what it receives until the peer's end; each client's
            port goes to the "echo_clients" list of the ports file's log
  source    sends 16 MiB of zeros and closes (the benchmark's socket)
  closer    sends "bye" and closes;  resetter  closes with a reset after
            the client's first byte
  silent    accepts and never sends;  backlog  a full queue that never accepts
  refused   a port with nothing listening
  tls12, tls13       TLS echo servers (the one version; close_notify at the
                     end), their negotiated suites logged by OpenSSL name
  https              the HTTP routes over TLS 1.2
  expired, notyet, unknown, testissuer, wronghost
                     the HTTP routes over TLS with a certificate the client
                     must refuse
  noclose            TLS: sends "partial" and closes without close_notify
Bodies are the bytes i * 7 % 251. Each line on stdin is answered with a
JSON object: the echo server's client ports ("clients") and the suites the
TLS echo servers negotiated ("tls12", "tls13").
"""
import json
import os
import re
import socket
import ssl
import struct
import sys
import threading

LOOPBACK = "127.0.0.1"
BENCH_BODY = bytes(16 << 20)
HELD_BYTES = 4096


def pattern(n):
    return bytes(i * 7 % 251 for i in range(n))


def response(status, fields, body=b""):
    head = "HTTP/1.1 %s\r\n" % status + "".join("%s: %s\r\n" % f for f in fields) + "\r\n"
    return head.encode("latin-1") + body


def chunked(body, size):
    out = b""
    for i in range(0, len(body), size):
        piece = body[i:i + size]
        out += b"%x\r\n" % len(piece) + piece + b"\r\n"
    return out + b"0\r\n\r\n"


def read_request(conn):
    """(method, path, [(key, value)], body, was_chunked) or None at the end."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(65536)
        if not piece:
            return None
        data += piece
    head, rest = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    method, path, _ = lines[0].split(" ", 2)
    fields = [tuple(x.strip() for x in line.split(":", 1)) for line in lines[1:] if ":" in line]
    lower = {k.lower(): v for k, v in fields}
    body = b""
    was_chunked = lower.get("transfer-encoding", "").lower() == "chunked"
    if was_chunked:
        while True:
            while b"\r\n" not in rest:
                piece = conn.recv(65536)
                if not piece:
                    return method, path, fields, body, was_chunked
                rest += piece
            size_line, rest = rest.split(b"\r\n", 1)
            size = int(size_line.split(b";")[0], 16)
            while len(rest) < size + 2:
                piece = conn.recv(65536)
                if not piece:
                    break
                rest += piece
            body += rest[:size]
            rest = rest[size + 2:]
            if size == 0:
                break
    else:
        length = int(lower.get("content-length", "0"))
        while len(rest) < length:
            piece = conn.recv(65536)
            if not piece:
                break
            rest += piece
        body = rest[:length]
    return method, path, fields, body, was_chunked


def digest(body):
    s = 0
    for b in body:
        s = (s * 31 + b) % 1000000007
    return s


class HttpServer:
    def __init__(self, port=0, files=None, log=None):
        self.files = files
        self.log = log
        self.log_lock = threading.Lock()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((LOOPBACK, port))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]

    def serve(self, context=None):
        while True:
            conn, _ = self.sock.accept()
            threading.Thread(target=self.handle, args=(conn, context), daemon=True).start()

    def handle(self, conn, context=None):
        try:
            if context is not None:
                conn.settimeout(10)
                conn = context.wrap_socket(conn, server_side=True)
                conn.settimeout(None)
            while True:
                request = read_request(conn)
                if request is None:
                    return
                if not self.answer(conn, *request):
                    return
        except OSError:
            pass
        finally:
            conn.close()

    def answer(self, conn, method, path, fields, body, was_chunked):
        """Sends the route's response: True when the connection stays."""
        head_only = method == "HEAD"
        if self.log is not None:
            with self.log_lock, open(self.log, "a") as f:
                f.write("%s %s\n" % (method, path))

        def send(status, extra, payload):
            data = response(status, extra, b"" if head_only else payload)
            conn.sendall(data)
            return True

        if path == "/small":
            return send("200 OK", [("Content-Type", "text/plain"), ("Content-Length", "13")], b"hello, world\n")
        if path == "/big":
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Content-Length", "70000")],
                        pattern(70000))
        if path == "/bench":
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Content-Length", str(16 << 20))],
                        BENCH_BODY)
        if path == "/mib":
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Content-Length", "1048576")],
                        pattern(1 << 20))
        if path == "/chunked":
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Transfer-Encoding", "chunked")],
                        chunked(pattern(100000), 4000))
        if path == "/missing":
            return send("404 Not Found", [("Content-Type", "text/plain"), ("Content-Length", "9")], b"not here\n")
        if path == "/redirect":
            return send("302 Found", [("Location", "http://%s:%d/small" % (LOOPBACK, self.port)),
                                      ("Content-Length", "0")], b"")
        if path == "/fields":
            return send("200 OK", [("Content-Type", "text/html; charset=utf-8"), ("Content-Encoding", "identity"),
                                   ("X-Number", "42"), ("X-Junk", "4x2"),
                                   ("X-Date-1123", "Sun, 06 Nov 1994 08:49:37 GMT"),
                                   ("X-Date-850", "Sunday, 06-Nov-94 08:49:37 GMT"),
                                   ("X-Date-Asc", "Sun Nov  6 08:49:37 1994"), ("X-Date-Junk", "yesterday"),
                                   ("Content-Length", "2")], b"ok")
        if path == "/echo":
            text = "method %s\n" % method + "".join("%s: %s\n" % f for f in fields)
            text += "body %d bytes sum %d chunked %s\n" % (len(body), digest(body), "yes" if was_chunked else "no")
            if len(body) < 100:
                text += body.decode("latin-1") + "\n"
            payload = text.encode("latin-1")
            return send("200 OK", [("Content-Type", "text/plain"), ("Content-Length", str(len(payload)))], payload)
        if path == "/truncated":
            conn.sendall(response("200 OK", [("Content-Length", "1000")], b"0123456789"))
            return False
        if path == "/badchunk":
            conn.sendall(response("200 OK", [("Transfer-Encoding", "chunked")], b"zz\r\nhello\r\n0\r\n\r\n"))
            return False
        if path == "/nolastchunk":
            conn.sendall(response("200 OK", [("Transfer-Encoding", "chunked")], b"5\r\nhello\r\n"))
            return False
        if path == "/bigheaders":
            pad = [("X-Pad-%d" % i, "p" * 60) for i in range(1100)]
            conn.sendall(response("200 OK", pad + [("Content-Length", "2")], b"ok"))
            return False
        if path == "/trailers":
            conn.sendall(response("200 OK", [("Transfer-Encoding", "chunked")], b"5\r\nhello\r\n0\r\n"))
            flood = b"".join(b"X-Trailer-%05d: %s\r\n" % (i, b"t" * 48) for i in range(1024))
            try:
                for _ in range((64 << 20) // len(flood)):
                    conn.sendall(flood)
                conn.sendall(b"\r\n")
            except OSError:
                pass  # the client gave up, as it should
            return False
        if path == "/lengthchunked":
            return send("200 OK", [("Content-Length", "1000"), ("Transfer-Encoding", "chunked")],
                        chunked(b"hello, chunks\n", 5))
        if path == "/closemid":
            conn.sendall(response("200 OK", [("Content-Length", "100000")], pattern(50000)))
            return False
        if path == "/silent":
            while conn.recv(65536):
                pass
            return False
        route, _, name = path[1:].partition("/")
        data = self.file(name) if route in ("files", "chunked", "held") else None
        if data is not None and route == "held":
            conn.sendall(response("200 OK", [("Content-Type", "application/octet-stream"),
                                             ("Content-Length", str(len(data)))], data[:HELD_BYTES]))
            while conn.recv(65536):
                pass
            return False
        if data is not None and route == "files":
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Content-Length", str(len(data)))],
                        data)
        if data is not None:
            return send("200 OK", [("Content-Type", "application/octet-stream"), ("Transfer-Encoding", "chunked")],
                        chunked(data, 1000))
        return send("404 Not Found", [("Content-Length", "0")], b"")

    def file(self, name):
        """The bytes of the served directory's file NAME, or None."""
        if self.files is None or not re.fullmatch(r"[A-Za-z0-9_-][A-Za-z0-9_.-]*", name):
            return None
        path = os.path.join(self.files, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()


def listener(backlog=16):
    s = socket.socket()
    s.bind((LOOPBACK, 0))
    s.listen(backlog)
    return s


def serve_echo(sock, clients):
    def handle(conn):
        try:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
        except OSError:
            pass
        conn.close()

    while True:
        conn, peer = sock.accept()
        clients.append(peer[1])
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def serve_source(sock):
    while True:
        conn, _ = sock.accept()
        try:
            conn.sendall(BENCH_BODY)
        except OSError:
            pass
        conn.close()


def serve_closer(sock):
    while True:
        conn, _ = sock.accept()
        conn.sendall(b"bye")
        conn.close()


def serve_resetter(sock):
    while True:
        conn, _ = sock.accept()
        # The client's first byte: its connect is over before the reset.
        conn.recv(1)
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        conn.close()


def serve_silent(sock, held):
    while True:
        conn, _ = sock.accept()
        held.append(conn)


def refused_port(held):
    """A port bound and not listening: a connection is refused, and no other
    server of the run can be given the port."""
    s = socket.socket()
    s.bind((LOOPBACK, 0))
    held.append(s)
    return s.getsockname()[1]


def full_backlog(held):
    """A listener whose queue is full and that never accepts."""
    s = listener(0)
    port = s.getsockname()[1]
    for _ in range(4):
        c = socket.socket()
        c.setblocking(False)
        try:
            c.connect((LOOPBACK, port))
        except BlockingIOError:
            pass
        held.append(c)
    held.append(s)
    return port


def tls_context(pki, name, version=ssl.TLSVersion.TLSv1_2, ciphers="ECDHE-RSA-AES128-GCM-SHA256"):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(pki, name + ".pem"), os.path.join(pki, name + ".key"))
    context.minimum_version = context.maximum_version = version
    if version == ssl.TLSVersion.TLSv1_2:
        context.set_ciphers(ciphers)
    return context


def serve_tls_echo(sock, context, suites, key):
    def handle(raw):
        try:
            raw.settimeout(10)
            conn = context.wrap_socket(raw, server_side=True)
            suites[key] = conn.cipher()[0]
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
            conn.unwrap()
            raw.close()
        except (OSError, ssl.SSLError):
            raw.close()

    while True:
        conn, _ = sock.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


def serve_noclose(sock, context):
    while True:
        raw, _ = sock.accept()
        try:
            raw.settimeout(10)
            conn = context.wrap_socket(raw, server_side=True)
            conn.sendall(b"partial")
            # The TCP end without the TLS close_notify (the SSL socket's
            # shutdown drops the session without one).
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
        except (OSError, ssl.SSLError):
            raw.close()


def start_tls(pki, ports, held, suites):
    for key, version in (("tls12", ssl.TLSVersion.TLSv1_2), ("tls13", ssl.TLSVersion.TLSv1_3)):
        sock = listener()
        ports[key] = sock.getsockname()[1]
        start(serve_tls_echo, sock, tls_context(pki, "leaf" if key == "tls12" else "leaf0a", version), suites, key)
    for key, cert in (("https", "leaf"), ("expired", "expired"), ("notyet", "notyet"), ("unknown", "unknown"),
                      ("testissuer", "testissuer"), ("wronghost", "wronghost")):
        server = HttpServer()
        ports[key] = server.port
        start(server.serve, tls_context(pki, cert))
        held.append(server)
    sock = listener()
    ports["noclose"] = sock.getsockname()[1]
    start(serve_noclose, sock, tls_context(pki, "leaf"))


def start(target, *args):
    threading.Thread(target=target, args=args, daemon=True).start()


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "http":
        port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
        server = HttpServer(port, sys.argv[3] if len(sys.argv) > 3 else None,
                            sys.argv[4] if len(sys.argv) > 4 else None)
        print("http://%s:%d/" % (LOOPBACK, server.port), flush=True)
        server.serve()
        return
    if len(sys.argv) not in (3, 4) or sys.argv[1] != "all":
        sys.exit(__doc__)
    held = []
    clients = []
    http = HttpServer()
    start(http.serve)
    echo, closer, resetter, silent, source = listener(), listener(), listener(), listener(), listener()
    start(serve_source, source)
    start(serve_echo, echo, clients)
    start(serve_closer, closer)
    start(serve_resetter, resetter)
    start(serve_silent, silent, held)
    ports = {"http": http.port, "echo": echo.getsockname()[1], "closer": closer.getsockname()[1],
             "resetter": resetter.getsockname()[1], "silent": silent.getsockname()[1],
             "source": source.getsockname()[1],
             "refused": refused_port(held), "backlog": full_backlog(held)}
    suites = {}
    if len(sys.argv) == 4:
        start_tls(sys.argv[3], ports, held, suites)
    with open(sys.argv[2] + ".tmp", "w") as f:
        json.dump(ports, f)
    os.replace(sys.argv[2] + ".tmp", sys.argv[2])
    print("ready", flush=True)
    for _ in sys.stdin:
        print(json.dumps({"clients": clients, "tls12": suites.get("tls12"), "tls13": suites.get("tls13")}),
              flush=True)


if __name__ == "__main__":
    main()
