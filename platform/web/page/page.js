// The page around the game: what it says while the game loads, when it
// ends, when it cannot start or is given a link that holds no game, the bar
// beside the picture (notices, scores, the touch player's controls), and
// the worker that keeps the site for playing offline. The game itself is
// yuletrain.js; host.js is its side of the page.
'use strict';

// What the game's side and the tests share with the page: frames presented
// so far, when the first picture showed (ms since the page began to load),
// whether the game stopped (frames=<n>) or ended; `tell` and `scored` are
// the page's to the game, `endGame` the game's to the page.
window.yuletrain = {presented: 0, firstPictureAt: 0, stopped: false, ended: false};

function element(id) {
  return document.getElementById(id);
}

// ---------------------------------------------------------------- the bar

// Notices go in the bar, which takes room from the picture only while it
// shows something; each can be dismissed. A few at most: a flood of them
// would leave no room for the game.
var MostNotices = 4;

function tell(line) {
  var list = element('messages');
  if (list.childElementCount >= MostNotices) list.firstElementChild.remove();
  var notice = document.createElement('p');
  notice.textContent = line;
  var dismiss = document.createElement('button');
  dismiss.type = 'button';
  dismiss.textContent = '×';
  dismiss.setAttribute('aria-label', 'Dismiss');
  dismiss.addEventListener('click', function() { notice.remove(); });
  notice.appendChild(dismiss);
  list.appendChild(notice);
}
window.yuletrain.tell = tell;

// The score of each game and the best, which a phone's browser and an
// installed app show nowhere else. A score of -1: the best as read at start.
var bestBefore = 0;

function scored(score, best) {
  var line = element('scores');
  var beaten = score >= 0 && score === best && score > bestBefore;
  bestBefore = best;
  if (score < 0) return;
  line.textContent = 'Score ' + score + ' · Best ' + best + (beaten ? ' ' : '');
  if (beaten) line.appendChild(document.createElement('strong')).textContent = 'New best!';
  line.hidden = false;
}
window.yuletrain.scored = scored;

// While the game shows, a touch player has what the keys give others.
new MutationObserver(function() {
  document.body.classList.toggle('playing', !element('screen').hidden);
}).observe(element('screen'), {attributes: true, attributeFilter: ['hidden']});

// The whole screen where the browser gives it, and only while it is not.
function offerFullScreen() {
  element('full-screen').hidden = !document.fullscreenEnabled || !!document.fullscreenElement;
}
offerFullScreen();
document.addEventListener('fullscreenchange', offerFullScreen);
element('full-screen').addEventListener('click', function() {
  document.documentElement.requestFullscreen().catch(function() {});
});

element('end').addEventListener('click', function() {
  if (window.yuletrain.endGame) window.yuletrain.endGame();
});

// ---------------------------------------------------------------- start

// Why the game could not start, in a player's words, with what to do.
function whyNotStarted() {
  if (started) return 'Yuletrain stopped on an error. Reload the page to play again.';
  if (location.protocol === 'file:') {
    return 'Yuletrain cannot start from a file on this computer: a browser lets a page ' +
           'load its game only from a web server. Serve this folder over http (for example ' +
           'with "python3 -m http.server" inside it) and open the address it gives.';
  }
  // A sandboxed frame gives the page no origin of its own, and with it no
  // right to load the game's files.
  if (self.origin === 'null') {
    return 'This frame keeps Yuletrain from loading its files. Open the game in a tab of its own.';
  }
  return 'Yuletrain could not load all of its files. Check the connection and reload the page.';
}

var started = false;
var failed = false;
function cannotStart(detail) {
  if (detail) console.error('yuletrain:', detail);
  if (failed) return;
  failed = true;
  var notice = element('loading');
  notice.textContent = whyNotStarted();
  notice.hidden = false;
  if (location.protocol === 'file:' || self.origin === 'null') return;
  var again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'Reload';
  again.addEventListener('click', function() { location.reload(); });
  notice.appendChild(document.createElement('br'));
  notice.appendChild(again);
  again.focus();
}

var Module = {
  print: function(text) { console.log(text); },
  // The game's notes on standard error (no settings kept yet, say) are notes
  // to whoever looks, not faults of the page.
  printErr: function(text) { console.info(text); },
  onRuntimeInitialized: function() {
    started = true;
    element('loading').hidden = true;
  },
  onAbort: cannotStart,
  // The game refuses a replay it cannot play before it opens its window,
  // ending with code 2 as the desktop's --watch does (it says why on
  // standard error); a game that runs leaves its first wait with 0.
  quit: function(status, thrown) {
    if (status === 2 && linkGiven && element('screen').hidden)
      refuse('What it carries is not a replay this Yuletrain can play.');
    throw thrown;
  },
};

// A file of the game that does not come ends its start in a rejected fetch
// or a failed script, not in an abort.
window.addEventListener('unhandledrejection', function(event) {
  if (!started) cannotStart(event.reason);
});
window.addEventListener('error', function(event) {
  if (!started) cannotStart(event.message);
});

(function loadGame() {
  // A page from a file, or in a frame that takes its origin away, may load
  // no file of its own, and its failures are kept from the page.
  if (location.protocol === 'file:' || self.origin === 'null') return cannotStart();
  element('loading').hidden = false;
  var script = document.createElement('script');
  script.src = 'yuletrain.js';
  script.async = true;
  script.onerror = function() { cannotStart('yuletrain.js did not load'); };
  document.body.appendChild(script);
})();

// A game of one's own, not the replay the address named.
function playAfresh() {
  if (location.hash) location.replace(location.pathname + location.search);
  else location.reload();
}
element('again').addEventListener('click', playAfresh);
element('play').addEventListener('click', playAfresh);

