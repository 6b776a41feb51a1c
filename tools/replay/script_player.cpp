#include "script_player.h"

#include <cstdio>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace script_player {

namespace {

using key_script::Item;

struct Player {
  std::vector<Item> items;
  size_t next = 0;
  std::string snap_dir;
  Judge judge = nullptr;
  unsigned failed_actions = 0;  // snapshots not written, reloads not taken
};

Player player;

void snap(const std::string& name) {
  if (player.snap_dir.empty()) return;
  std::string path = player.snap_dir;
  if (path.back() != '/') path += '/';
  path += name + ".png";
  if (!headless::write_snapshot(path)) {
    std::fprintf(stderr, "veldrask-replay: cannot write %s\n", path.c_str());
    ++player.failed_actions;
  }
}

bool holds(const Item& item) { return !player.judge || player.judge(item); }

// One key, or one reload, at a time: the backend hands the game a reload
// it can take before the items after it act.
void key_wanted() {
  while (player.next < player.items.size()) {
    const Item& item = player.items[player.next++];
    switch (item.kind) {
      case Item::SNAP:
        snap(item.name);
        break;
      case Item::WAIT:
        wait_ms(item.ms);
        break;
      case Item::EXPECT:
        if (!holds(item)) exit_process(key_script::EXPECTATION_FAILED);
        break;
      case Item::RELOAD:
        headless::request_reload(item.name);
        return;
      case Item::KEY:
        headless::push_key(item.code);
        return;
    }
  }
  snap("final");
  exit_process(headless::OUT_OF_KEYS);
}

int exiting(int code) {
  // The expectations the script makes before its next key are judged when
  // the game exits instead of reading that key.
  for (; player.next < player.items.size(); ++player.next) {
    const Item& item = player.items[player.next];
    if (item.kind == Item::KEY) break;
    if (item.kind == Item::EXPECT && !holds(item)) {
      ++player.next;
      code = key_script::EXPECTATION_FAILED;
      break;
    }
  }
  // The game played on past an action of the script that failed; the
  // replay as a whole did not do what the script asked.
  if ((code == 0 || code == headless::OUT_OF_KEYS) && player.failed_actions > 0) {
    std::fprintf(stderr, "veldrask-replay: %u action%s of the key script failed\n", player.failed_actions,
                 player.failed_actions == 1 ? "" : "s");
    code = key_script::ACTION_FAILED;
  }
  return code;
}

void reload_failed(headless::ReloadFailure failure, const std::string& folder, const char* why) {
  if (failure == headless::ReloadFailure::NO_FOLDER) {
    std::fprintf(stderr, "veldrask-replay: cannot change to directory %s for the reload\n", folder.c_str());
  } else {
    std::fprintf(stderr,
                 "veldrask-replay: the reload of %s failed%s%s%s; the game plays on with the files it had\n",
                 folder.c_str(), why ? " (" : "", why ? why : "", why ? ")" : "");
  }
  ++player.failed_actions;
}

}  // namespace

void start(std::vector<Item> items, const std::string& snap_dir, Judge judge) {
  player = Player{std::move(items), 0, snap_dir, judge, 0};
  headless::set_key_wanted_handler(key_wanted);
  headless::set_exiting_handler(exiting);
  headless::set_reload_failed_handler(reload_failed);
}

}  // namespace script_player
