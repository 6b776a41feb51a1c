// The program's side of the glue between web.cpp and the page. Each running
// program gets, as Module.veldraskPage, the page's hooks for its own run
// (page.js); a run the page has replaced simply never wakes up again.
//
// vk_wait_key and vk_sleep suspend the program (Asyncify) until the page calls
// back. Wake-ups go through callUserCallback so that an exit during the rest
// of the run ends it cleanly instead of surfacing as an uncaught exception.

mergeInto(LibraryManager.library, {
  vk_wait_key__deps: ['$callUserCallback'],
  vk_wait_key: function (codeBuf, keyBuf, bufSize) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['veldraskPage'].waitKey(function (ev) {
        callUserCallback(function () {
          stringToUTF8(ev.code, codeBuf, bufSize);
          stringToUTF8(ev.key, keyBuf, bufSize);
          wakeUp(ev.modifiers);
        });
      });
    });
  },

  vk_sleep__deps: ['$callUserCallback'],
  vk_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['veldraskPage'].sleep(ms, function () {
        callUserCallback(wakeUp);
      });
    });
  },

  vk_present: function (pixels, dac, mode) {
    Module['veldraskPage'].present(HEAPU8, pixels, dac, mode);
  },

  vk_tone: function (hz) {
    Module['veldraskPage'].tone(hz);
  },

  vk_outside_key: function (action) {
    Module['veldraskPage'].outsideKey(action);
  },

  vk_console: function (text) {
    Module['veldraskPage'].console(UTF8ToString(text));
  },

  vk_fatal: function (text) {
    Module['veldraskPage'].fatal(UTF8ToString(text));
  },

  vk_text: function (kind, text) {
    Module['veldraskPage'].text(kind, UTF8ToString(text));
  },

  // The page may not listen at all: the program then sets no story listener.
  vk_story_wanted: function () {
    return Module['veldraskPage'].story ? 1 : 0;
  },

  vk_story: function (event, a, b, c, d) {
    Module['veldraskPage'].story(event, a >>> 0, b >>> 0, c >>> 0, d);
  },

  vk_exit: function (code) {
    Module['veldraskPage'].exit(code);
  },

  vk_title: function (text) {
    Module['veldraskPage'].title(UTF8ToString(text));
  },

  vk_notice: function (text) {
    Module['veldraskPage'].notice(UTF8ToString(text));
  },

  vk_saves_written: function () {
    Module['veldraskPage'].savesWritten();
  },

  vk_reload_done: function (outcome) {
    Module['veldraskPage'].reloadDone(outcome);
  },
});
