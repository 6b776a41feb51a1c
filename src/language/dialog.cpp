#include "language/dialog.h"

#include <cstdio>

#include "base/story.h"
#include "display/beep.h"
#include "display/fatal.h"
#include "display/text.h"
#include "display/text_stream.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

constexpr unsigned MAX_ANSWER_KEYS = 9;

// Runs the block's records; position moves past them to the end word.
ProcResult run_records(const ArgBlock& block, size_t& position) {
  for (size_t k = 0; block.u16(position) > k; ++k, position += DIALOG_RECORD_SIZE) {
    uint16_t number = block.u16(position + 2);
    // The same test the command runner makes: no call through an empty slot.
    if (!internal_function(number)) {
      fatal_errorf(
          "****Data file error: Reference to non existing internal function %u\nwhile in in_p_dialog\n",
          unsigned(number));
    }
    ProcResult result = call_nested(number, block, position + DIALOG_RECORD_ARGS);
    if (result != ProcResult::GO_ON) return result;
  }
  return ProcResult::GO_ON;
}

// "2: Nobody." for the second answer, on one line: the line breaks the
// answer printed with are spaces here, and a run of spaces (those that
// set the answer off from its digit among them) is one.
struct AnswerLine {
  char text[TEXT_LINE_BYTES + 1];
};
AnswerLine answer_line(const ArgBlock& block, size_t position, unsigned answer) {
  for (unsigned j = 0; j < answer; ++j) {
    size_t length = 0;
    block.text(position, &length);
    position += length + 1;
  }
  AnswerLine line{};
  size_t n = size_t(std::snprintf(line.text, sizeof line.text, "%u: ", answer + 1));
  for (const char* c = block.text(position); *c != 0 && n < TEXT_LINE_BYTES; ++c) {
    const uint8_t letter = *c == '\n' ? ' ' : uint8_t(*c);
    if (letter < format::FONT_FIRST_CHAR || letter > format::FONT_LAST_CHAR) continue;
    if (letter == ' ' && line.text[n - 1] == ' ') continue;
    line.text[n++] = char(letter);
  }
  line.text[n] = 0;
  return line;
}

}  // namespace

ProcResult in_p_dialog(const ArgBlock& block) {
  story_dialog(block.context.object, uint32_t(block.start), 0, 0);
  size_t text_length = 0;
  print_text(block.text(0, &text_length));
  size_t position = text_length + 1;
  ProcResult result = run_records(block, position);
  if (result != ProcResult::GO_ON) return result;

  position += 2;  // the end word
  unsigned count = block.u8(position++);
  if (count == 0) return ProcResult::GO_ON;
  const size_t answers = position;
  for (unsigned j = 0; j < count; ++j) {
    print_char(char('1' + j));
    print_char(')');
    size_t length = 0;
    print_text(block.text(position, &length));
    position += length + 1;
  }
  text_stream_flush();
  const size_t offsets = position;

  for (;;) {
    const uint16_t code = read_key();
    const uint8_t chr = key::chr(code);
    if (chr >= '1' && chr <= '0' + MAX_ANSWER_KEYS && unsigned(chr - '0') <= count) {
      // The answer is a key, not a typed line; the stream hears it as one,
      // with the words it gave.
      text_stream_line(TextKind::COMMAND, answer_line(block, answers, unsigned(chr - '1')).text);
      uint16_t target = block.u16(offsets + 2 * size_t(chr - '1'));
      story_dialog(block.context.object, uint32_t(block.start), unsigned(chr - '0'),
                   uint32_t(block.start + target));
      // A sub-dialog is one more nesting level: a corrupt offset that leads
      // back cannot deepen the stack without limit.
      return call_nested(format::P_DIALOG, block, target);
    }
    if (popup_key(code, PopupPlace::CONVERSATION) == PopupEnd::NOT_POPUP) beep_wrong_key();
  }
}
