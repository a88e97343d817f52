"""One `cedevice batch` process for a check that drives devices through
many cedevice commands: a process a command would cost the check most of
its time in the sanitizer tree.

    batch = CeDeviceBatch(CEDEVICE)
    done = batch.run("wait", root, "--class", "Keeper")   # a CompletedProcess
    status = batch.close()                                # the batch's exit status

Each command goes as one line of tab-separated words and is answered with
"STATUS OUTLEN ERRLEN", then those stdout and stderr bytes. A word holding
a tab or a line break cannot be sent: run raises ValueError. Once the batch
has ended (a crash, a refused output) every command answers status -1 with
the batch's exit status in its stderr, so a check fails as it would have
when the lone command failed. The exit status of close (the leak check's
in the sanitizer tree) is the caller's to count in its verdict."""
import subprocess


class CeDeviceBatch:
    def __init__(self, cedevice):
        self.process = subprocess.Popen([cedevice, "batch"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def run(self, *words):
        """Runs one command; its status, stdout and stderr (text)."""
        words = [str(w) for w in words]
        if any("\t" in w or "\n" in w for w in words):
            raise ValueError("cedevice %s: a word with a tab or a line break" % " ".join(words))
        done = subprocess.CompletedProcess(words, -1, "", "")
        if self.process.poll() is None and not self.process.stdin.closed:
            try:
                self.process.stdin.write(("\t".join(words) + "\n").encode())
                self.process.stdin.flush()
            except BrokenPipeError:
                pass
            head = self.process.stdout.readline().split()
            if len(head) == 3:
                out, err = self.process.stdout.read(int(head[1])), self.process.stdout.read(int(head[2]))
                done = subprocess.CompletedProcess(words, int(head[0]), out.decode(), err.decode())
        if done.returncode == -1:
            done.stderr = "cedevice batch ended (status %s)" % self.process.wait()
        return done

    def close(self):
        """Ends the batch with its input; its exit status."""
        if not self.process.stdin.closed:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
        status = self.process.wait()
        self.process.stdout.close()
        return status
