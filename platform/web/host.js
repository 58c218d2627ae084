// The page's side of the browser host: the canvas, the pacing of frames,
// the keyboard, the pointer, sound and storage. The C++ side (host.cpp,
// audio.cpp, store.cpp) calls these; nothing here touches the page before
// the game opens its window, so the same code loads under Node.js.
mergeInto(LibraryManager.library, {
  $YuleHost: {
    canvas: null,
    context: null,
    image: null,
    imageBuffer: null,
    imagePointer: 0,
    keyNumbers: {},
    // The keys the game answers, by number; every other key, Tab and Enter
    // among them, stays the browser's.
    gameKeys: {},
    // Made at start-up: a library's values are written out as text.
    held: null,
    // Keys down and up since the game last read them (number, plus 256 for
    // down), up to a frame's worth: more than that is a flood.
    keyEvents: [],
    mostKeyEvents: 256,
    focused: true,
    // The pointer in picture pixels, and its left button (a touch counts as
    // one). A press lasts until a frame has seen it, however short it was.
    pointer: {x: 0, y: 0, down: false, pressed: false, unseen: false,
              releaseAfterRead: false, leaveAfterRead: false},
    // Pacing: the game waits in `wake` until the next frame slot comes.
    wake: null,
    fps: 60,
    owed: 0,
    lastTick: 0,
    looping: false,
    audio: null,
    mixPointer: 0,
    mixFrames: 0,

    // Where the picture lies, in device pixels: its corner and the device
    // pixels per picture pixel.
    layout: {left: 0, top: 0, scale: 1, ratio: 1},

    // The largest whole scale, in device pixels, when it fills at least 90 %
    // of the limiting side (every pixel a sharp square); otherwise the picture
    // fills that side, with uneven pixels that a phone's fine screen hides.
    // Size and corner are whole device pixels, so no row or column is drawn
    // twice or left out.
    fit: function() {
      var H = YuleHost, c = H.canvas;
      if (!c) return;
      var ratio = window.devicePixelRatio || 1;
      var room = document.documentElement;
      var width = room.clientWidth * ratio, height = room.clientHeight * ratio;
      var fill = Math.min(width / c.width, height / c.height);
      var whole = Math.floor(fill);
      var scale = whole >= 1 && whole >= 0.9 * fill ? whole : fill;
      var w = Math.max(1, Math.floor(c.width * scale));
      var h = Math.max(1, Math.floor(c.height * scale));
      var left = Math.floor((width - w) / 2), top = Math.floor((height - h) / 2);
      H.layout = {left: left, top: top, scale: w / c.width, ratio: ratio};
      c.style.left = (left / ratio) + 'px';
      c.style.top = (top / ratio) + 'px';
      c.style.width = (w / ratio) + 'px';
      c.style.height = (h / ratio) + 'px';
    },

    // Frames run at the game's cap whatever the display's rate: each
    // animation frame adds the time gone by, and a frame runs for every
    // slot owed. Time away (a hidden tab, a slow moment) is forgiven, not
    // caught up.
    tick: function(now) {
      var H = YuleHost;
      if (!H.canvas || !H.wake) {
        H.looping = false;
        return;
      }
      window.requestAnimationFrame(H.tick);
      var slot = 1000 / (H.fps + 1);
      H.owed += H.lastTick ? now - H.lastTick : slot;
      H.lastTick = now;
      if (H.owed > 4 * slot) H.owed = slot;
      for (var runs = 0; runs < 2 && H.owed >= slot && H.wake; ++runs) {
        H.owed -= slot;
        var wake = H.wake;
        H.wake = null;
        wake();
      }
    },

    startLoop: function() {
      var H = YuleHost;
      if (H.looping) return;
      H.looping = true;
      H.lastTick = 0;
      H.owed = 0;
      window.requestAnimationFrame(H.tick);
    },

    // Browsers let sound start only after the player's first gesture.
    gesture: function() {
      var H = YuleHost;
      if (H.audio && H.audio.state === 'suspended') H.audio.resume();
    },

    onKey: function(event, down) {
      var H = YuleHost;
      if (!H.canvas) return;
      H.gesture();
      var number = H.keyNumbers[event.code];
      if (!number) return;
      if (!event.repeat && H.keyEvents.length < H.mostKeyEvents)
        H.keyEvents.push(number + (down ? 256 : 0));
      H.held[number] = down ? 1 : 0;
      if (H.gameKeys[number] && !event.ctrlKey && !event.metaKey && !event.altKey) event.preventDefault();
    },

    onPointer: function(event) {
      var H = YuleHost, L = H.layout, p = H.pointer;
      if (!H.canvas) return;
      p.x = Math.floor((event.clientX * L.ratio - L.left) / L.scale);
      p.y = Math.floor((event.clientY * L.ratio - L.top) / L.scale);
    },

    // A lifted finger leaves no cursor behind: it goes far above and left of
    // the picture, off every Santa and out of the start area.
    leave: function() {
      var p = YuleHost.pointer;
      p.x = -10000;
      p.y = -10000;
    },

    listen: function() {
      var H = YuleHost;
      window.addEventListener('resize', H.fit);
      window.addEventListener('keydown', function(e) { H.onKey(e, true); });
      window.addEventListener('keyup', function(e) { H.onKey(e, false); });
      // Key-ups that happen elsewhere never come: start afresh on return.
      window.addEventListener('blur', function() {
        H.focused = false;
        H.held.fill(0);
      });
      window.addEventListener('focus', function() { H.focused = true; });
      // A hidden tab runs no frames: its sound waits with them.
      document.addEventListener('visibilitychange', function() {
        if (!H.audio) return;
        if (document.hidden) H.audio.suspend();
        else H.audio.resume();
      });
      window.addEventListener('pointermove', H.onPointer);
      window.addEventListener('pointerdown', function(e) {
        var p = H.pointer;
        H.gesture();
        H.onPointer(e);
        if (e.button !== 0) return;
        p.down = p.pressed = p.unseen = true;
        p.releaseAfterRead = p.leaveAfterRead = false;
        if (e.target === H.canvas) e.preventDefault();
      });
      window.addEventListener('pointerup', function(e) {
        var p = H.pointer;
        // A touch lets sound start only when it ends.
        H.gesture();
        H.onPointer(e);
        if (e.button !== 0) return;
        if (p.unseen) p.releaseAfterRead = true;
        else p.down = false;
        if (e.pointerType === 'mouse') return;
        if (p.unseen) p.leaveAfterRead = true;
        else H.leave();
      });
      window.addEventListener('pointercancel', function(e) {
        H.pointer.down = false;
        if (e.pointerType !== 'mouse') H.leave();
      });
      document.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      H.canvas.addEventListener('touchstart', function(e) { e.preventDefault(); }, {passive: false});
    },

    // The mix is made here, by the game's own mixer in WebAssembly, a block
    // at a time as the worklet asks for it; the worklet only plays it. What
    // a frame starts is mixed into the next block asked for, behind what is
    // queued: at most Queued frames (17 ms) and one render quantum (3 ms),
    // before the context's own latency. A suspended (hidden) page asks for
    // nothing.
    sendMix: function(node, frames) {
      var H = YuleHost;
      if (H.mixFrames < frames) {
        if (H.mixPointer) _free(H.mixPointer);
        H.mixPointer = _malloc(frames * 4);
        H.mixFrames = frames;
      }
      Module['_yule_renderAudio'](H.mixPointer, frames);
      var pcm = HEAP16.slice(H.mixPointer >> 1, (H.mixPointer >> 1) + 2 * frames);
      node.port.postMessage(pcm, [pcm.buffer]);
    },

    // The worklet's account, for whoever measures the page: the deepest its
    // queue has been, and the frames it had to play as silence because the
    // mix came late.
    noteQueue: function(account) {
      var y = typeof window !== 'undefined' && window.yuletrain;
      if (!y) return;
      y.audioQueue = {deepest: account.deepest, starved: account.starved, played: account.played,
                      quantum: account.quantum, rate: YuleHost.audio ? YuleHost.audio.sampleRate : 0};
    },

    workletUrl: function() {
      var code = '(' + YuleHost.mixProcessor.toString() + ')();';
      return URL.createObjectURL(new Blob([code], {type: 'application/javascript'}));
    },

    // Runs in the audio thread's own scope: plays the queued blocks of
    // 16-bit stereo, asks for more before they run out, and plays silence
    // when none has come. Each request carries its account (see noteQueue).
    mixProcessor: function() {
      var Block = 256, Queued = 768;
      class YuleMix extends AudioWorkletProcessor {
        constructor() {
          super();
          this.blocks = [];
          this.at = 0;
          this.queued = 0;
          this.asked = 0;
          this.deepest = 0;
          this.starved = 0;
          this.played = 0;
          this.fed = false;
          var self = this;
          this.port.onmessage = function(event) {
            self.blocks.push(event.data);
            self.queued += event.data.length / 2;
            self.asked = Math.max(0, self.asked - event.data.length / 2);
            self.deepest = Math.max(self.deepest, self.queued);
            self.fed = true;
          };
        }
        process(inputs, outputs) {
          var left = outputs[0][0], right = outputs[0][1];
          this.played += left.length;
          for (var i = 0; i < left.length; ++i) {
            var block = this.blocks[0];
            if (!block) {
              left[i] = right[i] = 0;
              if (this.fed) this.starved += 1;
              continue;
            }
            left[i] = block[this.at] / 32768;
            right[i] = block[this.at + 1] / 32768;
            this.at += 2;
            this.queued -= 1;
            if (this.at >= block.length) {
              this.blocks.shift();
              this.at = 0;
            }
          }
          var wanted = Queued - this.queued - this.asked;
          if (wanted >= Block) {
            wanted -= wanted % Block;
            this.asked += wanted;
            this.port.postMessage({frames: wanted, deepest: this.deepest, starved: this.starved,
                                   played: this.played, quantum: left.length});
          }
          return true;
        }
      }
      registerProcessor('yule-mix', YuleMix);
    },

    // A malloc'd copy of `bytes`, its size at `size`; 0 when none could be had.
    copyBytes: function(bytes, size) {
      var pointer = _malloc(Math.max(bytes.length, 1));
      if (!pointer) return 0;
      HEAPU8.set(bytes, pointer);
      HEAP32[size >> 2] = bytes.length;
      return pointer;
    },

    // A line for the player under the picture.
    tell: function(line) {
      var list = typeof document !== 'undefined' && document.getElementById('messages');
      if (!list) return;
      var item = document.createElement('p');
      item.textContent = line;
      list.appendChild(item);
    },

    storageTold: false,

    newString: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      if (pointer) stringToUTF8(text, pointer, size);
      return pointer;
    },
  },

  yule_hasPage__deps: ['$YuleHost'],
  yule_hasPage: function() {
    var H = YuleHost;
    H.held = new Uint8Array(256);
    return (typeof window !== 'undefined' && typeof document !== 'undefined') ? 1 : 0;
  },

  yule_openCanvas__deps: ['$YuleHost'],
  yule_openCanvas: function(width, height) {
    var H = YuleHost;
    var c = document.getElementById('screen');
    if (!c) return 0;
    c.width = width;
    c.height = height;
    H.canvas = c;
    H.context = c.getContext('2d', {alpha: false});
    if (!H.context) return 0;
    c.hidden = false;
    H.fit();
    H.listen();
    c.focus();
    return 1;
  },

  yule_closeCanvas__deps: ['$YuleHost'],
  yule_closeCanvas: function() {
    var H = YuleHost;
    H.wake = null;
    if (H.canvas) H.canvas.hidden = true;
    H.canvas = null;
  },

  yule_showPixels__deps: ['$YuleHost'],
  yule_showPixels: function(rgba, width, height) {
    var H = YuleHost;
    if (!H.context) return;
    // The pixels are read where they lie; a grown memory moves them.
    if (!H.image || H.imageBuffer !== HEAPU8.buffer || H.imagePointer !== rgba) {
      H.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
      H.imageBuffer = HEAPU8.buffer;
      H.imagePointer = rgba;
    }
    H.context.putImageData(H.image, 0, 0);
  },

  yule_framePresented: function(count) {
    var y = window.yuletrain;
    if (!y) return;
    y.presented = count;
    // The first pass shows the black screen; the second the first picture.
    if (count === 2) y.firstPictureAt = performance.now();
  },

  yule_waitForFrame__deps: ['$YuleHost', '$Asyncify'],
  yule_waitForFrame: function(fps) {
    var H = YuleHost;
    if (!H.canvas) return;
    return Asyncify.handleSleep(function(wakeUp) {
      // fps 0: the game stops here for good, its last frame on show.
      if (fps <= 0) {
        if (window.yuletrain) window.yuletrain.stopped = true;
        return;
      }
      H.fps = fps;
      H.wake = wakeUp;
      H.startLoop();
    });
  },

  yule_readKeys__deps: ['$YuleHost'],
  yule_readKeys: function(held, events, most, count) {
    var H = YuleHost;
    HEAPU8.set(H.held, held);
    var n = Math.min(H.keyEvents.length, most);
    for (var i = 0; i < n; ++i) HEAPU16[(events >> 1) + i] = H.keyEvents[i];
    HEAP32[count >> 2] = n;
    H.keyEvents.length = 0;
    return H.focused ? 1 : 0;
  },

  yule_setKeyNumber__deps: ['$YuleHost'],
  yule_setKeyNumber: function(code, number) {
    YuleHost.keyNumbers[UTF8ToString(code)] = number;
  },

  yule_claimKey__deps: ['$YuleHost'],
  yule_claimKey: function(number) {
    YuleHost.gameKeys[number] = true;
  },

  yule_takePointer__deps: ['$YuleHost'],
  yule_takePointer: function(xyButton) {
    var H = YuleHost, p = H.pointer;
    HEAP32[xyButton >> 2] = p.x;
    HEAP32[(xyButton >> 2) + 1] = p.y;
    HEAP32[(xyButton >> 2) + 2] = (p.down ? 1 : 0) | (p.pressed ? 2 : 0);
    p.pressed = p.unseen = false;
    if (p.releaseAfterRead) p.down = p.releaseAfterRead = false;
    if (p.leaveAfterRead) {
      H.leave();
      p.leaveAfterRead = false;
    }
  },

  yule_setCaption: function(caption) {
    document.title = UTF8ToString(caption);
  },

  yule_showMessage__deps: ['$YuleHost'],
  yule_showMessage: function(caption, text) {
    var line = UTF8ToString(caption) + ': ' + UTF8ToString(text);
    console.error(line);
    YuleHost.tell(line);
  },

  yule_queryText__deps: ['$YuleHost', 'malloc'],
  yule_queryText: function(name) {
    if (typeof location === 'undefined' || typeof URLSearchParams === 'undefined') return 0;
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null ? 0 : YuleHost.newString(value);
  },

  yule_storageGet__deps: ['$YuleHost', 'malloc'],
  yule_storageGet: function(key, ok) {
    try {
      var value = localStorage.getItem(UTF8ToString(key));
      HEAP32[ok >> 2] = 1;
      return value === null ? 0 : YuleHost.newString(value);
    } catch (e) {
      HEAP32[ok >> 2] = 0;
      return 0;
    }
  },

  yule_storageSet__deps: ['$YuleHost'],
  yule_storageSet: function(key, value) {
    try {
      localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      // What is lost is told once, not at every game.
      if (!YuleHost.storageTold) {
        YuleHost.storageTold = true;
        YuleHost.tell(e && e.name === 'QuotaExceededError'
          ? 'The browser\'s storage for this page is full: your best score and settings are not kept.'
          : 'The browser keeps nothing for this page: your best score and settings are not kept.');
      }
      return 0;
    }
  },

  yule_storageRemove: function(key) {
    try {
      localStorage.removeItem(UTF8ToString(key));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  yule_storageSetBytes: function(key, bytes, size) {
    try {
      var text = '';
      for (var i = 0; i < size; ++i) text += String.fromCharCode(HEAPU8[bytes + i]);
      localStorage.setItem(UTF8ToString(key), btoa(text));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  yule_storageGetBytes__deps: ['$YuleHost', 'malloc'],
  yule_storageGetBytes: function(key, size) {
    var bytes;
    try {
      var text = localStorage.getItem(UTF8ToString(key));
      if (text === null) return 0;
      bytes = Uint8Array.from(atob(text), function(c) { return c.charCodeAt(0); });
    } catch (e) {
      return 0;
    }
    return YuleHost.copyBytes(bytes, size);
  },

  yule_takeWatchedReplay__deps: ['$YuleHost', 'malloc'],
  yule_takeWatchedReplay: function(size) {
    var y = typeof window !== 'undefined' ? window.yuletrain : null;
    if (!y || !y.watch) return 0;
    var bytes = y.watch;
    y.watch = null;
    return YuleHost.copyBytes(bytes, size);
  },

  yule_gameEnded: function() {
    if (typeof document === 'undefined') return;
    var ended = document.getElementById('ended');
    if (ended) {
      ended.hidden = false;
      // Keyboard players land on the way to play again.
      var again = ended.querySelector('button');
      if (again) again.focus();
    }
    if (window.yuletrain) window.yuletrain.ended = true;
  },

  yule_openAudio__deps: ['$YuleHost', 'malloc'],
  yule_openAudio: function(rate) {
    var H = YuleHost;
    if (H.audio) return 1;
    if (typeof window === 'undefined' || typeof AudioContext === 'undefined') return 0;
    try {
      H.audio = new AudioContext({sampleRate: rate, latencyHint: 'interactive'});
    } catch (e) {
      console.warn('yuletrain: no sound:', e);
      return 0;
    }
    H.audio.audioWorklet.addModule(H.workletUrl()).then(function() {
      if (!H.audio) return;
      var node = new AudioWorkletNode(H.audio, 'yule-mix',
                                      {numberOfInputs: 0, outputChannelCount: [2]});
      node.port.onmessage = function(event) {
        H.noteQueue(event.data);
        H.sendMix(node, event.data.frames);
      };
      node.connect(H.audio.destination);
      H.mixer = node;
      if (window.yuletrain) window.yuletrain.audioNode = node;
    }).catch(function(e) { console.warn('yuletrain: no sound:', e); });
    return 1;
  },

  yule_closeAudio__deps: ['$YuleHost'],
  yule_closeAudio: function() {
    var H = YuleHost;
    if (!H.audio) return;
    if (H.mixer) H.mixer.disconnect();
    H.mixer = null;
    H.audio.close();
    H.audio = null;
  },
});
