#include "language/dialog.h"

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
      // The answer is a key, not a typed line; the stream hears it as one.
      const char answer[] = {char(chr), 0};
      text_stream_line(TextKind::COMMAND, answer);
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
