"""A fresh device root with test suites installed, for the record-store
checks: `cedevice init`, then `ojmsctl install NAME.jad NAME.jar` from the
MIDlet suites' folder for each name; the suite ids in order. Exits the
check on a failed install. No check of these makes a TLS connection: the
host's root certificates (seeding them is most of init's cost) stay out."""
import os
import re
import subprocess
import sys


def make_root(cedevice, ojmsctl, midlets, root, names):
    subprocess.run([cedevice, "init", root, "--no-host-roots"], check=True, stdout=subprocess.DEVNULL)
    ids = []
    for name in names:
        installed = subprocess.run([ojmsctl, "install", os.path.join(midlets, name + ".jad"),
                                    os.path.join(midlets, name + ".jar")], env=dict(os.environ, CE_ROOT=root),
                                   capture_output=True, text=True)
        found = re.search(r"^JAR 900 id=(\d+)", installed.stdout, re.M)
        if not found:
            sys.exit("install of %s failed: %s%s" % (name, installed.stdout, installed.stderr))
        ids.append(found.group(1))
    return ids
