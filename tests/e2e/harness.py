"""Drives the real tarvik program from outside for the end-to-end tests.

A Session starts its own Xvfb screen, runs build/tarvik in a fresh temporary
working directory (with a copy of the repository's resources unless told
otherwise), collects its standard output line by line, sends real key and
mouse events with xdotool, closes the window as a window manager would, and
reads the screen back as raw RGB.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

BIN = os.environ.get("TARVIK_BIN", "build/tarvik")
SOURCE_DIR = os.environ.get("TARVIK_SOURCE_DIR", os.getcwd())
WINDOW_TITLE = "Tarvik Demo Engine"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def resident_mb(pid):
    """The process's resident memory in MiB, as the kernel counts it."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


# For a program whose resident size is measured: blocks of a megabyte and more
# mapped and unmapped on their own. glibc would otherwise raise its threshold
# after the first such free and keep freed images in its heap, which hides or
# fakes growth of an image's size in the resident figure.
EXACT_RESIDENT_ENV = {"MALLOC_MMAP_THRESHOLD_": str(1 << 20)}


def slope(values):
    """Least-squares growth per step: a trend over many samples, which one
    noisy sample cannot fake."""
    n = len(values)
    mean_x, mean_y = (n - 1) / 2, sum(values) / n
    return (sum((i - mean_x) * (v - mean_y) for i, v in enumerate(values))
            / sum((i - mean_x) ** 2 for i in range(n)))


class Screen:
    """An RGB screenshot; rows run top to bottom as X11 gives them."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def distinct_colours(self, step=16):
        return {self.pixel(x, y) for y in range(0, self.height, step)
                for x in range(0, self.width, step)}

    def save_png(self, path):
        subprocess.run(["/usr/bin/convert", "-size", f"{self.width}x{self.height}",
                        "-depth", "8", "rgb:-", path], input=self.data, check=True)


def start_xvfb(width, height, reset=False):
    """Starts Xvfb on a free display; returns (process, ":N"). A server that
    resets when its last client leaves refuses connections for a moment, so
    only a test of exactly that asks for reset=True."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp", *([] if reset else ["-noreset"])],
        pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


class Session:
    def __init__(self, width=1280, height=720, resources=True, content=None, env=None,
                 files=None, args=(), preexec=None):
        self.width, self.height = width, height
        self.workdir = tempfile.mkdtemp(prefix="tarvik-e2e-")
        if resources:
            shutil.copytree(os.path.join(SOURCE_DIR, "resources"),
                            os.path.join(self.workdir, "resources"))
        if content is not None:
            with open(os.path.join(self.workdir, "content.dat"), "wb") as f:
                f.write(content)
        for name, data in (files or {}).items():
            with open(os.path.join(self.workdir, name), "wb") as f:
                f.write(data)
        self.extra_env = env or {}
        self.args = list(args)
        # Runs in the child before the program starts (resource limits).
        self.preexec = preexec
        self.lines = []
        self.stderr_lines = []
        self.lock = threading.Lock()
        self.xvfb = None
        self.proc = None
        self.window_id = None

    # -- lifecycle --------------------------------------------------------
    def __enter__(self):
        self._start_xvfb()
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "SDL_AUDIODRIVER": "dummy"})
        env.update(self.extra_env)
        self.proc = subprocess.Popen([os.path.abspath(BIN), *self.args], cwd=self.workdir,
                                     env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=self.preexec)
        threading.Thread(target=self._collect, args=(self.proc.stdout, True),
                         daemon=True).start()
        threading.Thread(target=self._collect, args=(self.proc.stderr, False),
                         daemon=True).start()
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.dump()
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def _start_xvfb(self):
        self.xvfb, self.display = start_xvfb(self.width, self.height)

    def _collect(self, stream, is_stdout):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                (self.lines if is_stdout else self.stderr_lines).append(line)

    def dump(self):
        with self.lock:
            print("--- tarvik stdout ---\n" + "\n".join(self.lines), file=sys.stderr)
            print("--- tarvik stderr ---\n" + "\n".join(self.stderr_lines), file=sys.stderr)

    # -- observation ------------------------------------------------------
    def output(self):
        with self.lock:
            return list(self.lines)

    def wait_for_line(self, predicate, timeout=20.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.output():
                if predicate(line):
                    return line
            if self.proc.poll() is not None:
                time.sleep(0.2)
                for line in self.output():
                    if predicate(line):
                        return line
                raise Failure(f"tarvik exited with {self.proc.returncode} before the line")
            time.sleep(0.05)
        raise Failure("timed out waiting for an output line")

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.proc.poll() is None

    def xdotool(self, *args, check_result=True):
        result = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.display},
                                capture_output=True, text=True, timeout=30)
        if check_result and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr}")
        return result.stdout.strip()

    def wait_window(self, timeout=30.0):
        """Waits until the window is mapped and a few frames have been shown."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise Failure(f"tarvik exited with {self.proc.returncode} before its window")
            found = self.xdotool("search", "--onlyvisible", "--name", WINDOW_TITLE,
                                 check_result=False)
            if found:
                self.window_id = found.splitlines()[0]
                self.xdotool("windowfocus", "--sync", self.window_id, check_result=False)
                time.sleep(0.5)
                return self.window_id
            time.sleep(0.1)
        raise Failure("the window never appeared")

    def screenshot(self):
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                             capture_output=True, check=True, timeout=30).stdout
        rgb = subprocess.run(["/usr/bin/convert", "xwd:-", "-depth", "8", "rgb:-"],
                             input=xwd, capture_output=True, check=True, timeout=30).stdout
        check(len(rgb) == self.width * self.height * 3, "unexpected screenshot size")
        return Screen(self.width, self.height, rgb)

    def wait_for_screen(self, predicate, timeout=10.0, interval=0.25):
        """Screenshots until one satisfies predicate; returns it, or None when
        none did in time. Start-up (shader compiles, the prepare pass) takes
        longer on a loaded machine, so tests wait for what they expect to see
        rather than for a fixed time."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            shot = self.screenshot()
            if predicate(shot):
                return shot
            time.sleep(interval)
        return None

    # -- input ------------------------------------------------------------
    def key(self, *keys):
        self.xdotool("key", "--delay", "50", *keys)

    def keydown(self, key):
        self.xdotool("keydown", key)

    def keyup(self, key):
        self.xdotool("keyup", key)

    def ctrl_t(self):
        # "key ctrl+t" releases Ctrl before T; the editor toggles on the
        # release of T with Ctrl still held.
        self.xdotool("keydown", "ctrl", "key", "t", "keyup", "ctrl")

    def close_window(self):
        """Sends WM_DELETE_WINDOW, as a window manager does for the close box."""
        from Xlib import X, display, protocol
        d = display.Display(self.display)
        win = d.create_resource_object("window", int(self.window_id))
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=win, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(event, event_mask=X.NoEventMask)
        d.sync()
        time.sleep(0.3)
        d.close()


def run(test):
    """Runs one test function and turns a Failure into exit status 1."""
    try:
        test()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("ok")
