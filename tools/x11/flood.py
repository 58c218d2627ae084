"""Floods an X server with input, as a hostile desktop would, through XTest
and plain requests on one connection of its own:

  keys      key presses and releases (a letter, not Escape)
  motion    pointer moves inside the window
  crossing  pointer moves in and out of the window, across its edge
  clicks    right-button presses and releases inside the window
  focus     the keyboard focus thrown between the window and the root

Each kind is sent in batches at a given rate (or as fast as the connection
takes it), for a bounded time and a bounded count; events are counted as the
X server makes them (one press and its release are two events)."""

import ctypes
import time

_x = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XKeysymToKeycode.restype = ctypes.c_ubyte
_x.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x.XStringToKeysym.restype = ctypes.c_ulong
_x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]

# The window may go while the flood runs (that is what is tested): errors
# about it are expected, and must not end the flood's process.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER(lambda display, error: 0)
_x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_x.XSetErrorHandler.restype = ctypes.c_void_p
_x.XSetErrorHandler(_ignore_errors)

KINDS = ("keys", "motion", "crossing", "clicks", "focus")
_BATCH = 500  # events per flush


class Flood:
    """One connection that sends one kind of input at the window whose client
    area is at (cx, cy, w, h) on the desktop."""

    def __init__(self, kind, window, area):
        if kind not in KINDS:
            raise ValueError(kind)
        self.kind = kind
        self.window = window
        self.cx, self.cy, self.w, self.h = area
        self.display = _x.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("cannot open the display")
        self.root = _x.XDefaultRootWindow(self.display)
        self.key = _x.XKeysymToKeycode(self.display, _x.XStringToKeysym(b"k"))
        self.sent = 0

    def _batch(self):
        d = self.display
        inside = (self.cx + self.w // 2, self.cy + self.h // 2)
        if self.kind == "keys":
            for _ in range(_BATCH // 2):
                _xtst.XTestFakeKeyEvent(d, self.key, 1, 0)
                _xtst.XTestFakeKeyEvent(d, self.key, 0, 0)
        elif self.kind == "motion":
            for i in range(_BATCH):
                _xtst.XTestFakeMotionEvent(d, -1, inside[0] + (i & 63), inside[1] + (i & 1), 0)
        elif self.kind == "crossing":
            # Either side of the left edge: every move is a leave or an enter.
            for i in range(_BATCH):
                _xtst.XTestFakeMotionEvent(d, -1, self.cx - 2 + 4 * (i & 1), inside[1], 0)
        elif self.kind == "clicks":
            _xtst.XTestFakeMotionEvent(d, -1, inside[0], inside[1], 0)
            for _ in range(_BATCH // 2):
                _xtst.XTestFakeButtonEvent(d, 3, 1, 0)
                _xtst.XTestFakeButtonEvent(d, 3, 0, 0)
        elif self.kind == "focus":
            for _ in range(_BATCH // 2):
                _x.XSetInputFocus(d, self.window, 1, 0)  # RevertToPointerRoot
                _x.XSetInputFocus(d, self.root, 1, 0)
        _x.XFlush(d)
        self.sent += _BATCH

    def run(self, seconds, rate=50_000, limit=200_000, stop=None):
        """Floods at `rate` events a second (0: unpaced) for `seconds` or
        `limit` events, whichever comes first, or until stop() is true;
        returns the events per second sent."""
        start = time.monotonic()
        while self.sent < limit:
            now = time.monotonic()
            if now - start >= seconds or (stop is not None and stop()):
                break
            ahead = self.sent / rate - (now - start) if rate else 0
            if ahead > 0:
                time.sleep(ahead)
                continue
            self._batch()
        # The server has taken every request before the flood counts as over.
        _x.XSync(self.display, 0)
        elapsed = time.monotonic() - start
        return self.sent / elapsed if elapsed > 0 else 0.0

    def close(self):
        if self.kind == "keys":
            _xtst.XTestFakeKeyEvent(self.display, self.key, 0, 0)
        elif self.kind == "clicks":
            _xtst.XTestFakeButtonEvent(self.display, 3, 0, 0)
        _x.XSync(self.display, 0)
        _x.XCloseDisplay(self.display)
