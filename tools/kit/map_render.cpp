// Graphviz's library lays out and renders the world map. The kit builds
// without it; then only the DOT text can be written.
#include "world_map.h"

#if VELDRASK_HAVE_GRAPHVIZ
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#if defined(__SANITIZE_ADDRESS__)
// Graphviz, and the font and drawing libraries it loads to draw PNG and SVG,
// keep caches for the life of the process and never free them; a kit built
// with the address sanitizer would report them as leaks of its own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgvc.so\nleak:libcgraph.so\nleak:libgvplugin\nleak:libfontconfig.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libpango\nleak:libcairo.so\nleak:libharfbuzz.so\n";
}
#endif
#endif

namespace kit {

#if VELDRASK_HAVE_GRAPHVIZ

bool have_graphviz() { return true; }

namespace {
std::string graphviz_errors;

// Graphviz reports on standard error unless told otherwise; its complaints
// become part of the one message the kit gives.
int keep_error(char* message) {
  graphviz_errors += message;
  return 0;
}
}  // namespace

bool render_dot(const std::string& dot, const std::string& format, std::string& out, std::string& error) {
  graphviz_errors.clear();
  agseterrf(keep_error);
  agseterr(AGERR);
  GVC_t* gvc = gvContext();
  if (!gvc) {
    error = "Graphviz could not start";
    return false;
  }
  Agraph_t* g = agmemread(dot.c_str());
  bool ok = g != nullptr;
  if (ok) ok = gvLayout(gvc, g, "dot") == 0;
  char* data = nullptr;
  unsigned int length = 0;
  if (ok) ok = gvRenderData(gvc, g, format.c_str(), &data, &length) == 0 && data;
  if (ok) out.assign(data, length);
  if (data) gvFreeRenderData(data);
  if (g) {
    gvFreeLayout(gvc, g);
    agclose(g);
  }
  gvFreeContext(gvc);
  if (!ok) {
    while (!graphviz_errors.empty() && graphviz_errors.back() == '\n') graphviz_errors.pop_back();
    error = "Graphviz could not draw the map as " + format +
            (graphviz_errors.empty() ? std::string(" (is its plugin for it installed?)")
                                     : ": " + graphviz_errors);
  }
  return ok;
}

#else

bool have_graphviz() { return false; }

bool render_dot(const std::string&, const std::string&, std::string&, std::string& error) {
  error = "this veldrask-kit was built without Graphviz";
  return false;
}

#endif

}  // namespace kit
