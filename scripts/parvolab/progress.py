"""The lab's progress while its stations run, on one line of standard error
rewritten in place: seconds gone of those planned, and pairs done. Only on
a terminal: a log or a pipe gets nothing of it."""
import sys
import time


class Progress:
    def __init__(self, planned_seconds, pairs, stream=None):
        self.stream = stream if stream is not None else sys.stderr
        self.shown = self.stream.isatty()
        self.planned = planned_seconds
        self.pairs = pairs
        self.started = time.monotonic()
        self.width = 0

    def show(self, pairs_done):
        if not self.shown:
            return
        line = "lab: %d s of %d, %d of %d pairs done" % (
            time.monotonic() - self.started, self.planned, pairs_done, self.pairs)
        # Blanks over what a longer line before left.
        self.stream.write("\r" + line.ljust(self.width))
        self.stream.flush()
        self.width = len(line)

    def end(self):
        """The line taken away again, so the table starts on a clean one."""
        if self.shown and self.width:
            self.stream.write("\r" + " " * self.width + "\r")
            self.stream.flush()
        self.width = 0
