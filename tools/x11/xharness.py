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


# A game on a busy machine falls behind its frame cap by as much as the
# machine makes it (under Wine on a loaded machine, to 5 frames a second), so
# what it shows late is no fault while its picture still changes; a picture
# that has stood still this long (a start-up included) is a game that stopped.
STILL_SECONDS = 30.0
# The most a game still moving may take to show what is awaited: "Game Over"
# (317 frames for a game left alone, some 5 s at the cap), or anything else
# (the longest, the 251 frames of the fade after it).
GAME_OVER_SECONDS = 240.0
SCREEN_SECONDS = 120.0


def wait_for(what, condition, timeout=20.0, interval=0.05, moving=None):
    """Polls condition() until it gives something true; fails after timeout.
    With `moving`, a function that gives what changes while the program goes
    on (its picture), it also fails once that has stood still STILL_SECONDS:
    `timeout` then only ends a program that goes on without ever getting
    there, and may be as generous as a loaded machine needs."""
    start = time.monotonic()
    seen, changed = None, start
    while True:
        value = condition()
        if value:
            return value
        now = time.monotonic()
        if moving is not None:
            latest = moving()
            if latest != seen:
                seen, changed = latest, now
            elif now - changed > STILL_SECONDS:
                raise AssertionError(f"waiting for {what}: the picture stood still for "
                                     f"{now - changed:.0f} s")
        if now - start > timeout:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def wait_screen(what, shown, timeout=SCREEN_SECONDS, take=None, interval=0.1):
    """Takes screenshots (or take()'s pictures) until shown(picture) holds and
    returns that picture; waits up to `timeout` while they keep changing."""
    latest = [None]

    def look():
        latest[0] = (take or Screenshot)()
        return latest[0] if shown(latest[0]) else None
    return wait_for(what, look, timeout, interval, moving=lambda: latest[0].pixels)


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
    """The whole desktop's pixels, as (r, g, b) per point. Read in this
    process, not by a program started for each: on a loaded machine that
    took seconds, and a test looking that slowly misses what a game shows."""

    def __init__(self):
        image = _ServerImage(None)
        self.width, self.height = image.width, image.height
        self.pixels = image.rgb()

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i: i + 3])

    def count(self, box, predicate):
        """How many points of box (x0, y0, x1, y1), half-open, satisfy predicate."""
        x0, y0, x1, y1 = box
        n = 0
        for y in range(y0, y1):
            row = self.pixels[(y * self.width + x0) * 3: (y * self.width + x1) * 3]
            n += sum(map(bool, map(predicate, zip(row[0::3], row[1::3], row[2::3]))))
        return n

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.pixels)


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


class _ServerImage:
    """A window's first width x height pixels (the whole root window's when
    window is None) as the server holds them, read with XGetImage."""

    def __init__(self, window, width=0, height=0):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        display = x.XOpenDisplay(None)
        if not display:
            raise AssertionError("cannot open the display")
        try:
            if window is None:
                window = x.XDefaultRootWindow(display)
                width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
            image = x.XGetImage(display, window, 0, 0, width, height, (1 << 64) - 1, 2)  # ZPixmap
            if not image:
                raise AssertionError("XGetImage gave nothing")
            im = image.contents
            self.width, self.height, self.depth = width, height, im.depth
            self.row_bytes, self.size = im.bytes_per_line, im.bits_per_pixel // 8
            self.masks = (im.red_mask, im.green_mask, im.blue_mask)
            self.order = "little" if im.byte_order == 0 else "big"
            self.raw = ctypes.string_at(im.data, self.row_bytes * height)
            x.XFree(im.data)
            x.XFree(image)
        finally:
            x.XCloseDisplay(display)

    def at(self, xx, yy):
        i = yy * self.row_bytes + xx * self.size
        value = int.from_bytes(self.raw[i: i + self.size], self.order)
        return tuple(_channel(value, m) for m in self.masks)

    def rgb(self):
        """Every pixel as 8-bit r, g, b, row after row."""
        offsets = [_byte_offset(m, self.size, self.order) for m in self.masks]
        if None in offsets:
            return bytes(c for yy in range(self.height) for xx in range(self.width)
                         for c in self.at(xx, yy))
        # Whole bytes per channel: taken out in slices, at the speed of C.
        rows = self.raw
        if self.row_bytes != self.width * self.size:
            rows = b"".join(self.raw[yy * self.row_bytes: yy * self.row_bytes
                                     + self.width * self.size] for yy in range(self.height))
        out = bytearray(self.width * self.height * 3)
        for channel, offset in enumerate(offsets):
            out[channel::3] = rows[offset::self.size]
        return bytes(out)


def _byte_offset(mask, size, order):
    """Where a channel's byte lies in a pixel, when it fills a whole byte."""
    shift = (mask & -mask).bit_length() - 1
    if mask >> shift != 0xFF or shift % 8:
        return None
    return shift // 8 if order == "little" else size - 1 - shift // 8


class WindowImage:
    """A window's own pixels read back from the server with XGetImage and
    turned into 8-bit (r, g, b) through its visual's masks, whatever its depth
    (15, 16, 24 or 30 bits); every `step`-th pixel in each direction."""

    def __init__(self, window, width, height, step=4):
        image = _ServerImage(window, width, height)
        self.depth = image.depth
        self.step = step
        self.width, self.height = width, height
        self.pixels = {(xx, yy): image.at(xx, yy)
                       for yy in range(0, height, step) for xx in range(0, width, step)}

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
