// The replay's key script played on the headless backend: each time the game
// wants a key, the items before the next key act (snapshots, waits,
// expectations, a reload asked for), then that key is the one it reads.
#pragma once

#include <string>
#include <vector>

#include "key_script.h"

namespace script_player {

// Judges an EXPECT item: true when the game did what it says; when false, it
// has said why.
using Judge = bool (*)(const key_script::Item& item);

// Plays items from the game's first key on. Snapshots go into snap_dir
// (none are written when it is empty); expectations are judged by judge,
// passed over when it is null. When
// the script has no key left, final.png is snapped and the replay ends with
// headless::OUT_OF_KEYS. The status the process ends with tells what went
// wrong: EXPECTATION_FAILED when an expectation failed (those still waiting
// when the game ends are judged then), ACTION_FAILED when it would have
// ended well but a snapshot or a reload failed.
void start(std::vector<key_script::Item> items, const std::string& snap_dir, Judge judge);

}  // namespace script_player
