"""Drives a program's X11 window from outside, as a player would: finds it by
its caption, reads its geometry, presses keys and buttons with xdotool, asks
it to close, and takes screenshots. Runs inside an X server (xvfb-run)."""

import atexit
import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import time

# How every one of the game's window captions begins.
GAME_CAPTION = "Yuletrain - "


def run(*args, check=True, timeout=15):
    return subprocess.run(args, check=check, capture_output=True, text=True,
                          timeout=timeout).stdout


def wait_for(what, condition, timeout=20.0, interval=0.05):
    """Polls condition() until it gives something true; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def find_window(caption_prefix, timeout=30.0, process=None):
    """The id of the visible window whose caption starts with the prefix; fails
    at once should `process` end before it shows."""
    def search():
        if process is not None and process.poll() is not None:
            raise AssertionError(f"the program ended with code {process.returncode} "
                                 f"before its window {caption_prefix!r} showed")
        out = run("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(caption_prefix),
                  check=False)
        ids = out.split()
        return int(ids[0]) if ids else None
    try:
        return wait_for(f"a window named {caption_prefix!r}", search, timeout)
    except AssertionError:
        # Say what there is: a window that exists but never mapped, or none.
        hidden = run("xdotool", "search", "--name", "^" + re.escape(caption_prefix), check=False)
        for window in hidden.split():
            state = re.search(r"Map State: (\w+)", run("xwininfo", "-id", window, check=False))
            print(f"window {window} named {caption_prefix!r}: "
                  f"{state.group(1) if state else 'unknown state'}")
        raise


def find_in_tree(name, timeout=20.0):
    """The id of a top-level window named exactly `name`, from the window
    tree (xdotool does not see every client's windows)."""
    def search():
        for line in run("xwininfo", "-root", "-tree").splitlines():
            m = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
            if m and m.group(2) == name:
                return int(m.group(1), 16)
        return None
    return wait_for(f"a window named {name!r}", search, timeout)


def window_name(window):
    return run("xdotool", "getwindowname", str(window)).strip()


def client_geometry(window):
    """(x, y, width, height) of the client area on the desktop."""
    info = run("xwininfo", "-id", str(window))
    def field(name):
        return int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
            field("Width"), field("Height"))


def frame_extents(window):
    """(left, right, top, bottom) of the window manager's frame; zeros without one."""
    out = run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)


def outer_corner(window):
    x, y, _, _ = client_geometry(window)
    left, _, top, _ = frame_extents(window)
    return x - left, y - top


def desktop_size():
    out = run("xdpyinfo")
    m = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", out)
    return int(m.group(1)), int(m.group(2))


def size_hints(window):
    return run("xprop", "-id", str(window), "WM_NORMAL_HINTS", check=False)


def icons(window):
    """The icons the window carries in _NET_WM_ICON: {(w, h): [ARGB, ...]}."""
    out = run("xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON", check=False)
    values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])] if "=" in out else []
    found = {}
    while len(values) >= 2:
        w, h = values[0], values[1]
        found[(w, h)] = values[2: 2 + w * h]
        values = values[2 + w * h:]
    return found


def icon_sizes(window):
    return list(icons(window))


def has_window_manager():
    out = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
    return "window id" in out


def focus(window):
    if has_window_manager():
        run("xdotool", "windowactivate", "--sync", str(window), check=False)
    else:
        run("xdotool", "windowfocus", "--sync", str(window), check=False)


def hold_key(key, seconds=0.15):
    """Presses and lets go of a key, held long enough for a frame to see it."""
    run("xdotool", "keydown", key)
    time.sleep(seconds)
    run("xdotool", "keyup", key)


def tap_at_once(key, modifiers=()):
    """Presses and lets go of a key, inside its modifiers, with nothing
    between: the server takes all of it as one request, so that no frame of
    the program can fall between the press and the release (as remote
    desktops and on-screen keyboards send them)."""
    x = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    try:
        codes = [x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode()))
                 for name in (*modifiers, key)]
        if 0 in codes:
            raise AssertionError(f"no key code for {(*modifiers, key)}")
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x.XSync(display, 0)
    finally:
        x.XCloseDisplay(display)


def pointer():
    out = run("xdotool", "getmouselocation")
    m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
    return int(m.group(1)), int(m.group(2))


def move_to(x, y):
    # Not --sync: that waits for a motion event, which never comes when the
    # pointer is already there.
    run("xdotool", "mousemove", str(x), str(y))
    wait_for(f"the pointer at ({x}, {y})", lambda: pointer() == (x, y), timeout=10)


def hold_button(seconds=0.15, button=1):
    run("xdotool", "mousedown", str(button))
    time.sleep(seconds)
    run("xdotool", "mouseup", str(button))


