// The page around the game: what it says while the game loads, when it
// ends and when it reports a problem. The game itself is yuletrain.js.
'use strict';

// What tests and the bench can read: frames presented so far, when the first
// picture showed (ms since the page began to load), and whether the game
// stopped (frames=<n>) or ended.
window.yuletrain = {presented: 0, firstPictureAt: 0, stopped: false, ended: false};

var Module = {
  print: function(text) { console.log(text); },
  // The game's notes on standard error are notes, not failures.
  printErr: function(text) { console.warn(text); },
  onRuntimeInitialized: function() {
    document.getElementById('loading').hidden = true;
  },
  onAbort: function(what) {
    document.getElementById('loading').textContent = 'Yuletrain could not start: ' + what;
  },
};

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
