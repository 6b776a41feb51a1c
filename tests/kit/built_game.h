// A game folder built by the kit from a source text, as the tests of the
// kit's tools start from one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "compile.h"

// Fails the test when the source does not build; call it inside
// ASSERT_NO_FATAL_FAILURE. files keeps what the build made (its source map).
inline void build_game(const std::filesystem::path& folder, const char* source, kit::GameFiles& files) {
  kit::Diagnostics diags;
  ASSERT_TRUE(kit::compile_text("t.vgs", source, ".", diags, files)) << diags.text();
  kit::write_game(folder.string(), files);
}
