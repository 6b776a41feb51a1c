/*
 * Maps finished key codes to the player's actions and works out the volume that follows from one.
 */
#include "platform/outside_keys.h"

#include "platform/keymap.h"

namespace outside_keys {

Action action_for(uint16_t key_code) {
  // 0 means no key, so it is never compared with the Alt codes.
  if (key_code == 0) return NONE;
  if (key_code == keymap::alt_key('m')) return SOUND_ON_OFF;
  if (key_code == keymap::alt_key('-')) return VOLUME_DOWN;
  if (key_code == keymap::alt_key('=')) return VOLUME_UP;
  if (key_code == keymap::alt_key('p')) return SCREENSHOT;
  if (key_code == keymap::alt_key('s')) return SCALING;
  return NONE;
}

int volume_after(Action action, int percent) {
  if (action == VOLUME_UP) percent += VOLUME_STEP;
  if (action == VOLUME_DOWN) percent -= VOLUME_STEP;
  // From 95, VOLUME_UP gives 105, held to 100.
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

}  // namespace outside_keys
