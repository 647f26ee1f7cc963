"""Shared pieces of the end-to-end tests.

Each test runs the built programs as an operator would: from a prepared program folder, in a
private Xvfb server, driven by real X input from xdotool, and checked from outside by screenshots
(ImageMagick's import) and by independent readers of the two shared files.

Python 3 standard library only. The tests find their tools through environment variables that
CMake sets (see tests/e2e/CMakeLists.txt).
"""

import contextlib
import csv
import errno
import io
import json
import os
import random
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import traceback

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

# The settings items (section and key are the same text).
COMPANY = "公司名称"
COUNT = "总抽奖人数"
LOG = "中奖号码"
TABLE = "中奖信息"

# Draw window geometry, relative to its client area.
DRAW_SIZE = (1366, 768)
PANEL = (380, 120, 612, 504)
NUMBER_LABEL_TOPS = (120, 220, 323, 422, 521)
NUMBER_LABEL_SIZE = (612, 100)
COMBO = (43, 622, 45, 24)
LOG_BOX = (1024, 200, 296, 424)
COMPANY_LABEL = (0, 7, 1366, 80)
PANEL_RED = (254, 0, 0)
# A spot of the window that no control covers: a press there is the window's mouse event.
FREE_SPOT = (200, 300)

# Settings window geometry, relative to the client area below the menu bar.
SETUP_NAME_BOX = (96, 32, 200, 64)
SETUP_COUNT_BOX = (96, 120, 200, 64)
SETUP_SAVE = (96, 192, 80, 40)
SETUP_CLEAR = (216, 192, 80, 40)


class Skip(Exception):
    """The test cannot run on this machine; the reason says why."""


def env_path(name):
    value = os.environ.get(name, "")
    if not value:
        raise Skip(f"{name} is not set")
    return value


# ---------------------------------------------------------------------------------------------
# Settings file


def ini_bytes(items):
    """A settings file in the Windows profile layout, GBK, CRLF. `items` maps an item name
    (its section and key) to its text value."""
    out = []
    for name, value in items.items():
        out.append(f"[{name}]\r\n{name}={value}\r\n")
    return "".join(out).encode("gbk")


def parse_ini(data):
    """{(section, key): value} of a settings file, all as GBK bytes."""
    items = {}
    section = None
    for line in data.replace(b"\r\n", b"\n").split(b"\n"):
        if line.startswith(b"[") and line.rstrip().endswith(b"]"):
            section = line.strip()[1:-1]
        elif section is not None and b"=" in line:
            key, value = line.split(b"=", 1)
            items[(section, key)] = value
    return items


def ini_item(data, name):
    """The value of item `name` as GBK bytes: None when absent."""
    gbk = name.encode("gbk")
    return parse_ini(data).get((gbk, gbk))


def log_entries(log_bytes):
    """The numbers of a winners log "[12][7]..." as texts."""
    text = (log_bytes or b"").decode("gbk")
    if not text:
        return []
    if not (text.startswith("[") and text.endswith("]")):
        raise AssertionError(f"winners log of another form: {text!r}")
    return text[1:-1].split("][")


def log_text(entries):
    return "".join(f"[{e}]" for e in entries)


# ---------------------------------------------------------------------------------------------
# The winners database, read three ways


def run(args, timeout=60, check=True, **kwargs):
    result = subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(
            f"{' '.join(map(str, args))} exited {result.returncode}: "
            f"{result.stderr.decode(errors='replace')[-2000:]}")
    return result


def rows_by_engine(path):
    """Rows of the winners table read by our engine (which also replays a left journal)."""
    out = run([env_path("E2E_JET_CHECK"), "read", path]).stdout
    return json.loads(out)["rows"]


def rows_by_mdb_export(path):
    out = run(["mdb-export", path, TABLE]).stdout.decode("utf-8")
    rows = list(csv.reader(io.StringIO(out)))
    if not rows or rows[0] != [LOG]:
        raise AssertionError(f"mdb-export header: {rows[:1]}")
    return [row[0] if row else "" for row in rows[1:]]


def rows_by_mdb_reader(path):
    out = run(["node", env_path("E2E_MDB_READER"), path, TABLE]).stdout
    table = json.loads(out)
    if table["columns"] != [LOG]:
        raise AssertionError(f"mdb-reader columns: {table['columns']}")
    return [row[0] for row in table["rows"]]


