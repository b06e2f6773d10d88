#!/usr/bin/env python3
"""Launch time: starts the game as a player does (a fresh folder beside a
copy of the executable, the repository's data, a 1024x768 window) under Xvfb
with software OpenGL, and measures the wall time from the start of the
process to the title screen's first frame: the first moment the window's
pixels are no longer the black of a window nothing was drawn into. The time
of the game's "game is initialized" line is shown beside it.

Usage: bench/launch_time.py [BUILD_DIR] [--runs N]   (default: build, 5 runs)
Prints one line per run, then the medians. Without DISPLAY it runs itself
under xvfb-run.
"""
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "dendrell"
INITIALISED = b"game is initialized"
TIMEOUT_S = 30
SETTINGS = "version\t0.7.18\nfullscreen\tfalse\nresolution_x\t1024.0\nresolution_y\t768.0\n"


class Screen:
    """Reads a window's pixels through libX11 (no Python X bindings needed)."""

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [
            ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # A window that is not mapped yet answers with an error: ignore it
        # rather than let Xlib end this process.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore = handler_type(lambda display, event: 0)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.x.XSetErrorHandler(self._ignore)
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display")

    def drawn(self, window, size=32):
        """Whether any pixel of a square at the window's corner and centre is not black."""
        for (left, top) in ((0, 0), (512 - size // 2, 384 - size // 2)):
            image = self.x.XGetImage(self.display, window, left, top, size, size, 0xFFFFFFFF, 2)  # ZPixmap
            if not image:
                self.x.XSync(self.display, 0)
                return False
            try:
                for y in range(0, size, 4):
                    for x in range(0, size, 4):
                        if self.x.XGetPixel(image, x, y) & 0xFFFFFF:
                            return True
            finally:
                self.x.XDestroyImage(image)
        return False


def find_window():
    out = subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE], capture_output=True, text=True)
    ids = out.stdout.split()
    return int(ids[0]) if ids else None


def one_run(build, screen):
    work = tempfile.mkdtemp(prefix="dendrell_launch_")
    try:
        shutil.copy2(os.path.join(build, "dendrell"), work)
        os.symlink(os.path.join(ROOT, "data"), os.path.join(work, "data"))
        os.makedirs(os.path.join(work, "internal"))
        with open(os.path.join(work, "internal", "settings.csv"), "w") as f:
            f.write(SETTINGS)
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        log = open(os.path.join(work, "game.out"), "wb")
        start = time.monotonic()
        game = subprocess.Popen(["./dendrell"], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
        window = None
        frame = initialised = None
        while time.monotonic() - start < TIMEOUT_S and (frame is None or initialised is None):
            if game.poll() is not None:
                break
            now = time.monotonic() - start
            if window is None:
                window = find_window()
            elif frame is None and screen.drawn(window):
                frame = now
            if initialised is None:
                with open(os.path.join(work, "game.out"), "rb") as f:
                    if INITIALISED in f.read():
                        initialised = now
            time.sleep(0.002)
        game.send_signal(signal.SIGKILL)
        game.wait()
        log.close()
        if frame is None:
            with open(os.path.join(work, "game.out"), "rb") as f:
                sys.stderr.write(f.read().decode(errors="replace")[-3000:])
            sys.exit("no title frame within %d s" % TIMEOUT_S)
        return frame, initialised
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    runs = 5
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
    if not os.path.exists(os.path.join(build, "dendrell")):
        sys.exit("no game in %s: build it first" % build)
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable,
                               os.path.abspath(__file__), build, "--runs", str(runs)])
    screen = Screen()
    frames, inits = [], []
    for n in range(runs):
        frame, initialised = one_run(build, screen)
        frames.append(frame)
        if initialised is not None:
            inits.append(initialised)
        print("run %d: title frame %4.0f ms, initialised %s" %
              (n + 1, frame * 1000, "%4.0f ms" % (initialised * 1000) if initialised is not None else "-"))
        sys.stdout.flush()
    print("median of %d: title screen's first frame %.0f ms, game initialised %s" %
          (runs, statistics.median(frames) * 1000,
           "%.0f ms" % (statistics.median(inits) * 1000) if inits else "-"))


if __name__ == "__main__":
    main()