// ---------------------------------------------------------------- replays

// The best game is kept in local storage (base64); a link carries a replay
// in its fragment, #replay= and the bytes packed with zlib, base64url.
var BestGameKey = 'yuletrain.best-game';
// The largest replay file there is: unpacking stops past it.
var MostReplayBytes = 64 * 1024 * 1024;

function bytesOfBase64(text) {
  return Uint8Array.from(atob(text), function(c) { return c.charCodeAt(0); });
}

function through(bytes, stream) {
  return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer()
      .then(function(buffer) { return new Uint8Array(buffer); });
}

function linkTo(bytes) {
  return through(bytes, new CompressionStream('deflate')).then(function(packed) {
    var text = btoa(String.fromCharCode.apply(null, packed));
    text = text.replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return location.origin + location.pathname + location.search + '#replay=' + text;
  });
}

// The bytes a link packs, read piece by piece and no further than any
// replay goes; a refusal says why.
function unpacked(packed) {
  var reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  var pieces = [];
  var size = 0;
  function more() {
    return reader.read().then(function(got) {
      if (got.done) return joined(pieces, size);
      size += got.value.length;
      if (size > MostReplayBytes) {
        reader.cancel().catch(function() {});
        throw {refusal: 'It unpacks to more than the largest replay there can be (64 MiB).'};
      }
      pieces.push(got.value);
      return more();
    });
  }
  return more();
}

function joined(pieces, size) {
  var bytes = new Uint8Array(size);
  var at = 0;
  pieces.forEach(function(piece) {
    bytes.set(piece, at);
    at += piece.length;
  });
  return bytes;
}

// Says on the page that the address's link holds no game, and offers one.
var refused = false;
function refuse(why) {
  if (refused) return;
  refused = true;
  element('loading').hidden = true;
  element('refused-why').textContent = why;
  element('refused').hidden = false;
  element('play').focus();
}

// The replay the address asks for, unpacked; the game waits for it, and
// does not start when the link holds none.
var linkGiven = false;
Module.preRun = [function() {
  var found = /^#replay=([A-Za-z0-9_-]*)$/.exec(location.hash);
  if (!found) return;
  linkGiven = true;
  Module.addRunDependency('replay');
  var text = found[1].replace(/-/g, '+').replace(/_/g, '/');
  Promise.resolve().then(function() {
    return unpacked(bytesOfBase64(text + '==='.slice((text.length + 3) % 4)));
  }).then(function(bytes) {
    window.yuletrain.watch = bytes;
    Module.removeRunDependency('replay');
  }, function(error) {
    refuse(error && error.refusal ? error.refusal : 'It is damaged or cut short.');
  });
}];

function fnv1a(bytes) {
  var hash = 2166136261;
  for (var i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 16777619) >>> 0;
  return hash;
}

// Enough of a replay's reading to know that a kept one is whole (its
// lengths and its sum) before it is offered; the game itself reads the rest.
// Its final score, or -1.
function scoreOfWholeReplay(bytes) {
  if (!bytes || bytes.length < 27) return -1;
  var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== 'YTRP') return -1;
  if (view.getUint16(4, true) !== 1 || bytes[6] > 32) return -1;
  var at = 7 + bytes[6];  // seed, frames, score, input length
  if (at + 16 > bytes.length) return -1;
  var frames = view.getUint32(at + 4, true);
  var end = at + 16 + view.getUint32(at + 12, true) + 4 * Math.floor(frames / 61);
  if (end + 4 !== bytes.length || view.getUint32(at + 8, true) > 2147483647) return -1;
  if (fnv1a(bytes.subarray(0, end)) !== view.getUint32(end, true)) return -1;
  return view.getUint32(at + 8, true);
}

function bestGame() {
  try {
    var text = localStorage.getItem(BestGameKey);
    return text === null ? null : bytesOfBase64(text);
  } catch (e) {
    return null;
  }
}

// Once the game has ended: the best game, to watch or to send, when it is
// whole; a damaged one is said.
new MutationObserver(function() {
  if (element('ended').hidden) return;
  var bytes = bestGame();
  if (!bytes) return;
  var score = scoreOfWholeReplay(bytes);
  element('best-game-damaged').hidden = score >= 0;
  element('best-game').hidden = score < 0;
  element('watch').textContent = 'Watch your best game (' + score + ' points)';
  element('share').hidden = !navigator.share;
}).observe(element('ended'), {attributes: true, attributeFilter: ['hidden']});

element('watch').addEventListener('click', function() {
  linkTo(bestGame()).then(function(link) {
    location.replace(link);
    location.reload();
  });
});

// The link goes in its field, which held its room all along, and to the
// clipboard where the browser allows it.
element('copy-link').addEventListener('click', function() {
  linkTo(bestGame()).then(function(link) {
    var field = element('link');
    field.value = link;
    element('link-row').classList.remove('held');
    field.select();
    var copied = element('copied');
    copied.textContent = '';
    if (!navigator.clipboard) return;
    navigator.clipboard.writeText(link).then(function() {
      copied.textContent = 'Copied';
    }, function() {
      copied.textContent = 'Selected';
    });
  });
});

element('share').addEventListener('click', function() {
  linkTo(bestGame()).then(function(link) {
    return navigator.share({title: 'Yuletrain', text: 'My best game of Yuletrain', url: link});
  }).catch(function() {});
});

// ---------------------------------------------------------------- offline

// Once visited, the site plays offline: the worker keeps this build's files.
if ('serviceWorker' in navigator && location.protocol !== 'file:' && self.origin !== 'null') {
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.info('yuletrain: no offline play:', error.message);
    });
  });
}
