#include "shared_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace kit {

// On a screen are its own objects and the ones present everywhere. Going
// through all of them for every screen grows with screens times objects, so
// a screen looks at its own objects and at the everywhere objects that share
// one of their names. A name that only everywhere objects hold gives the same
// findings on every screen where no object of the screen's own holds it, and
// a finding is told once: such a name is looked at on the first of those
// screens only. The findings, and their order, are those of the plain walk.
void find_shared_names(const std::vector<NamedObject>& objects, size_t screens,
                       const SharedNameFound& found) {
  std::vector<std::vector<size_t>> own(screens);
  std::map<std::string, std::vector<size_t>> everywhere_named;  // name -> its everywhere holders, in order
  for (size_t i = 0; i < objects.size(); ++i) {
    const NamedObject& o = objects[i];
    if (o.everywhere) {
      for (const std::string& name : o.names) {
        std::vector<size_t>& holders = everywhere_named[name];
        if (holders.empty() || holders.back() != i) holders.push_back(i);
      }
      continue;
    }
    for (long s : o.screens)
      if (s >= 0 && size_t(s) < screens) own[size_t(s)].push_back(i);
  }
  for (std::vector<size_t>& list : own) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }

  std::set<std::string> pending;  // names of everywhere objects not yet looked at on their own
  for (const auto& entry : everywhere_named) pending.insert(entry.first);
  std::set<std::tuple<size_t, size_t, std::string>> told;
  // Whether a name of the pair ends in one told for it already, after a space.
  auto longer_form = [&told](size_t first, size_t other, const std::string& name) {
    for (size_t space = name.find(' '); space != std::string::npos; space = name.find(' ', space + 1))
      if (told.count({first, other, name.substr(space + 1)})) return true;
    return false;
  };
  for (size_t s = 0; s < screens; ++s) {
    std::set<std::string> looked_at;  // names whose holders on this screen are all in `present`
    std::vector<size_t> present = own[s];
    for (size_t i : own[s])
      for (const std::string& name : objects[i].names) {
        if (!looked_at.insert(name).second) continue;
        if (auto e = everywhere_named.find(name); e != everywhere_named.end())
          present.insert(present.end(), e->second.begin(), e->second.end());
      }
    for (auto n = pending.begin(); n != pending.end();) {
      if (looked_at.count(*n)) {
        ++n;
        continue;
      }
      const std::vector<size_t>& holders = everywhere_named[*n];
      present.insert(present.end(), holders.begin(), holders.end());
      looked_at.insert(*n);
      n = pending.erase(n);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());

    std::map<std::string, size_t> first;  // name -> the first object holding it
    for (size_t i : present) {
      const NamedObject& o = objects[i];
      for (size_t k = 0; k < o.names.size(); ++k) {
        const std::string& name = o.names[k];
        // Its other names meet here what they met where they were looked at.
        if (o.everywhere && !looked_at.count(name)) continue;
        auto [at, fresh] = first.emplace(name, i);
        if (fresh || at->second == i || longer_form(at->second, i, name) ||
            !told.emplace(at->second, i, name).second)
          continue;
        found(s, at->second, i, k);
      }
    }
  }
}

bool there_only_when_carried(const NamedObject& object, size_t screen) {
  return object.everywhere &&
         std::find(object.screens.begin(), object.screens.end(), long(screen)) == object.screens.end();
}

}  // namespace kit
