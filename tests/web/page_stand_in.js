// What the web host's tests need of a page under Node.js: a local storage
// to give or refuse.
mergeInto(LibraryManager.library, {
  test_giveStorage: function() {
    var items = new Map();
    globalThis.localStorage = {
      getItem: function(k) { return items.has(k) ? items.get(k) : null; },
      setItem: function(k, v) { items.set(k, String(v)); },
      removeItem: function(k) { items.delete(k); },
    };
  },
  // Private windows and blocked cookies make every call throw.
  test_refuseStorage: function() {
    var refuse = function() { throw new Error('SecurityError'); };
    globalThis.localStorage = {getItem: refuse, setItem: refuse, removeItem: refuse};
  },
  test_dropStorage: function() {
    delete globalThis.localStorage;
  },
  test_kept__deps: ['$YuleHost'],
  test_kept: function(key) {
    var v = globalThis.localStorage.getItem(UTF8ToString(key));
    return v === null ? 0 : YuleHost.newString(v);
  },
  test_keep: function(key, value) {
    globalThis.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
  },
});