def press_until(what, condition, timeout=20.0, button=1):
    """Holds the button down until condition() shows the program saw the
    press: a click shorter than the gap between two of its frames (a busy
    machine) is not a fresh press to it."""
    run("xdotool", "mousedown", str(button))
    try:
        return wait_for(what, condition, timeout, interval=0.1)
    finally:
        run("xdotool", "mouseup", str(button))


def destroy_window(window):
    """Destroys another client's window, as `xdotool windowclose` does, and
    returns once the server has done it."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    x.XDestroyWindow(display, window)
    x.XSync(display, 0)
    x.XCloseDisplay(display)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(window):
    """Sends WM_DELETE_WINDOW, what a window manager sends for the close box."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the display")
    event = _Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


class Screenshot:
    """The whole desktop's pixels, as (r, g, b) per point."""

    def __init__(self):
        data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                              check=True, capture_output=True).stdout
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6":
            raise AssertionError("screenshot is not a PPM")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4][: self.width * self.height * 3]
        self.raw = data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i: i + 3])

    def count(self, box, predicate):
        """How many points of box (x0, y0, x1, y1), half-open, satisfy predicate."""
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if predicate(self.at(x, y)))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.raw)


def start_window_manager():
    """Starts openbox and waits until it frames new windows: a window mapped
    while it is still starting can be left unmapped for good."""
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("openbox", has_window_manager, timeout=15)
    for _ in range(3):
        probe = subprocess.Popen(["xmessage", "-name", "wm-ready", "ready"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            def framed():
                ids = run("xdotool", "search", "--onlyvisible", "--classname", "wm-ready",
                          check=False).split()
                return ids and frame_extents(int(ids[0])) != (0, 0, 0, 0)
            wait_for("openbox to frame a window", framed, timeout=5)
            return wm
        except AssertionError:
            pass
        finally:
            probe.kill()
            probe.wait()
    raise AssertionError("openbox frames no window")


def wait_exit(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def quit_by_escape(process, window, tries=3):
    """Lets go of Escape in the focused window until the game ends: its exit
    code, or None when it did not end after `tries` presses."""
    for _ in range(tries):
        focus(window)
        hold_key("Escape")
        code = wait_exit(process, 8)
        if code is not None:
            return code
    return None


def resident_kb(pid):
    """The process's resident memory in KB, from /proc; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def clean_environment(extra=None, settled=False):
    """The environment for a game under test. `settled`: as a returning
    player's, with the default settings already kept, so the game's line
    about making them on a first run stays out of its standard error."""
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    # Settings of a folder of their own: a player's kept scale or fullscreen
    # stays out of the tests, and the tests' settings out of the player's.
    config = tempfile.mkdtemp(prefix="yuletrain-config-")
    atexit.register(shutil.rmtree, config, True)
    env["XDG_CONFIG_HOME"] = config
    if settled:
        os.makedirs(os.path.join(config, "yuletrain"))
        with open(os.path.join(config, "yuletrain", "settings.ini"), "w") as f:
            f.write("scale = auto\ndisplay = window\nmute = no\n")
    env.update(extra or {})
    return env


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class WindowImage:
    """A window's own pixels read back from the server with XGetImage and
    turned into 8-bit (r, g, b) through its visual's masks, whatever its depth
    (15, 16, 24 or 30 bits); every `step`-th pixel in each direction."""

    def __init__(self, window, width, height, step=4):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x.XOpenDisplay(None)
        if not display:
            raise AssertionError("cannot open the display")
        try:
            image = x.XGetImage(display, window, 0, 0, width, height, (1 << 64) - 1, 2)  # ZPixmap
            if not image:
                raise AssertionError("XGetImage gave nothing")
            im = image.contents
            self.depth = im.depth
            row_bytes = im.bytes_per_line
            raw = ctypes.string_at(im.data, row_bytes * height)
            size = im.bits_per_pixel // 8
            masks = (im.red_mask, im.green_mask, im.blue_mask)
            order = "little" if im.byte_order == 0 else "big"
            self.step = step
            self.width, self.height = width, height
            self.pixels = {}
            for yy in range(0, height, step):
                for xx in range(0, width, step):
                    i = yy * row_bytes + xx * size
                    value = int.from_bytes(raw[i: i + size], order)
                    self.pixels[(xx, yy)] = tuple(_channel(value, m) for m in masks)
            x.XFree.argtypes = [ctypes.c_void_p]
            x.XFree(im.data)
            x.XFree(image)
        finally:
            x.XCloseDisplay(display)

    def count(self, box, predicate):
        """How many sampled points of box (x0, y0, x1, y1) satisfy predicate."""
        x0, y0, x1, y1 = box
        return sum(1 for (xx, yy), p in self.pixels.items()
                   if x0 <= xx < x1 and y0 <= yy < y1 and predicate(p))


def _channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top