def rows_all_readers(path, readers=("engine", "mdb-export", "mdb-reader")):
    """The rows as a sorted list, after checking that every reader sees the same ones. The engine
    reads first, so that a journal left by a killed writer is replayed before the others read."""
    seen = {}
    if "engine" in readers:
        seen["engine"] = sorted(rows_by_engine(path))
    if "mdb-export" in readers:
        seen["mdb-export"] = sorted(rows_by_mdb_export(path))
    if "mdb-reader" in readers:
        seen["mdb-reader"] = sorted(rows_by_mdb_reader(path))
    values = list(seen.values())
    for name, rows in seen.items():
        if rows != values[0]:
            raise AssertionError(f"readers disagree on {path}: {seen}")
    return values[0]


def append_rows(path, texts):
    run([env_path("E2E_JET_CHECK"), "append", path, *texts])


def number_sort_key(text):
    return (len(text), text)


# ---------------------------------------------------------------------------------------------
# Screenshots


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_ppm(data):
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"unexpected PPM header {fields}")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def region(self, x, y, w, h):
        """Rows of raw RGB bytes of a rectangle."""
        return [self.pixels[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]

    def find(self, rect, predicate):
        """Points of `rect` (x, y, w, h) whose colour satisfies `predicate`."""
        x0, y0, w, h = rect
        points = []
        for r, row in enumerate(self.region(x0, y0, w, h)):
            for c in range(w):
                if predicate(row[3 * c], row[3 * c + 1], row[3 * c + 2]):
                    points.append((x0 + c, y0 + r))
        return points


def is_panel_red(r, g, b):
    return abs(r - PANEL_RED[0]) <= 6 and g <= 6 and b <= 6


def not_panel_red(r, g, b):
    return not is_panel_red(r, g, b)


# ---------------------------------------------------------------------------------------------
# A minimal X11 client: closes a window the way a window manager does (WM_DELETE_WINDOW), so
# that a program can end through its own message loop and report its exit code.


def _x11_send_delete(display, window):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(5)
    sock.connect(f"/tmp/.X11-unix/X{display}")

    def recv(n):
        data = b""
        while len(data) < n:
            chunk = sock.recv(n - len(data))
            if not chunk:
                raise AssertionError("X server closed the connection")
            data += chunk
        return data

    sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
    head = recv(8)
    if head[0] != 1:
        raise AssertionError("X server refused the connection")
    recv(struct.unpack_from("<H", head, 6)[0] * 4)

    def intern(name):
        raw = name.encode()
        pad = (4 - len(raw) % 4) % 4
        sock.sendall(struct.pack("<BBHHxx", 16, 0, 2 + (len(raw) + pad) // 4, len(raw)) + raw +
                     b"\0" * pad)
        reply = recv(32)
        if reply[0] != 1:
            raise AssertionError(f"InternAtom {name} failed")
        return struct.unpack_from("<I", reply, 8)[0]

    protocols, delete = intern("WM_PROTOCOLS"), intern("WM_DELETE_WINDOW")
    event = struct.pack("<BBHII", 33, 32, 0, window, protocols) + struct.pack(
        "<IIIII", delete, 0, 0, 0, 0)
    sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
    sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: a round trip flushes the request
    recv(32)
    sock.close()


# ---------------------------------------------------------------------------------------------
# The X server, the program folder and the programs


class Program:
    def __init__(self, session, name, process, log_path):
        self.session, self.name, self.process, self.log_path = session, name, process, log_path
        self.window = None

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def windows(self):
        """Visible top-level windows of the program."""
        result = self.session.xdo("search", "--onlyvisible", "--pid", str(self.pid), check=False)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, size=None, timeout=30):
        """The program's main window, once it is mapped (and of `size` when given)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                raise AssertionError(f"{self.name} ended with {self.process.returncode} before "
                                     f"its window showed: {self.log_tail()}")
            for wid in self.windows():
                geometry = self.session.geometry(wid)
                if size is None or (geometry[2], geometry[3]) == tuple(size):
                    self.window = wid
                    return wid
            time.sleep(0.05)
        raise AssertionError(f"no window of {self.name} within {timeout} s: {self.log_tail()}")

    def wait_dialog(self, timeout=10):
        """A visible window of the program other than its main window (a message box)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            others = [w for w in self.windows() if w != self.window]
            if others:
                return others[-1]
            time.sleep(0.05)
        return None

    def expect_dialog(self, failure, timeout=10):
        """The message box that must open now; the test fails with `failure` when none does."""
        box = self.wait_dialog(timeout)
        if box is None:
            raise AssertionError(failure)
        return box

    def dialogs(self):
        return [w for w in self.windows() if w != self.window]

    def dismiss_dialog(self, wid):
        """Closes a message box with Return, typed with the pointer over it."""
        x, y, w, h = self.session.geometry(wid)
        self.session.xdo("mousemove", str(x + w // 2), str(y + h // 3))
        time.sleep(0.15)
        self.session.xdo("key", "Return")
        deadline = time.monotonic() + 10
        while wid in self.windows():
            if time.monotonic() > deadline:
                raise AssertionError("Return did not close the message box")
            time.sleep(0.05)

    def origin(self):
        x, y, _, _ = self.session.geometry(self.window)
        return x, y

    def close(self, timeout=60):
        """Closes the main window as a window manager would and returns the exit code."""
        _x11_send_delete(self.session.display, self.window)
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} did not end after its window was closed")

    def kill(self):
        if self.alive():
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def log_tail(self, size=3000):
        try:
            with open(self.log_path, "rb") as f:
                return f.read()[-size:].decode(errors="replace")
        except OSError:
            return ""


class Session:
    """A private Xvfb with the programs started in it; everything is ended on exit."""

    def __init__(self, name):
        self.name = name
        self.root = tempfile.mkdtemp(prefix=f"e2e-{name}-")
        self.artifacts = os.path.join(os.environ.get("E2E_ARTIFACTS", self.root), name)
        os.makedirs(self.artifacts, exist_ok=True)
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.programs = []
        self.xvfb = None
        self.display = None
        self.shots = 0

    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "import", "mdb-export", "node"):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed")
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-noreset",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.root, "xvfb.log"), "wb"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise AssertionError("Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise AssertionError("Xvfb ended before reporting its display")
            number += chunk
        os.close(read_end)
        self.display = int(number)
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            program.kill()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()
        if exc[0] is None:
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    # X input and output

    def xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = f":{self.display}"
        return env

    def xdo(self, *args, check=True):
        return run(["xdotool", *args], env=self.xenv(), check=check, timeout=30)

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", str(wid)).stdout.decode()
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def key(self, *keys):
        self.xdo("key", *keys)

    def click(self, x, y):
        self.xdo("mousemove", str(x), str(y))
        time.sleep(0.05)
        self.xdo("click", "1")

    def move(self, x, y):
        self.xdo("mousemove", str(x), str(y))

    def type_text(self, text):
        # Slowly: xdotool maps each character that the keymap lacks to a spare key code, and a
        # character typed before the program saw the new mapping is lost.
        self.xdo("type", "--delay", "120", text)

    def screenshot(self, label=None):
        data = run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.xenv()).stdout
        image = Image.from_ppm(data)
        image.ppm = data
        if label:
            self.save(image, label)
        return image

    def save(self, image, label):
        """Keeps a screenshot as a PNG among the test's artifacts."""
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.shots:02d}-{label}.png")
        subprocess.run(["convert", "ppm:-", path], input=image.ppm, capture_output=True)

    # Program folders and programs

    def folder(self, name="program", path=None):
        """A program folder with copies of both programs."""
        path = path or os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        for program in ("E2E_DRAW", "E2E_DRAWSETUP"):
            shutil.copy2(env_path(program), path)
        return path

    def start(self, folder, name):
        env = self.xenv()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_RUNTIME_DIR"] = self.runtime
        for variable in ("QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_QPA_PLATFORMTHEME"):
            env.pop(variable, None)
        log_path = os.path.join(self.artifacts, f"{name}-{len(self.programs)}.log")
        for attempt in range(50):
            try:
                with open(log_path, "wb") as log:
                    process = subprocess.Popen([os.path.join(folder, name)], cwd=self.root,
                                               env=env, stdout=subprocess.DEVNULL, stderr=log)
                break
            except OSError as error:
                # A child forked by another thread (the kill test's workers) may still hold the
                # copied program open for writing until it execs: "text file busy" for a moment.
                if error.errno != errno.ETXTBSY or attempt == 49:
                    raise
                time.sleep(0.05)
        program = Program(self, name, process, log_path)
        self.programs.append(program)
        return program


