// The programs' command lines, all read with CLI11 the same way: the same
// --help layout, every option also as --name=value, a repeated option's last
// value, and a bad command line said alike with the same status. Header
// only: the browser version, which links this layer, has no command line
// and no CLI11.
#pragma once

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

namespace program_options {

constexpr int GO_ON = -1;
constexpr int BAD_COMMAND_LINE = 2;

// Reads argv into the options added to app, which was made with the
// program's name. GO_ON to go on; 0 after --help (-h) or --version, which
// print to standard output; BAD_COMMAND_LINE after a bad command line,
// which standard error names after the program's name, with its usage.
inline int read(CLI::App& app, int argc, const char* const* argv, const std::string& version) {
  // A shell alias that gives an option may be followed by the same option.
  for (CLI::Option* option : app.get_options()) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Made again, so that the help lists them after the program's own.
  app.set_help_flag();
  app.set_help_flag("-h,--help", "show this help");
  app.set_version_flag("--version", version, "show the version");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::cerr << app.get_name() << ": " << e.what() << "\n"
              << CLI::Formatter().make_usage(&app, app.get_name())
              << "Run with --help for more information.\n";
    return BAD_COMMAND_LINE;
  }
  return GO_ON;
}

}  // namespace program_options
