// The page around the game: what it says while the game loads, when it
// ends, when it cannot start, and the worker that keeps the site for
// playing offline. The game itself is yuletrain.js.
'use strict';

// What tests and the bench can read: frames presented so far, when the first
// picture showed (ms since the page began to load), and whether the game
// stopped (frames=<n>) or ended.
window.yuletrain = {presented: 0, firstPictureAt: 0, stopped: false, ended: false};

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
  var notice = document.getElementById('loading');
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
    document.getElementById('loading').hidden = true;
  },
  onAbort: cannotStart,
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
  document.getElementById('loading').hidden = false;
  var script = document.createElement('script');
  script.src = 'yuletrain.js';
  script.async = true;
  script.onerror = function() { cannotStart('yuletrain.js did not load'); };
  document.body.appendChild(script);
})();

document.getElementById('again').addEventListener('click', function() {
  // A game of one's own, not the replay the address named.
  if (location.hash) location.replace(location.pathname + location.search);
  else location.reload();
});

// Replays. The best game is kept in local storage (base64); a link carries a
// replay in its fragment, #replay= and the bytes packed with zlib, base64url.
var BestGameKey = 'yuletrain.best-game';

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

// The replay the address asks for, unpacked; the game waits for it.
Module.preRun = [function() {
  var found = /^#replay=([A-Za-z0-9_-]*)$/.exec(location.hash);
  if (!found) return;
  Module.addRunDependency('replay');
  var text = found[1].replace(/-/g, '+').replace(/_/g, '/');
  Promise.resolve().then(function() {
    return through(bytesOfBase64(text + '==='.slice((text.length + 3) % 4)),
                   new DecompressionStream('deflate'));
  }).then(function(bytes) {
    window.yuletrain.watch = bytes;
  }, function() {
    document.getElementById('messages').textContent = 'The replay\'s link is damaged or cut short.';
  }).then(function() {
    Module.removeRunDependency('replay');
  });
}];

function bestGame() {
  try {
    var text = localStorage.getItem(BestGameKey);
    return text === null ? null : bytesOfBase64(text);
  } catch (e) {
    return null;
  }
}

// Once the game has ended: the best game, to watch or to send.
new MutationObserver(function() {
  if (!document.getElementById('ended').hidden && bestGame())
    document.getElementById('best-game').hidden = false;
}).observe(document.getElementById('ended'), {attributes: true});

document.getElementById('watch').addEventListener('click', function() {
  linkTo(bestGame()).then(function(link) {
    location.replace(link);
    location.reload();
  });
});

document.getElementById('copy-link').addEventListener('click', function() {
  linkTo(bestGame()).then(function(link) {
    var field = document.getElementById('link');
    field.value = link;
    field.hidden = false;
    field.select();
    if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function() {});
  });
});

// Once visited, the site plays offline: the worker keeps this build's files.
if ('serviceWorker' in navigator && location.protocol !== 'file:' && self.origin !== 'null') {
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.info('yuletrain: no offline play:', error.message);
    });
  });
}