def write_folder_files(folder, items=None, database=None, rows=()):
    """Puts an ini.ini with `items` and a zj.mdb (a copy of `database`, default the blank
    winners database, extended by `rows`) into the folder."""
    if items is not None:
        with open(os.path.join(folder, "ini.ini"), "wb") as f:
            f.write(ini_bytes(items))
    mdb = os.path.join(folder, "zj.mdb")
    shutil.copyfile(database or env_path("E2E_BLANK_DATABASE"), mdb)
    if rows:
        append_rows(mdb, list(rows))


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


# What a program folder holds besides files left behind by a failed or cut write.
FOLDER_FILES = frozenset({"draw", "drawsetup", "ini.ini", "zj.mdb"})


def shared_files(folder):
    """The paths of the folder's ini.ini and zj.mdb."""
    return os.path.join(folder, "ini.ini"), os.path.join(folder, "zj.mdb")


def shared_file_bytes(folder):
    """The bytes of the folder's ini.ini and zj.mdb, to see that neither changed."""
    return tuple(read_file(path) for path in shared_files(folder))


def leftover_files(folder):
    """The names in the folder other than the programs and the two shared files, sorted."""
    return sorted(set(os.listdir(folder)) - FOLDER_FILES)


def mount(args, what, first=False):
    """Runs mount; when the first mount of a test is refused (no privilege), the test skips."""
    result = subprocess.run(["mount", *args], capture_output=True)
    if result.returncode != 0:
        message = f"cannot {what}: {result.stderr.decode(errors='replace').strip()}"
        if first:
            raise Skip(message)
        raise AssertionError(message)


