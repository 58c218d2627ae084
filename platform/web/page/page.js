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
  location.reload();
});
