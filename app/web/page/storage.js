// The data folder's copy in IndexedDB, in the layout of emscripten's IDBFS (one entry a path:
// {timestamp, mode, contents}), read and written here rather than by IDBFS's own sync: only
// normalised paths inside the folder come back, an entry IDBFS would choke on is removed instead
// of stopping every later save, and a write the browser refuses is reported, never taken for one
// that happened.
'use strict';

// eslint-disable-next-line no-unused-vars
const TallowbrineStorage = (() => {
  const STORE = 'FILE_DATA';

  // A key the folder may hold: under it, with no empty, '.' or '..' part (IDBFS would write
  // '/data/../assets/x' or '/assets/x' wherever they point).
  function insideFolder(folder, key) {
    if (typeof key !== 'string' || !key.startsWith(folder + '/')) return false;
    return key.slice(folder.length + 1).split('/').every((part) => part !== '' && part !== '.' && part !== '..');
  }

  const isDate = (t) => t instanceof Date && !Number.isNaN(t.getTime());

  // Why an entry cannot be restored, or null when it can.
  function flaw(folder, key, entry) {
    if (!insideFolder(folder, key)) return 'outside the data folder';
    if (!entry || typeof entry !== 'object') return 'not an entry';
    if (!isDate(entry.timestamp)) return 'its timestamp is not a date';
    if (typeof entry.mode !== 'number' || !(FS.isDir(entry.mode) || FS.isFile(entry.mode))) return 'neither a file nor a folder';
    if (FS.isFile(entry.mode) && !(entry.contents instanceof Uint8Array)) return 'its contents are not bytes';
    return null;
  }

  // Every file and folder under `folder`, by path.
  function localEntries(folder) {
    const out = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = `${dir}/${name}`;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          out.set(path, stat);
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          out.set(path, stat);
        }
      }
    };
    walk(folder);
    return out;
  }

  function entryFor(path, stat) {
    const entry = {timestamp: stat.mtime, mode: stat.mode};
    if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
    return entry;
  }

  // Settles with the transaction: an abort (a full quota, a closed database, a throw of ours)
  // is a failure, with the browser's reason where it gives one.
  function finished(tx, result) {
    let thrown = null;
    const settled = new Promise((resolve, reject) => {
      tx.oncomplete = () => resolve(result);
      tx.onabort = () => reject(tx.error || thrown || new DOMException('the write was aborted', 'AbortError'));
    });
    settled.fail = (e) => {
      thrown = thrown || e;
      try {
        tx.abort();
      } catch (already) {
        // The transaction had ended already; its own outcome stands.
      }
    };
    return settled;
  }

  function removeLocal(path) {
    const stat = FS.stat(path);
    if (FS.isDir(stat.mode)) FS.rmdir(path);
    else FS.unlink(path);
  }

  function writeLocal(path, entry) {
    // IDBFS keeps every folder as an entry of its own, sorted before what it holds.
    const parent = FS.analyzePath(path.slice(0, path.lastIndexOf('/')));
    if (!parent.exists || !FS.isDir(parent.object.mode)) throw new Error('its folder is not there');
    if (FS.isDir(entry.mode)) {
      if (!FS.analyzePath(path).exists) FS.mkdir(path, entry.mode);
    } else {
      FS.writeFile(path, entry.contents, {canOwn: true});
    }
    FS.chmod(path, entry.mode);
    FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
  }

  /// Makes the folder what IndexedDB holds. Answers [{key, why}] for the entries left out, which
  /// are deleted from IndexedDB in the same pass.
  function restore(db, folder) {
    const tx = db.transaction([STORE], 'readwrite');
    const wanted = new Map();
    const dropped = [];
    const read = finished(tx, null);
    tx.objectStore(STORE).openCursor().onsuccess = (event) => {
      const cursor = event.target.result;
      if (!cursor) return;
      const why = flaw(folder, cursor.key, cursor.value);
      if (why) {
        dropped.push({key: String(cursor.key), why});
        cursor.delete();
      } else {
        wanted.set(cursor.key, cursor.value);
      }
      cursor.continue();
    };
    return read.then(() => {
      const local = localEntries(folder);
      // Deepest first, so a folder is empty when its turn comes.
      for (const path of [...local.keys()].reverse()) {
        try {
          if (!wanted.has(path)) removeLocal(path);
        } catch (e) {
          // A folder IndexedDB does not list but still holds files of: it stays.
        }
      }
      // Shallowest first, so a file's folder is there before it.
      for (const path of [...wanted.keys()].sort()) {
        const entry = wanted.get(path);
        const had = local.get(path);
        if (had && had.mtime.getTime() === entry.timestamp.getTime() && had.mode === entry.mode) continue;
        try {
          if (had && FS.isDir(had.mode) !== FS.isDir(entry.mode)) removeLocal(path);
          writeLocal(path, entry);
        } catch (e) {
          // No folder for it, or a file where one should be: left out, and gone from IndexedDB
          // at the next save.
          dropped.push({key: path, why: e instanceof FS.ErrnoError ? `the file system refused it (errno ${e.errno})` : e.message});
        }
      }
      return dropped;
    });
  }

  /// Copies what changed in the folder to IndexedDB and deletes what is gone, in one transaction.
  /// Entries that are not the folder's own or have no usable timestamp are deleted (or written
  /// anew) and answered as [{key, why}]. Rejects with the browser's error when the write fails.
  function save(db, folder) {
    const tx = db.transaction([STORE], 'readwrite');
    const store = tx.objectStore(STORE);
    const dropped = [];
    const done = finished(tx, dropped);
    store.getAllKeys().onsuccess = (keysRead) => {
      const allKeys = keysRead.target.result;
      const stamps = new Map();
      let stampsRead;
      try {
        stampsRead = store.index('timestamp').openKeyCursor();
      } catch (e) {
        done.fail(e);  // not a database IDBFS made
        return;
      }
      stampsRead.onsuccess = (event) => {
        const cursor = event.target.result;
        if (cursor) {
          stamps.set(cursor.primaryKey, cursor.key);
          cursor.continue();
          return;
        }
        // The folder is read now, in the same task as the writes, so it is one moment's state.
        try {
          const local = localEntries(folder);
          for (const key of allKeys) {
            const stamp = stamps.get(key);
            const why = !insideFolder(folder, key) ? 'outside the data folder' : !isDate(stamp) ? 'its timestamp is not a date' : null;
            if (why) {
              dropped.push({key: String(key), why});
              stamps.delete(key);
            }
            if (why || !local.has(key)) store.delete(key);
          }
          for (const [path, stat] of local) {
            const stamp = stamps.get(path);
            if (!stamp || stamp.getTime() !== stat.mtime.getTime()) store.put(entryFor(path, stat), path);
          }
        } catch (e) {
          done.fail(e);
        }
      };
    };
    return done;
  }

  /// Writes every file and folder at once, with no read first: a page being closed runs no more
  /// tasks, so only requests made now reach the disk. Journals no longer in the folder go too,
  /// so a stale one can never roll a newer store back.
  function saveAtOnce(db, folder) {
    const tx = db.transaction([STORE], 'readwrite');
    const store = tx.objectStore(STORE);
    const done = finished(tx, null);
    try {
      for (const [path, stat] of localEntries(folder)) {
        store.put(entryFor(path, stat), path);
        if (!FS.isFile(stat.mode)) continue;
        for (const suffix of ['-journal', '-wal', '-shm']) {
          if (!FS.analyzePath(path + suffix).exists) store.delete(path + suffix);
        }
      }
      if (tx.commit) tx.commit();
    } catch (e) {
      done.fail(e);
    }
    return done;
  }

  return {restore, save, saveAtOnce, insideFolder};
})();
