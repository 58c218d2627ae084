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
    // one). A press lasts until a frame has seen it, however short it was;
    // `back` is where a keyboard's click returns it to.
    pointer: {x: 0, y: 0, down: false, pressed: false, unseen: false,
              releaseAfterRead: false, leaveAfterRead: false, back: null},
    // Pacing: the game waits in `wake` until the next frame slot comes.
    wake: null,
    fps: 60,
    owed: 0,
    lastTick: 0,
    looping: false,
    audio: null,
    // The mixer's node on the audio thread, once it is up; until then the
    // sound calls wait in `orders` (null when there will be no node).
    mixer: null,
    orders: null,
    mostOrders: 4096,

    // Where the picture lies, in device pixels: its corner and the device
    // pixels per picture pixel.
    layout: {left: 0, top: 0, scale: 1, ratio: 1},

    // The largest whole scale, in device pixels (every pixel a sharp
    // square), where pixels are large enough to see (a pixel ratio under 2)
    // or it fills at least 90 % of the limiting side; otherwise, on a fine
    // screen, the picture fills that side, with uneven pixels it hides.
    // Size and corner are whole device pixels, so no row or column is drawn
    // twice or left out.
    fit: function() {
      var H = YuleHost, c = H.canvas;
      if (!c) return;
      var ratio = window.devicePixelRatio || 1;
      // The page's room for the picture (its corner the page's), less what
      // the page shows beside it.
      var room = (document.getElementById('room') || document.documentElement).getBoundingClientRect();
      var width = Math.floor(room.width * ratio), height = Math.floor(room.height * ratio);
      var fill = Math.min(width / c.width, height / c.height);
      var whole = Math.floor(fill);
      var scale = whole >= 1 && (ratio < 2 || whole >= 0.9 * fill) ? whole : fill;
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
      // A window moved to another screen, or zoomed, may change its pixel
      // ratio and not its size: no resize tells of it.
      if ((window.devicePixelRatio || 1) !== H.layout.ratio) H.fit();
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
      if (down && !event.repeat && event.target === H.canvas && H.startKeys.indexOf(event.code) >= 0)
        H.clickToStart();
      var number = H.keyNumbers[event.code];
      if (!number) return;
      if (!event.repeat && H.keyEvents.length < H.mostKeyEvents)
        H.keyEvents.push(number + (down ? 256 : 0));
      H.held[number] = down ? 1 : 0;
      if (H.gameKeys[number] && !event.ctrlKey && !event.metaKey && !event.altKey) event.preventDefault();
      // The browser lets a page cover the screen only inside a player's
      // press: the game's frame that sees the keys comes after it, too late.
      var enter = event.code === 'Enter' || event.code === 'NumpadEnter';
      if (down && !event.repeat && (event.code === 'F11' || (enter && event.altKey))) H.toggleFullscreen();
    },

    toggleFullscreen: function() {
      if (!document.fullscreenEnabled) return;
      if (!document.fullscreenElement)
        document.documentElement.requestFullscreen().catch(function() {});
      else
        document.exitFullscreen().catch(function() {});
    },

    onPointer: function(event) {
      var H = YuleHost, L = H.layout, p = H.pointer;
      if (!H.canvas) return;
      p.x = Math.floor((event.clientX * L.ratio - L.left) / L.scale);
      p.y = Math.floor((event.clientY * L.ratio - L.top) / L.scale);
    },

    // Enter or Space on the game is a click where a game starts: a corner of
    // the start area that no Santa reaches, so that in a game it does
    // nothing. The pointer goes back once a frame has seen the click.
    startKeys: ['Enter', 'NumpadEnter', 'Space'],
    startSpot: {x: 8, y: 372},
    clickToStart: function() {
      var p = YuleHost.pointer;
      p.back = {x: p.x, y: p.y};
      p.x = YuleHost.startSpot.x;
      p.y = YuleHost.startSpot.y;
      p.down = p.pressed = p.unseen = p.releaseAfterRead = true;
      p.leaveAfterRead = false;
    },

    // Escape pressed and let go: how the page's own control ends the game.
    endGame: function() {
      var H = YuleHost, escape = H.keyNumbers.Escape;
      if (!H.canvas || !escape || H.keyEvents.length + 2 > H.mostKeyEvents) return;
      H.keyEvents.push(escape + 256, escape);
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
      // The room changes with what the page shows beside the picture.
      if (typeof ResizeObserver !== 'undefined' && document.getElementById('room'))
        new ResizeObserver(function() { H.fit(); }).observe(document.getElementById('room'));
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
        // A press on one of the page's own controls is not the game's.
        if (e.button !== 0 || (e.target.closest && e.target.closest('button, input, label, a'))) return;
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

    // One of the game's sound calls for the audio thread's mixer, stamped
    // with the context's frame when it was posted, so the worklet can tell
    // how long it waited: [call, sound, value, bytes, frame].
    relay: function(order) {
      var H = YuleHost;
      if (H.mixer) {
        order.push(Math.round(H.audio.currentTime * H.audio.sampleRate));
        H.mixer.port.postMessage(order, order[3] ? [order[3].buffer] : []);
      } else if (H.orders && H.orders.length < H.mostOrders) {
        order.push(-1);
        H.orders.push(order);
      } else if (H.orders) {
        console.warn('yuletrain: no sound: the mixer did not come up');
        H.orders = null;
      }
    },

    // The worklet's account, for whoever measures the page: how many stamped
    // calls it has mixed, the longest any waited for the render quantum that
    // mixed it (frames), and how many waited 0, 1, ... 7 or more quanta.
    noteAccount: function(account) {
      var y = typeof window !== 'undefined' && window.yuletrain;
      if (!y) return;
      account.rate = YuleHost.audio ? YuleHost.audio.sampleRate : 0;
      y.audioAccount = account;
    },

    workletUrl: function() {
      var code = '(' + YuleHost.mixProcessor.toString() + ')();';
      return URL.createObjectURL(new Blob([code], {type: 'application/javascript'}));
    },

    // The mixer's WebAssembly, from beside the game's.
    mixUrl: function() {
      return typeof locateFile === 'function' ? locateFile('yuletrain-mix.wasm') : 'yuletrain-mix.wasm';
    },

    // Runs in the audio thread's own scope: the mixer program (its bytes
    // come with the node) obeys each call as it arrives and mixes one render
    // quantum at a time, so a call is heard from the next quantum on.
    mixProcessor: function() {
      var AccountEvery = 64;  // quanta, about 0.2 s
      // The program asks its host for nothing it needs: anything it imports
      // answers 0, and leaving the program is an error.
      function imports(module) {
        var all = {};
        WebAssembly.Module.imports(module).forEach(function(i) {
          if (i.kind !== 'function') return;
          all[i.module] = all[i.module] || {};
          all[i.module][i.name] = i.name === 'proc_exit' || i.name === 'abort'
              ? function() { throw new Error('the mixer stopped (' + i.name + ')'); }
              : function() { return 0; };
        });
        return all;
      }
      class YuleMix extends AudioWorkletProcessor {
        constructor(options) {
          super();
          var module = new WebAssembly.Module(options.processorOptions.wasm);
          this.mix = new WebAssembly.Instance(module, imports(module)).exports;
          if (this.mix._initialize) this.mix._initialize();
          this.out = 0;
          this.outFrames = 0;
          this.pcm = null;
          this.stamp = -1;  // the earliest stamp among calls since the last quantum
          this.calls = 0;
          this.deepest = 0;
          this.waited = [0, 0, 0, 0, 0, 0, 0, 0];
          this.quanta = 0;
          var self = this;
          this.port.onmessage = function(event) { self.obey(event.data); };
        }
        obey(order) {
          var bytes = order[3], room = 0;
          if (bytes) {
            room = this.mix.yule_mixRoom(bytes.length);
            if (!room) return;
            new Uint8Array(this.mix.memory.buffer, room, bytes.length).set(bytes);
          }
          this.mix.yule_mixObey(order[0], order[1], order[2], room, bytes ? bytes.length : 0);
          var stamp = order[4];
          if (stamp < 0) return;
          this.calls += 1;
          if (this.stamp < 0 || stamp < this.stamp) this.stamp = stamp;
        }
        account(frame, frames) {
          if (this.stamp >= 0) {
            var wait = Math.max(0, frame - this.stamp);
            this.deepest = Math.max(this.deepest, wait);
            this.waited[Math.min(7, Math.floor(wait / frames))] += 1;
            this.stamp = -1;
          }
          if (++this.quanta % AccountEvery === 0)
            this.port.postMessage({calls: this.calls, deepest: this.deepest, waited: this.waited,
                                   quantum: frames});
        }
        process(inputs, outputs) {
          var left = outputs[0][0], right = outputs[0][1], frames = left.length;
          if (this.outFrames < frames) {
            this.out = this.mix.yule_mixRoom(frames * 4);
            this.outFrames = frames;
            this.pcm = null;
          }
          if (!this.out) return true;  // no room for the mix: silence
          this.mix.yule_mixRender(this.out, frames);
          // A view lasts until the program's memory grows.
          if (!this.pcm || this.pcm.buffer !== this.mix.memory.buffer)
            this.pcm = new Int16Array(this.mix.memory.buffer, this.out, 2 * this.outFrames);
          var pcm = this.pcm;
          for (var i = 0; i < frames; ++i) {
            left[i] = pcm[2 * i] / 32768;
            right[i] = pcm[2 * i + 1] / 32768;
          }
          this.account(currentFrame, frames);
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

    // A line for the player beside the picture: the page's notice, or a
    // plain line where the page has none.
    tell: function(line) {
      var y = typeof window !== 'undefined' && window.yuletrain;
      if (y && y.tell) return y.tell(line);
      var list = typeof document !== 'undefined' && document.getElementById('messages');
      if (!list) return;
      var item = document.createElement('p');
      item.textContent = line;
      list.appendChild(item);
    },

    // What is lost is told once, not at every game: a storage the browser
    // refuses (private windows, blocked cookies) or one that is full.
    storageTold: false,
    tellUnkept: function(error) {
      var H = YuleHost;
      if (H.storageTold) return;
      H.storageTold = true;
      H.tell(error && error.name === 'QuotaExceededError'
        ? 'The browser\'s storage for this page is full: your best score and settings are not kept.'
        : 'The browser keeps nothing for this page: your best score and settings are not kept.');
    },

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
    // The keyboard's place, shown once the keyboard moves it.
    c.focus({focusVisible: false});
    if (window.yuletrain) window.yuletrain.endGame = H.endGame;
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
    if (p.back) {
      p.x = p.back.x;
      p.y = p.back.y;
      p.back = null;
    }
  },

  yule_setCaption: function(caption) {
    document.title = UTF8ToString(caption);
  },

  yule_isFullscreen: function() {
    return typeof document !== 'undefined' && document.fullscreenElement ? 1 : 0;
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

  yule_bestLoaded: function(best) {
    var y = typeof window !== 'undefined' && window.yuletrain;
    if (y && y.scored) y.scored(-1, best);
  },

  yule_gameScored: function(score, best) {
    var y = typeof window !== 'undefined' && window.yuletrain;
    if (y && y.scored) y.scored(score, best);
  },

  yule_storageGet__deps: ['$YuleHost', 'malloc'],
  yule_storageGet: function(key, ok) {
    try {
      var value = localStorage.getItem(UTF8ToString(key));
      HEAP32[ok >> 2] = 1;
      return value === null ? 0 : YuleHost.newString(value);
    } catch (e) {
      HEAP32[ok >> 2] = 0;
      YuleHost.tellUnkept(e);
      return 0;
    }
  },

  yule_storageSet__deps: ['$YuleHost'],
  yule_storageSet: function(key, value) {
    try {
      localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      YuleHost.tellUnkept(e);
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

  yule_openAudio__deps: ['$YuleHost'],
  yule_openAudio: function(rate) {
    var H = YuleHost;
    if (H.audio) return 1;
    if (typeof window === 'undefined' || typeof AudioContext === 'undefined') return 0;
    try {
      // The smallest buffer the browser holds safe for the device: Chromium
      // gives 'interactive' a 10 ms buffer and 32 ms more at the output where
      // it takes 3 ms and 8 ms, which leaves an effect little of its 50 ms.
      H.audio = new AudioContext({sampleRate: rate, latencyHint: 0});
    } catch (e) {
      console.warn('yuletrain: no sound:', e);
      return 0;
    }
    H.orders = [];
    var context = H.audio;
    var wasm = fetch(H.mixUrl()).then(function(response) {
      if (!response.ok) throw new Error('the mixer could not be fetched: ' + response.status);
      return response.arrayBuffer();
    });
    Promise.all([wasm, context.audioWorklet.addModule(H.workletUrl())]).then(function(got) {
      // Calls were lost while it came: better silence than a wrong mix.
      if (H.audio !== context || !H.orders) return;
      var node = new AudioWorkletNode(context, 'yule-mix', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: {wasm: got[0]}});
      node.port.onmessage = function(event) { H.noteAccount(event.data); };
      node.onprocessorerror = function() { console.warn('yuletrain: no sound: the mixer stopped'); };
      node.connect(context.destination);
      var waiting = H.orders;
      H.orders = null;
      waiting.forEach(function(order) {
        node.port.postMessage(order, order[3] ? [order[3].buffer] : []);
      });
      H.mixer = node;
      if (window.yuletrain) window.yuletrain.audioNode = node;
    }).catch(function(e) {
      if (H.audio === context) H.orders = null;
      console.warn('yuletrain: no sound:', e);
    });
    return 1;
  },

  yule_closeAudio__deps: ['$YuleHost'],
  yule_closeAudio: function() {
    var H = YuleHost;
    if (!H.audio) return;
    if (H.mixer) H.mixer.disconnect();
    H.mixer = null;
    H.orders = null;
    H.audio.close();
    H.audio = null;
  },

  yule_relaySound__deps: ['$YuleHost'],
  yule_relaySound: function(call, sound, value, bytes, size) {
    var copy = bytes && size > 0 ? HEAPU8.slice(bytes, bytes + size) : null;
    YuleHost.relay([call, sound, value, copy]);
  },
});
