// The pictures that come in files of their own: the title (begin.gfx), the
// final screen (END.gfx) and the five end-message pictures (end1.gfx ..
// end5.gfx). Each is one Picture record, read whole when it is shown.
#pragma once

#include "display/fatal.h"
#include "format/format.h"

// Reads the file into a block of its own, draws it and gives the block back.
// The program ends, with the message of the picture's kind and the step that
// failed, when there is no memory, no file or too few bytes in it.
void load_gfx(format::GameFile file);
// Reads every one of them as load_gfx would, drawing nothing: false, with the
// file's name and what is wrong, at the first that load_gfx would end the
// game on.
bool check_gfx_files(Fault& fault);
