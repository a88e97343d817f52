"""The messaging checks' set-up: one loopback SMS centre, and suites
installed by ojmsctl on device roots that the checks make."""
import contextlib
import os
import re
import subprocess
import sys
import tempfile


@contextlib.contextmanager
def sms_centre(smsc):
    """Runs `smsc serve` on a loopback port for the block; yields its
    address ("127.0.0.1:PORT")."""
    process = subprocess.Popen([smsc, "serve", "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
    try:
        first = process.stdout.readline()
        found = re.search(r"smsc listening on (\S+)", first)
        if not found:
            sys.exit("the SMS centre did not start: " + first)
        yield found.group(1)
    finally:
        process.kill()
        process.wait()


@contextlib.contextmanager
def device_folder(cedevice):
    """A temporary folder for the block's device roots; at its end every
    root's server is stopped with the processes it started (Sentrel stays
    connected to its device, which would otherwise outlive the folder)."""
    with tempfile.TemporaryDirectory() as work:
        try:
            yield work
        finally:
            for name in sorted(os.listdir(work)):
                if os.path.isdir(os.path.join(work, name)):
                    subprocess.run([cedevice, "stop", os.path.join(work, name)], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)


def install_suite(ojmsctl, env, midlets, name):
    """Installs MIDLETS/NAME.jad and .jar on the device of `env`; the suite's id."""
    installed = subprocess.run([ojmsctl, "install", os.path.join(midlets, name + ".jad"),
                                os.path.join(midlets, name + ".jar")], env=env, capture_output=True, text=True)
    found = re.search(r"^JAR 900 id=(\d+)", installed.stdout, re.M)
    if not found:
        sys.exit("install of %s on %s failed: %s%s" % (name, env["CE_ROOT"], installed.stdout, installed.stderr))
    return found.group(1)
