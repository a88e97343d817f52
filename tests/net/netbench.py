#!/usr/bin/env python3
"""The net_bench target: MiB/s of 16 MiB read in 4 KiB steps over
HttpConnection and SocketConnection from netserver.py's loopback servers,
beside curl -o /dev/null from the same HTTP route.

  netbench.py FIXTURE.jar VMRUN [ARGS...]

A benchmark, not a test: it prints a table and checks nothing but that
every reader got all the bytes.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOTAL = 16 << 20


def main():
    jar, vm = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as work:
        ports_file = os.path.join(work, "ports.json")
        server = subprocess.Popen([sys.executable, os.path.join(HERE, "netserver.py"), "all", ports_file],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            if server.stdout.readline().strip() != "ready":
                sys.exit("netbench: the servers did not start")
            with open(ports_file) as f:
                ports = json.load(f)
            http = "http://127.0.0.1:%d/bench" % ports["http"]
            rows = []
            for label, url in (("HttpConnection", http), ("SocketConnection", "socket://127.0.0.1:%d" % ports["source"])):
                out = subprocess.run(vm + [jar, "tests.NetBench", url], stdout=subprocess.PIPE, text=True,
                                     timeout=600).stdout.split()
                if len(out) < 4 or int(out[0]) != TOTAL:
                    sys.exit("netbench: %s read %s" % (label, " ".join(out)))
                rows.append((label, TOTAL / (1 << 20) / max(int(out[2]), 1) * 1000))
            started = time.time()
            got = subprocess.run(["curl", "-s", "-o", os.devnull, "-w", "%{size_download}", http],
                                 stdout=subprocess.PIPE, text=True, timeout=600).stdout
            if int(got or 0) != TOTAL:
                sys.exit("netbench: curl read %s" % got)
            rows.append(("curl -o /dev/null", TOTAL / (1 << 20) / max(time.time() - started, 1e-6)))
        finally:
            server.stdin.close()
            server.terminate()
            server.wait()
    print("%-20s %10s" % ("reader (16 MiB)", "MiB/s"))
    for label, rate in rows:
        print("%-20s %10.1f" % (label, rate))


if __name__ == "__main__":
    main()
