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
  location.reload();
});

// Once visited, the site plays offline: the worker keeps this build's files.
if ('serviceWorker' in navigator && location.protocol !== 'file:' && self.origin !== 'null') {
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.info('yuletrain: no offline play:', error.message);
    });
  });
}
