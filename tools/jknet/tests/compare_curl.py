#!/usr/bin/env python3
"""jknet against curl and openssl on loopback servers this script starts.

  compare_curl.py JKNET CEDEVICE

HTTP: for every route, the body of `jknet http GET URL` equals `curl -s -L
URL`'s, and its header text equals the last header block of `curl -s -L -D
-` without its Transfer-Encoding and TE lines (any case). TLS: on a TLS 1.2
server (ECDHE-RSA-AES128-GCM-SHA256) and a TLS 1.3 server, `jknet ssl HOST
PORT --info` and `jknet https-info URL` print the protocol (4, 5), the
cipher suite as `openssl ciphers -stdname` names what the server
negotiated, and the subject, issuer, serial and dates that `openssl x509`
prints for the server's certificate (made here, trusted through a fresh
device root). Prints one line per difference; exit status 1 when any.
"""
import http.server
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

ROUTES = {
    "/plain": ("200 OK", [("Content-Length", "5"), ("X-A", "1")], [b"hello"]),
    "/chunked": ("200 OK", [("Transfer-Encoding", "chunked"), ("TE", "trailers"), ("TEST", "kept"),
                            ("transfer-encoding", "chunked")], [b"4\r\nabcd\r\n", b"3\r\nefg\r\n", b"0\r\n\r\n"]),
    "/redirect": ("302 Found", [("Location", "/plain"), ("Content-Length", "0")], []),
    "/empty": ("204 No Content", [("X-Empty", "yes")], []),
    "/binary": ("200 OK", [("Content-Length", "256"), ("Content-Type", "application/octet-stream")],
                [bytes(range(256))]),
}

failures = []


def fail(what):
    failures.append(what)
    print("DIFF " + what)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        status, headers, parts = ROUTES.get(self.path, ("404 Not Found", [("Content-Length", "0")], []))
        self.wfile.write(("HTTP/1.1 %s\r\n" % status).encode())
        for name, value in headers:
            self.wfile.write(("%s: %s\r\n" % (name, value)).encode())
        self.wfile.write(b"\r\n")
        for part in parts:
            self.wfile.write(part)
        self.wfile.flush()

    def log_message(self, *args):
        pass


class TlsServer(http.server.ThreadingHTTPServer):
    """An HTTPS server that remembers the last negotiated cipher. Its
    handshake ends after the client's (the client's last message completes
    it), so `handshaken` tells when the cipher of a connection is known."""

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context
        self.cipher = None
        self.handshaken = threading.Event()

    def get_request(self):
        raw, address = self.socket.accept()
        raw.settimeout(10)
        try:
            conn = self.context.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError):
            raw.close()
            raise
        self.cipher = conn.cipher()[0]
        self.handshaken.set()
        return conn, address


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def run(command, env=None):
    """The command's standard output; a command that hangs is a difference
    that names it, with what it wrote before it was stopped."""
    try:
        return subprocess.run(command, capture_output=True, env=env, timeout=60).stdout
    except subprocess.TimeoutExpired as e:
        fail("%s: no end within %d s\n--- stdout ---\n%s\n--- stderr ---\n%s" %
             (" ".join(command), e.timeout, (e.stdout or b"").decode(errors="replace"),
              (e.stderr or b"").decode(errors="replace")))
        return b""


def last_block(dump):
    blocks = [b for b in dump.split(b"\r\n\r\n") if b.startswith(b"HTTP/")]
    return blocks[-1] + b"\r\n\r\n" if blocks else b""


def without_framing(header):
    lines = header.split(b"\r\n")
    keep = [l for l in lines if l.split(b":", 1)[0].strip().lower() not in (b"transfer-encoding", b"te")
            or b":" not in l]
    return b"\r\n".join(keep)


def compare_http(jknet, env, port):
    for path in ROUTES:
        url = "http://127.0.0.1:%d%s" % (port, path)
        mine = run([jknet, "http", "GET", url], env)
        end = mine.find(b"\r\n\r\n")
        if end < 0:
            fail("%s: jknet gave no header text: %r" % (path, mine[:200]))
            continue
        header, body = mine[:end + 4], mine[end + 4:]
        theirs = run(["curl", "-s", "-L", url], env)
        if body != theirs:
            fail("%s: body %r, curl %r" % (path, body[:100], theirs[:100]))
        expected = without_framing(last_block(run(["curl", "-s", "-L", "-o", os.devnull, "-D", "-", url], env)))
        if header != expected:
            fail("%s: header %r, curl %r" % (path, header, expected))


