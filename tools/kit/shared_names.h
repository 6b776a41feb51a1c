// The finding that two objects on one screen answer to the same name, where
// the parser always takes the first: one walk for build's warnings on the
// source and check's on a game folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct NamedObject {
  std::vector<std::string> names;
  std::vector<long> screens;  // where it may be named; a screen out of range is no screen
  bool everywhere = false;    // it may be named on every screen (it can be carried)
};

// Calls found(screen, first, other, name) for every object `other` that
// shares a name with an earlier object `first` on a screen, by screen, then
// object, then the order of the object's names; each (first, other, name)
// only the first time, and a name that only puts words before one already
// found for the pair (THE ROPE, A ROPE after ROPE: the articles) not at all.
// name is the index in other's names. The engine names the first of the two
// wherever both are at hand.
using SharedNameFound = std::function<void(size_t screen, size_t first, size_t other, size_t name)>;
void find_shared_names(const std::vector<NamedObject>& objects, size_t screens, const SharedNameFound& found);

// Whether an object is at hand on a screen only while it is carried: then
// it takes a shared name from the other object only while it is.
bool there_only_when_carried(const NamedObject& object, size_t screen);

}  // namespace kit
