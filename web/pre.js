// Runs inside the game's loader, before the game starts: the browser's side of the data folder
// and of the command line.
//
// The data folder (preferences, the save file, ghosts, the board) is /data/quarterturn, a
// folder whose files IndexedDB keeps. It is read back whole before the game starts. A file the
// game replaces asks for the folder to be written through after the frame (qtPersistSoon);
// files changed in other ways (the board's database) are written through at least every few
// seconds. A write-through copies the folder as it stands between two frames and stores its
// changes in one IndexedDB transaction, so a closed tab keeps either the old or the new file,
// as a crash does on the desktop.

(function () {
  var DATA_ROOT = '/data';

  // Only the options a player may sensibly put in a link: ?free, ?level=12.
  function argumentsFromQuery() {
    var args = [];
    var query = typeof location !== 'undefined' ? location.search : '';
    var params = new URLSearchParams(query);
    if (params.has('free')) args.push('--free');
    var level = params.get('level');
    if (level !== null && /^[0-9]{1,3}$/.test(level)) args.push('--level', level);
    return args;
  }
  if (!Module.arguments) Module.arguments = argumentsFromQuery();

  var syncing = false;
  var again = false;
  var waiters = [];
  function writeThrough() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function done(err) {
      if (err) console.error('[storage] cannot keep the data folder in the browser: ' + err);
      if (again) {
        again = false;
        FS.syncfs(false, done);
        return;
      }
      syncing = false;
      Module.qtStoredCount = (Module.qtStoredCount || 0) + 1;
      var w = waiters;
      waiters = [];
      w.forEach(function (f) { f(); });
    });
  }
  var soon = false;
  var lastWrite = 0;
  var WRITE_EVERY_MS = 5000;
  Module.qtPersistSoon = function () { soon = true; };
  // Called by the game after every frame.
  Module.qtAfterFrame = function () {
    var now = Date.now();
    if (!soon && now - lastWrite < WRITE_EVERY_MS) return;
    soon = false;
    lastWrite = now;
    writeThrough();
  };
  // Resolves once every write asked for so far has reached IndexedDB.
  Module.qtStorageSettled = function () {
    if (soon) {
      soon = false;
      writeThrough();
    }
    if (!syncing) return Promise.resolve();
    return new Promise(function (resolve) { waiters.push(resolve); });
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = DATA_ROOT;
    FS.mkdir(DATA_ROOT);
    try {
      FS.mount(IDBFS, {}, DATA_ROOT);
    } catch (e) {
      console.error('[storage] no IndexedDB; progress lasts only until the page closes: ' + e);
      return;
    }
    addRunDependency('qt-data-folder');
    FS.syncfs(true, function (err) {
      if (err) console.error('[storage] cannot read the data folder from the browser: ' + err);
      removeRunDependency('qt-data-folder');
    });
  });

  // A tab being hidden may be the last chance to write (phones discard background tabs).
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden' && Module.calledRun) writeThrough();
    });
  }
})();