def openssl_texts(cert_pem):
    out = subprocess.run(["openssl", "x509", "-noout", "-subject", "-issuer", "-serial", "-dates",
                          "-nameopt", "sep_comma_plus_space,space_eq", "-in", cert_pem],
                         capture_output=True, text=True, check=True).stdout
    fields = dict(line.split("=", 1) for line in out.strip().splitlines())

    def name(text):
        return "; ".join(part.replace(" = ", "=") for part in text.strip().split(", "))

    def time(text):
        months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
        m = re.match(r"(\w+) +(\d+) (\d\d):(\d\d):(\d\d) (\d+) GMT", text.strip())
        year = int(m.group(6))
        stamp = "%02d%02d%s%s%s" % (months.index(m.group(1)) + 1, int(m.group(2)), m.group(3), m.group(4),
                                    m.group(5))
        if 1950 <= year <= 2049:
            return "%02d%sZ (form 0)" % (year % 100, stamp)
        return "%04d%sZ (form 1)" % (year, stamp)

    serial = fields["serial"].strip()
    serial = "0" + serial if len(serial) % 2 else serial
    return {
        "subject": name(fields["subject"]),
        "issuer": name(fields["issuer"]),
        "serial": " ".join(serial[i:i + 2] for i in range(0, len(serial), 2)),
        "notBefore": time(fields["notBefore"]),
        "notAfter": time(fields["notAfter"]),
    }


def stdname(openssl_name):
    if openssl_name.startswith("TLS_"):  # TLS 1.3 suites have one name
        return openssl_name
    out = subprocess.run(["openssl", "ciphers", "-stdname", openssl_name], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        standard, _, name = (p.strip() for p in line.partition(" - "))
        if name.split()[0] == openssl_name:
            return standard
    return "?" + openssl_name


def compare_info(what, printed, expected):
    lines = dict(line.split(": ", 1) for line in printed.decode().splitlines() if ": " in line)
    for key, value in expected.items():
        if lines.get(key) != value:
            fail("%s: %s %r, expected %r" % (what, key, lines.get(key), value))


def make_pki(work, cedevice, root):
    def openssl(*args):
        subprocess.run(["openssl"] + list(args), capture_output=True, check=True)

    key = os.path.join(work, "key.pem")
    ca = os.path.join(work, "ca.pem")
    openssl("genrsa", "-out", key, "2048")
    openssl("req", "-x509", "-new", "-key", key, "-subj", "/O=Vostel Test/CN=Vostel Test CA", "-days", "3650",
            "-set_serial", "1", "-out", ca)
    csr = os.path.join(work, "leaf.csr")
    leaf = os.path.join(work, "leaf.pem")
    ext = os.path.join(work, "leaf.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    openssl("req", "-new", "-key", key, "-subj", "/C=JP/O=Vostel Test/CN=127.0.0.1", "-out", csr)
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", key, "-set_serial", "0x3ECB628B", "-days", "30",
            "-sha256", "-extfile", ext, "-out", leaf)
    ca_der = os.path.join(work, "ca.der")
    openssl("x509", "-in", ca, "-outform", "DER", "-out", ca_der)
    subprocess.run([cedevice, "init", root, "--no-host-roots"], capture_output=True, check=True)
    subprocess.run([cedevice, "cert", root, "add", "root", ca_der], capture_output=True, check=True)
    return key, leaf


def main():
    jknet, cedevice = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        key, leaf = make_pki(work, cedevice, root)
        env = dict(os.environ, CE_ROOT=root)
        for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(name, None)
        env["no_proxy"] = "*"

        plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        compare_http(jknet, env, serve(plain))

        expected = openssl_texts(leaf)
        versions = [(ssl.TLSVersion.TLSv1_2, "4", "ECDHE-RSA-AES128-GCM-SHA256"), (ssl.TLSVersion.TLSv1_3, "5", None)]
        for version, protocol, cipher in versions:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(leaf, key)
            context.minimum_version = context.maximum_version = version
            if cipher:
                context.set_ciphers(cipher)
            server = TlsServer(context)
            port = serve(server)
            for what, command in (("ssl --info", [jknet, "ssl", "127.0.0.1", str(port), "--info"]),
                                  ("https-info", [jknet, "https-info", "https://127.0.0.1:%d/plain" % port])):
                server.cipher = None
                server.handshaken.clear()
                printed = run(command, env)
                # A client that only shakes hands may be gone before the
                # server has read its last message.
                server.handshaken.wait(10)
                wanted = dict(expected, protocol=protocol, type="X.509")
                wanted["cipher suite"] = stdname(server.cipher) if server.cipher else "?"
                compare_info("TLS %s %s" % (protocol, what), printed, wanted)
            server.shutdown()
        plain.shutdown()
    print("%d differences" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