def unmount(path):
    subprocess.run(["umount", "-l", path], capture_output=True)


@contextlib.contextmanager
def mounted(session, folder, args, what):
    """A mount over `folder` for the body of the with statement; the test skips when it is
    refused. On the way out the programs are killed, so that nothing holds the folder, and it is
    unmounted."""
    mount([*args, folder], what, first=True)
    try:
        yield folder
    finally:
        for program in session.programs:
            program.kill()
        unmount(folder)


def fill_disk(folder):
    """Fills the file system of `folder` to the last byte with a filler file; returns its path."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        for chunk in (1 << 20, 1 << 12, 1):
            try:
                while True:
                    f.write(b"\0" * chunk)
            except OSError:
                pass
    return path


def dialog_pixels(session, wid, label):
    """The pixels of a message box, to tell two messages apart without reading them."""
    x, y, w, h = session.geometry(wid)
    image = session.screenshot(label)
    return (w, h), b"".join(image.region(x, y, w, h))


# ---------------------------------------------------------------------------------------------
# Driving the draw window


class DrawWindow:
    """The draw program's window: its controls by screen position, and pixel checks."""

    def __init__(self, session, program):
        self.session, self.program = session, program
        self.x, self.y = program.origin()

    def at(self, cx, cy):
        return self.x + cx, self.y + cy

    def choose_count(self, k):
        """Opens the count combo box with a click and picks item k from its list by keyboard."""
        cx, cy, w, h = COMBO
        self.session.click(*self.at(cx + w // 2, cy + h // 2))
        time.sleep(0.4)
        self.session.key("Home", *(["Down"] * (k - 1)), "Return")
        time.sleep(0.3)
        self.point_at_window()

    def point_at_window(self):
        """Keys go to the window under the pointer (no window manager): keep it over the window,
        on a spot that no control covers."""
        self.session.move(*self.at(*FREE_SPOT))

    def press_window(self):
        self.session.click(*self.at(*FREE_SPOT))

    def label_rect(self, j):
        w, h = NUMBER_LABEL_SIZE
        # One pixel in from each side: labels 3, 4 and 5 overlap their neighbours by one pixel.
        return (self.x + PANEL[0] + 1, self.y + NUMBER_LABEL_TOPS[j - 1] + 1, w - 2, h - 2)

    def label_ink(self, image, j):
        """Points of number label j that are not the panel's red: the drawn number."""
        x, y, w, h = self.label_rect(j)
        plain = bytes(PANEL_RED) * w
        points = []
        for r, row in enumerate(image.region(x, y, w, h)):
            if row != plain:  # most rows are the plain panel: skip them whole
                points += image.find((x, y + r, w, 1), not_panel_red)
        return points

    def shown_labels(self, image):
        """For labels 1 to 5: True where a number shows, False where the panel's red shows."""
        shown = []
        for j in range(1, 6):
            ink = self.label_ink(image, j)
            if ink and len(ink) < 40:
                raise AssertionError(f"label {j} holds {len(ink)} stray pixels: {ink[:5]}")
            shown.append(bool(ink))
        return shown

    def check_labels(self, image, k, what):
        """Labels 1..k show a number, centred in the label; labels k+1..5 are plain panel red."""
        shown = self.shown_labels(image)
        expected = [j <= k for j in range(1, 6)]
        if shown != expected:
            raise AssertionError(f"{what}: number labels showing {shown}, expected {expected}")
        for j in range(1, k + 1):
            ink = self.label_ink(image, j)
            xs = [p[0] for p in ink]
            ys = [p[1] for p in ink]
            rect = self.label_rect(j)
            centre_x = (min(xs) + max(xs)) / 2 - rect[0]
            centre_y = (min(ys) + max(ys)) / 2 - rect[1]
            if abs(centre_x - rect[2] / 2) > 8 or abs(centre_y - rect[3] / 2) > 12:
                raise AssertionError(f"{what}: label {j} text is off centre "
                                     f"({centre_x:.0f}, {centre_y:.0f}) in {rect[2]}x{rect[3]}")
            if not any(min(r, g, b) >= 240 for r, g, b in
                       (image.pixel(px, py) for px, py in ink)):
                raise AssertionError(f"{what}: label {j} shows no white")

    def wait_labels(self, k, what, label, timeout=10):
        """Screenshots until check_labels(k) holds (a busy machine may paint late); returns the
        image, or raises the last check's error."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.session.screenshot()
            try:
                self.check_labels(image, k, what)
                self.session.save(image, label)
                return image
            except AssertionError:
                if time.monotonic() > deadline:
                    self.session.save(image, label)
                    raise
            time.sleep(0.1)

    def wait_stop_begun(self, timeout=10):
        """Waits until a stop of a count of 2 to 5 has begun: it clears labels 2 to 5 at once and
        fills label 1 without a wait."""
        return wait_for(lambda: self.shown_labels(self.session.screenshot())[:3] ==
                        [True, False, False], timeout, "the stop to begin", interval=0.0)

    def label_signature(self, image, j):
        return b"".join(image.region(*self.label_rect(j)))


class SetupWindow:
    """The settings window: its client area (below the menu bar) is found on the screen by the
    white inside of the company-name box."""

    def __init__(self, session, program, image=None):
        self.session, self.program = session, program
        x, y, w, h = session.geometry(program.window)
        self.x = x
        bx, by, bw, bh = SETUP_NAME_BOX
        column = x + bx + bw // 2

        def find_top():
            shot = image or session.screenshot()
            run = 0
            for row in range(y, y + h):
                run = run + 1 if min(shot.pixel(column, row)) >= 250 else 0
                if run == bh - 8:  # well inside the box, below its frame
                    return row - run + 1
            return None

        top = wait_for(find_top, 10, "the settings window to paint")
        # The box's white starts just below its frame of one or two pixels.
        self.y = top - by - 2
        if not 0 <= self.y - y <= 60:
            raise AssertionError(f"menu bar of {self.y - y} pixels?")

    def centre(self, rect):
        x, y, w, h = rect
        return self.x + x + w // 2, self.y + y + h // 2

    def press(self, rect):
        self.session.click(*self.centre(rect))

    def press_for_message(self, rect, label, failure):
        """Presses a button and closes the message box it opens; returns the box's pixels (see
        dialog_pixels). The test fails with `failure` when no box opens."""
        self.press(rect)
        box = self.program.expect_dialog(failure)
        pixels = dialog_pixels(self.session, box, label)
        self.program.dismiss_dialog(box)
        return pixels

    def replace_text(self, rect, text):
        self.session.click(*self.centre(rect))
        time.sleep(0.2)
        self.session.key("ctrl+a")
        self.session.type_text(text)
        time.sleep(0.2)


def start_side_by_side(session, folder):
    """Both programs from one folder, the settings window right of the draw window; returns the
    draw program, its DrawWindow, the settings tool and its SetupWindow."""
    draw = session.start(folder, "draw")
    draw.wait_window(DRAW_SIZE)
    window = DrawWindow(session, draw)
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    session.xdo("windowmove", str(setup.window), "1500", "100")
    time.sleep(0.5)
    return draw, window, setup, SetupWindow(session, setup)


def wait_for(predicate, timeout, what, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def wait_log_change(folder, old, timeout):
    """Waits until the winners log item of the folder's ini.ini differs from `old`."""
    path = os.path.join(folder, "ini.ini")

    def changed():
        try:
            value = ini_item(read_file(path), LOG)
        except OSError:
            return None
        return value if value != old else None

    return wait_for(changed, timeout, "the winners log to be written")


# ---------------------------------------------------------------------------------------------
# Running a test


def main(test, name):
    """Runs `test(session)` in a fresh Session; exit code 0, 1 or SKIP."""
    seed = os.environ.get("E2E_SEED", str(time.time_ns()))
    print(f"E2E_SEED={seed}")
    random.seed(seed)
    try:
        with Session(name) as session:
            try:
                test(session)
            except BaseException:
                for program in session.programs:
                    tail = program.log_tail()
                    if tail.strip():
                        print(f"--- stderr of {program.name} (pid {program.pid}):\n{tail}")
                print(f"artifacts: {session.artifacts}")
                raise
    except Skip as reason:
        print(f"SKIP: {reason}")
        return SKIP
    except Exception:
        traceback.print_exc()
        return 1
    print("PASS")
    return 0


# ---------------------------------------------------------------------------------------------
# Shared files of other kinds, and message boxes compared with each other


def remove_any(path):
    """Removes whatever stands at `path`: a folder with its content, a file, a link, a FIFO."""
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def put_fifo(path):
    """A FIFO in place of whatever stands at `path`."""
    remove_any(path)
    os.mkfifo(path)


def stable_dialog_pixels(session, wid, label, timeout=10):
    """dialog_pixels of a message box once two screenshots in a row agree, so that the box is
    wholly painted and two boxes of one text compare equal."""
    x, y, w, h = session.geometry(wid)
    previous = None
    deadline = time.monotonic() + timeout
    while True:
        image = session.screenshot()
        current = ((w, h), b"".join(image.region(x, y, w, h)))
        if current == previous or time.monotonic() > deadline:
            session.save(image, label)
            return current
        previous = current
        time.sleep(0.2)


def press_for_stable_message(tool, rect, label, failure):
    """Presses a button of a SetupWindow and closes the message box it opens; returns the box's
    pixels once painted (see stable_dialog_pixels). The test fails with `failure` when no box
    opens."""
    tool.press(rect)
    box = tool.program.expect_dialog(failure)
    pixels = stable_dialog_pixels(tool.session, box, label)
    tool.program.dismiss_dialog(box)
    return pixels


# Holders, covers and damage for the tests of waits and failures


@contextlib.contextmanager
def flock_held(path):
    """Holds an exclusive flock on a file or folder (as another program would) for the body of
    the with statement."""
    import fcntl
    fd = os.open(path, os.O_RDONLY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        yield
    finally:
        os.close(fd)


@contextlib.contextmanager
def read_only_file(path):
    """`path` bind-mounted over itself read-only for the body of the with statement, so that not
    even root can replace or change it; the test skips when mounts are refused. The programs may
    run on, since they keep no file open between operations."""
    mount(["--bind", path, path], "bind-mount a file", first=True)
    try:
        mount(["-o", "remount,bind,ro", path], "remount the file read-only")
        yield path
    finally:
        unmount(path)


def message_boxes(session, program):
    """The program's visible windows other than a draw window: its message boxes."""
    return [w for w in program.windows() if session.geometry(w)[2:] != DRAW_SIZE]


def expect_message_box(session, program, failure, timeout=20):
    """The program's message box, once it shows (its main window may show beside it)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        boxes = message_boxes(session, program)
        if boxes:
            return boxes[-1]
        if not program.alive():
            raise AssertionError(f"{failure} (the program ended with "
                                 f"{program.process.returncode})")
        time.sleep(0.05)
    raise AssertionError(failure)


def box_pixels(session, program, wid, label):
    """The pixels of a message box with the pointer away from it, to tell messages apart: two
    boxes of the same text give the same pixels."""
    session.move(0, 0)
    time.sleep(0.3)
    return dialog_pixels(session, wid, label)


def read_box_and_close(session, program, failure, label, timeout=20):
    """Waits for the program's message box, takes its pixels and closes it."""
    box = expect_message_box(session, program, failure, timeout)
    pixels = box_pixels(session, program, box, label)
    program.dismiss_dialog(box)
    return pixels


def wait_exit(program, timeout=20):
    try:
        return program.process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{program.name} did not end")


def damage_first_row_offset(path, blank):
    """Points the first row of each data page that differs from `blank` (the winners' data
    pages) past the page's end, as damage that no reader can take for a row."""
    data = bytearray(read_file(path))
    old = read_file(blank)
    damaged = 0
    for at in range(0, len(data), 4096):
        if data[at] == 1 and data[at:at + 4096] != old[at:at + 4096]:
            data[at + 14:at + 16] = (0x2000).to_bytes(2, "little")
            damaged += 1
    if not damaged:
        raise AssertionError(f"no data page of {path} holds rows")
    with open(path, "wb") as f:
        f.write(data)


class ScreenCover:
    """A plain window of one colour over a rectangle of the screen, from an X client of its own
    (override-redirect: no window manager needed). Closing it exposes what lay beneath, which the
    owner of that window must paint again."""

    def __init__(self, display, rect, rgb):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(5)
        self.sock.connect(f"/tmp/.X11-unix/X{display}")
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._recv(8)
        if head[0] != 1:
            raise AssertionError("X server refused the connection")
        setup = self._recv(struct.unpack_from("<H", head, 6)[0] * 4)
        id_base = struct.unpack_from("<I", setup, 4)[0]
        vendor_length = struct.unpack_from("<H", setup, 16)[0]
        formats = setup[21]
        root_at = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
        root = struct.unpack_from("<I", setup, root_at)[0]
        self.window = id_base | 1
        x, y, w, h = rect
        pixel = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        # CreateWindow with background-pixel and override-redirect, then MapWindow.
        create = struct.pack("<BBHIIhhHHHHII", 1, 0, 10, self.window, root, x, y, w, h, 0, 1, 0,
                             0x2 | 0x200) + struct.pack("<II", pixel, 1)
        self.sock.sendall(create + struct.pack("<BxHI", 8, 2, self.window))
        self._round_trip()

    def _recv(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise AssertionError("X server closed the connection")
            data += chunk
        return data

    def _round_trip(self):
        self.sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus
        while True:
            reply = self._recv(32)
            if reply[0] == 0:
                raise AssertionError(f"X error {reply[1]} from the cover window")
            if reply[0] == 1:
                return  # the reply; anything else is an event

    def close(self):
        """Destroys the window; the server exposes what lay beneath."""
        self.sock.sendall(struct.pack("<BxHI", 4, 2, self.window))  # DestroyWindow
        self._round_trip()
        self.sock.close()


def repaints_after_cover(session, rect, is_beneath, label, timeout=1.5):
    """Covers `rect` of the screen and uncovers it again; when within `timeout` seconds every
    pixel of it satisfies `is_beneath` once more, that is the window beneath painted it, the
    time.monotonic() of the screenshot that showed it; otherwise None."""
    cover_rgb = (0, 255, 0)
    cover = ScreenCover(session.display, rect, cover_rgb)
    time.sleep(0.3)
    covered = session.screenshot()
    x, y, w, h = rect
    if covered.pixel(x + w // 2, y + h // 2) != cover_rgb:
        raise AssertionError("the cover window did not show")
    cover.close()
    deadline = time.monotonic() + timeout
    while True:
        taken = time.monotonic()
        image = session.screenshot()
        if len(image.find(rect, lambda r, g, b: not is_beneath(r, g, b))) == 0:
            session.save(image, label)
            return taken
        if time.monotonic() > deadline:
            session.save(image, label)
            return None
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit("e2e.py is a library; run one of the test_*.py scripts")
