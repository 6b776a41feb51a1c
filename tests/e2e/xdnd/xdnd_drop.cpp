// Drags files onto an X window and drops them there, as a file manager does:
// the source side of the X drag-and-drop protocol (XDND), from the enter
// message to the target's word that it has finished, the files handed over
// as a text/uri-list selection. For the window tests, which must drop a file
// on the game the way a player's file manager would.
//
//   xdnd-drop WINDOW PATH...
//
// WINDOW is the target's id (as xdotool prints it). Exit status 0 once the
// target took the drop and said it had finished, 1 when it refused or did
// not answer in time, 2 on a bad command line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long XDND_VERSION = 5;
constexpr auto LIMIT = std::chrono::seconds(60);

Display* display;
Window source, target;
Atom aware, selection, enter, position, status, drop, finished, leave, action_copy, uri_list;

void send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = display;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// The next event, or false at the limit.
bool next_event(XEvent& e, std::chrono::steady_clock::time_point end) {
  while (!XPending(display)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, int(left.count()));
  }
  XNextEvent(display, &e);
  return true;
}

// "file://" and the path, its bytes outside the unreserved ones escaped.
std::string file_uri(const char* path) {
  std::string uri = "file://";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (std::isalnum(*p) || std::strchr("/-._~", *p)) {
      uri += char(*p);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", *p);
      uri += hex;
    }
  }
  return uri;
}

// The version of the protocol the target speaks, 0 when it takes no drops.
long target_version() {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  long version = 0;
  if (XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &type, &format, &items, &after,
                         &data) == Success &&
      data && items == 1 && format == 32)
    version = long(*reinterpret_cast<Atom*>(data));
  if (data) XFree(data);
  return version;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xdnd-drop WINDOW PATH...\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd-drop: cannot open the display\n");
    return 1;
  }
  target = Window(std::strtoul(argv[1], nullptr, 0));
  std::string uris;
  for (int i = 2; i < argc; ++i) uris += file_uri(argv[i]) + "\r\n";
  aware = XInternAtom(display, "XdndAware", False);
  selection = XInternAtom(display, "XdndSelection", False);
  enter = XInternAtom(display, "XdndEnter", False);
  position = XInternAtom(display, "XdndPosition", False);
  status = XInternAtom(display, "XdndStatus", False);
  drop = XInternAtom(display, "XdndDrop", False);
  finished = XInternAtom(display, "XdndFinished", False);
  leave = XInternAtom(display, "XdndLeave", False);
  action_copy = XInternAtom(display, "XdndActionCopy", False);
  uri_list = XInternAtom(display, "text/uri-list", False);

  const long version = std::min(target_version(), XDND_VERSION);
  if (version < 3) {
    std::fprintf(stderr, "xdnd-drop: window %s takes no drops (XdndAware %ld)\n", argv[1], version);
    return 1;
  }
  // The source's window is never shown: it owns the selection and takes the
  // target's answers.
  source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, source, CurrentTime);

  // Over the middle of the target, as the pointer would be.
  XWindowAttributes attributes;
  XGetWindowAttributes(display, target, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  send(enter, version << 24, long(uri_list), None, None);
  send(position, 0, (long(x) << 16) | long(y), CurrentTime, long(action_copy));

  const auto end = std::chrono::steady_clock::now() + LIMIT;
  bool dropped = false;
  for (XEvent e; next_event(e, end);) {
    if (e.type == ClientMessage && e.xclient.message_type == status) {
      if (dropped) continue;
      if (!(e.xclient.data.l[1] & 1)) {
        send(leave, 0, 0, 0, 0);
        std::fprintf(stderr, "xdnd-drop: the window does not take the files\n");
        return 1;
      }
      send(drop, 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      // The target asks for the files, as the drop's list of URIs.
      XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.target == uri_list && r.property != None) {
        XChangeProperty(display, r.requestor, r.property, uri_list, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(display, r.requestor, False, NoEventMask, &reply);
      XFlush(display);
    } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
      // Version 5 says whether the target did anything with the files.
      const bool taken = version < 5 || (e.xclient.data.l[1] & 1);
      if (!taken) std::fprintf(stderr, "xdnd-drop: the window refused the files\n");
      return taken ? 0 : 1;
    }
  }
  std::fprintf(stderr, "xdnd-drop: no answer from the window within %lld seconds\n",
               static_cast<long long>(LIMIT.count()));
  return 1;
}
