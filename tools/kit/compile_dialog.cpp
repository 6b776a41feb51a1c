/*
 * Turns a dialog statement into the bytes of one dialog procedure by walking depth first from the
 * root dialog. Each dialog takes its number on the way down and is filled in on the way back up;
 * args::dialog then joins the finished list.
 */
#include <algorithm>
#include <functional>

#include "compile_parts.h"

namespace kit {
namespace args = format::args;

// A dialog and every dialog its answers lead to, each laid out once however
// many answers lead there. The engine follows answer offsets forward only,
// so an answer that leads back along its own path is an error.
format::Bytes Lowerer::dialog(const Stmt& s, std::vector<format::Mark>& marks) {
  const DialogNode* root = names_.find_dialog(s.dialog, s.target, true);
  if (!root) return {};
  std::vector<args::Dialog> blocks;
  std::map<const DialogNode*, int> index;
  std::vector<const DialogNode*> path;
  std::function<int(const DialogNode*)> visit = [&](const DialogNode* d) -> int {
    auto found = index.find(d);
    if (found != index.end()) return found->second;
    int me = int(blocks.size());
    // Numbered before its answers are visited. If the root leads to X and Y, and X also leads to
    // Y, the root is 0, X is 1 and Y is 2; the root's second answer then finds Y here and reuses
    // 2.
    index[d] = me;
    blocks.push_back({});
    path.push_back(d);
    args::Dialog out;
    out.text = d->has_text ? text(d->text) : "";
    out.records = list(d->records, false);
    std::vector<int> answer_items;
    if (d->answers.size() > 255) report_.error(d->loc, "a dialog holds at most 255 answers");
    if (d->answers.size() > 9)
      report_.warning(d->loc, "only the first nine answers can be chosen (with the keys 1 to 9)");
    for (const Answer& a : d->answers) {
      const DialogNode* next = names_.find_dialog(a.inline_dialog, a.target, true);
      if (!next) continue;
      if (std::find(path.begin(), path.end(), next) != path.end()) {
        report_.error(a.target.loc, "answer leads back to dialog '" + next->name +
                                        "' on its own path; answers can only lead forward");
        continue;
      }
      int target = visit(next);
      out.answers.push_back({text(a.text, ANSWER_COLUMNS), target});
      // Pushed together with the answer itself, so the two lists stay in step when an unresolved
      // or backward answer is skipped.
      answer_items.push_back(map_.item(&a, MapItem::ANSWER, a.loc, "answer " + quoted_start(a.text)));
    }
    const Loc where = d->has_text ? d->text.loc : d->loc;
    out.tag = map_.block_tag(
        map_.item(d, MapItem::BLOCK, where, d->has_text ? "dialog text " + quoted_start(d->text) : "dialog"),
        std::move(answer_items));
    path.pop_back();
    // Stored by index because the nested visits push to blocks and may move its storage; a
    // reference taken earlier could dangle.
    blocks[size_t(me)] = std::move(out);
    return me;
  };
  visit(root);
  format::Bytes b = args::dialog(blocks, &marks);
  if (b.size() > 0xFFFF) report_.error(s.loc, "the dialog is larger than 64 KB");
  return b;
}

}  // namespace kit
