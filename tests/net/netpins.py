#!/usr/bin/env python3
"""tests.NetPins under a plain run and under collection stress.

  netpins.py FIXTURE.jar VMRUN [ARGS...] -- VMRUN [ARGS...]

Starts netserver.py's servers, runs tests.NetPins with the echo and HTTP
ports under each command and checks that both print what the servers'
bytes give: the 1 MiB echoed intact and the digest of the 1 MiB route.
Prints "0 differ" when both match.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def digest(n):
    s = 0
    for i in range(n):
        s = (s * 31 + i * 7 % 251) % 1000000007
    return s


def main():
    jar = sys.argv[1]
    rest = sys.argv[2:]
    split = rest.index("--")
    commands = [rest[:split], rest[split + 1:]]
    expected = "socket 1048576 bytes intact true\nhttp 1048576 bytes sum %d\n" % digest(1 << 20)
    differ = 0
    with tempfile.TemporaryDirectory() as work:
        ports_file = os.path.join(work, "ports.json")
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "netserver.py"), "all", ports_file],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            if server.stdout.readline().strip() != "ready":
                sys.exit("netpins: the servers did not start")
            with open(ports_file) as f:
                ports = json.load(f)
            for command in commands:
                run = subprocess.run(command + [jar, "tests.NetPins", str(ports["echo"]), str(ports["http"])],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)
                if run.stdout != expected or run.returncode != 0:
                    differ += 1
                    print("%s: exit %d, printed %r, expected %r" % (" ".join(command), run.returncode, run.stdout,
                                                                    expected))
                    print("last lines of its standard error:\n%s" % "\n".join(run.stderr.splitlines()[-20:]))
        finally:
            server.stdin.close()
            server.terminate()
            server.wait()
    print("%d differ" % differ)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
