// The measurements in a real window: the desktop game under Xvfb, keys sent
// with xdotool. Prints what it measures and appends "name value" lines to the
// results file. Returns 0 also when Xvfb or xdotool is missing (then it
// says so and measures nothing); 1 when the game, the demo or the probe has
// not been built in build_dir.
#pragma once

#include <string>

namespace bench {

// parts: any of "startup", "compare", "latency", "idle", "tones", "walk";
// empty: all of them. "compare" needs VELDRASK_BENCH_BASELINE, the build
// folder of the build to compare with.
int desktop(const std::string& build_dir, const std::string& walkthrough, const std::string& results,
            const std::string& parts = "");

}  // namespace bench
