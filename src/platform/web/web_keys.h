// Browser keyboard events to the BIOS key codes the engine reads. Pure
// translation, no browser calls, so the native tests can run every case.
#pragma once

#include <cstdint>

namespace web_keys {

// Modifier bits of a key event, as the page's glue packs them.
constexpr unsigned SHIFT = 1;
constexpr unsigned CTRL = 2;
constexpr unsigned ALT = 4;
constexpr unsigned META = 8;
constexpr unsigned ALTGR = 16;  // AltGraph: a character key's layout level, not Ctrl+Alt

// `code` is KeyboardEvent.code (the physical key, named after its place on a
// US keyboard: "KeyA", "Numpad7"), `key` is KeyboardEvent.key in UTF-8 (what
// the layout and NumLock make of it: "a", "A", "7", "Home"). Either may be
// empty. Returns 0 when the event is no key for the game: a modifier alone, a
// dead key, a browser shortcut with Meta, a character without a code page 437
// form, or a combination the BIOS gives nothing for.
uint16_t translate(const char* code, const char* key, unsigned modifiers);

}  // namespace web_keys
