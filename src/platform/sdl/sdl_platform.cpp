// The desktop backend: a window showing the 320x200 picture through the DAC,
// the keyboard turned into BIOS codes, and real time for the display's
// retraces and the game's waits.
// The game has a main() of its own; SDL is started by platform_init.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/live.h"
#include "platform/machine.h"
#include "platform/outside_keys.h"
#include "platform/platform.h"
#include "platform/save_places.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/scale.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/settings.h"
#include "platform/sdl/start_up.h"
#include "platform/stdio/files.h"
#include "platform/whole_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELDRASK_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDRASK_LEAK_CHECKS 1
#endif
#endif
#ifdef VELDRASK_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// What the display, input and sound libraries allocate while they start they
// keep for the whole process, and some of them are unloaded before exit,
// which leaves the leak checker of a sanitized build nothing to name them by.
// Their start is left out of the check; everything of ours stays in it.
struct SystemLibrariesStarting {
#ifdef VELDRASK_LEAK_CHECKS
  SystemLibrariesStarting() { __lsan_disable(); }
  ~SystemLibrariesStarting() { __lsan_enable(); }
#endif
};

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 320, HEIGHT = 200;
// The monitors of the time showed 320x200 on a 4:3 tube: every pixel 1.2
// times as tall as it is wide.
constexpr int SHOWN_HEIGHT = 240;
// Room left for the title bar and the frame when choosing the first size.
constexpr int DECORATION_ALLOWANCE = 64;
// How long an Alt press may wait for its text before it counts as an Alt key.
constexpr int ALT_TEXT_WAIT_MS = 30;
// How long a notice stays in the window's title.
constexpr auto NOTICE_TIME = std::chrono::milliseconds(2500);
constexpr const char* TITLE = "Veldrask";
// The game may name its window (set_window_title); a notice shows after that
// name and goes back to it.
std::string window_title = TITLE;

using sdl_settings::Scaling;

struct Display {
  SDL_Window* window = nullptr;
  // Either the picture is scaled on the CPU straight into the window's own
  // surface (to_surface), or a renderer scales a 320x200 texture: the GPU's
  // when the player asks for it, or where the video driver has no surface.
  bool to_surface = false;
  SDL_Surface* painted = nullptr;  // the surface whose bars are black already
  int painted_w = 0, painted_h = 0;
  std::vector<int> column_of;  // picture column shown by each window column
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0, texture_h = 0;
  sdl_scale::SharpCache sharp;
  Clock::time_point start;
  int mode = 3;
  uint8_t dac[768] = {};
  // What is on the screen now, to present only when something changed.
  uint8_t shown_pixels[WIDTH * HEIGHT] = {};
  uint8_t shown_dac[768] = {};
  bool shown_valid = false;
  machine::TimerPort timer;
  sdl_keys::KeyAssembler keys;
  sdl_settings::Settings settings;
  std::string settings_path;
  std::string save_place;                         // absolute, from the start on
  std::optional<Clock::time_point> notice_until;  // a notice is in the title
  std::string notice;
  std::optional<Clock::time_point> alt_text_until;  // an Alt press waits for its text
  bool reloads_taken = false;                       // the game could take a reload now
  bool drops_taken = false;                         // the shelf takes dropped files now
  std::deque<std::string> drops;                    // dropped, not yet handed out
  std::string dropped;                              // the last one handed out
} display;

uint8_t vram[65536];

[[noreturn]] void no_display(const char* reason) {
  std::fprintf(stderr, "veldrask: no display available (%s)\n", reason);
  SDL_Quit();
  std::exit(1);
}

[[noreturn]] void no_display_sdl(const char* what) {
  std::string reason = std::string(what) + ": " + SDL_GetError();
  no_display(reason.c_str());
}

// Without a display SDL falls back to drivers that draw into memory; a player
// would stare at nothing while the game waits for keys. They count only when
// asked for by name.
bool is_invisible_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_getenv("SDL_VIDEODRIVER")) return false;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The largest whole multiple of 320x240 that fits the rectangle, or with
// the other scaling the largest 4:3 rectangle; the picture shrinks without
// rounding only when not even one whole step fits.
SDL_Rect picture_rect(int out_w, int out_h) {
  int scale = std::min(out_w / WIDTH, out_h / SHOWN_HEIGHT);
  int w, h;
  if (scale >= 1 && display.settings.scaling == Scaling::WHOLE_STEPS) {
    w = WIDTH * scale;
    h = SHOWN_HEIGHT * scale;
  } else {
    w = std::min(out_w, out_h * 4 / 3);
    h = w * 3 / 4;
  }
  return SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

uint8_t expand(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

void scale_picture(uint8_t* dst, int pitch, int w, int h, const uint32_t colours[256]) {
  // Whole steps are whole steps in both directions only at the sizes
  // picture_rect gives; at any other size nearest-neighbour scaling would
  // make some rows and columns thicker than others.
  if (display.settings.scaling == Scaling::FILL && (w % WIDTH != 0 || h % HEIGHT != 0)) {
    sdl_scale::scale_sharp(vram, dst, pitch, w, h, colours, display.sharp);
  } else {
    sdl_scale::scale_picture(vram, dst, pitch, w, h, colours, display.column_of);
  }
}

// The four bars beside the picture in a w x h window.
void bars_around(const SDL_Rect& dest, int w, int h, SDL_Rect bars[4]) {
  bars[0] = {0, 0, w, dest.y};
  bars[1] = {0, dest.y + dest.h, w, h - dest.y - dest.h};
  bars[2] = {0, dest.y, dest.x, dest.h};
  bars[3] = {dest.x + dest.w, dest.y, w - dest.x - dest.w, dest.h};
}

void present_to_surface(bool force) {
  SDL_Surface* surface = SDL_GetWindowSurface(display.window);
  if (!surface) return;
  SDL_Rect dest = picture_rect(surface->w, surface->h);
  // The bars stay black in the surface; they are painted again only in a
  // new one (the window was resized) or when the window lost its contents.
  if (force || surface != display.painted || surface->w != display.painted_w ||
      surface->h != display.painted_h) {
    SDL_Rect bars[4];
    bars_around(dest, surface->w, surface->h, bars);
    if (surface != display.painted)
      sdl_start_up::prefault(surface->pixels, size_t(surface->pitch) * size_t(surface->h));
    SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
    display.painted = surface;
    display.painted_w = surface->w;
    display.painted_h = surface->h;
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = SDL_MapRGB(surface->format, expand(display.dac[i * 3]), expand(display.dac[i * 3 + 1]),
                            expand(display.dac[i * 3 + 2]));
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  scale_picture(
      static_cast<uint8_t*>(surface->pixels) + size_t(dest.y) * size_t(surface->pitch) + size_t(dest.x) * 4,
      surface->pitch, dest.w, dest.h, colours);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(display.window);
}

void present_with_renderer() {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | uint32_t(expand(display.dac[i * 3])) << 16 |
                 uint32_t(expand(display.dac[i * 3 + 1])) << 8 | expand(display.dac[i * 3 + 2]);
  }
  int out_w, out_h;
  SDL_GetRendererOutputSize(display.renderer, &out_w, &out_h);
  SDL_Rect dest = picture_rect(out_w, out_h);
  // Whole steps leave the scaling to the renderer; filling the window is
  // scaled here, into a texture of the picture's size on the screen.
  int tw = display.settings.scaling == Scaling::FILL ? dest.w : WIDTH;
  int th = display.settings.scaling == Scaling::FILL ? dest.h : HEIGHT;
  if (tw != display.texture_w || th != display.texture_h) {
    if (display.texture) SDL_DestroyTexture(display.texture);
    display.texture =
        SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    display.texture_w = display.texture ? tw : 0;
    display.texture_h = display.texture ? th : 0;
    if (!display.texture) return;
  }
  void* pixels;
  int pitch;
  if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) == 0) {
    scale_picture(static_cast<uint8_t*>(pixels), pitch, tw, th, colours);
    SDL_UnlockTexture(display.texture);
  }
  // Only the bars beside the picture are painted black: clearing the whole
  // window first would write every pixel of it twice.
  SDL_Rect bars[4];
  bars_around(dest, out_w, out_h, bars);
  SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
  SDL_RenderFillRects(display.renderer, bars, 4);
  SDL_RenderCopy(display.renderer, display.texture, nullptr, &dest);
  SDL_RenderPresent(display.renderer);
}

void present(bool force) {
  if (!display.to_surface && !display.renderer) return;
  if (!force && display.shown_valid &&
      std::memcmp(display.shown_pixels, vram, sizeof display.shown_pixels) == 0 &&
      std::memcmp(display.shown_dac, display.dac, 768) == 0)
    return;
  std::memcpy(display.shown_pixels, vram, sizeof display.shown_pixels);
  std::memcpy(display.shown_dac, display.dac, 768);
  display.shown_valid = true;
  if (display.to_surface) {
    present_to_surface(force);
  } else {
    present_with_renderer();
  }
}

// The first window size: the largest whole scale that fits the desktop.
int initial_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  int scale = std::min(usable.w / WIDTH, (usable.h - DECORATION_ALLOWANCE) / SHOWN_HEIGHT);
  return std::max(scale, 1);
}

bool is_full_screen() { return SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

void save_settings() {
  if (!display.settings_path.empty()) sdl_settings::save(display.settings_path, display.settings);
}

// The window's place and size as the player left it; full screen keeps the
// last ones it had as a window.
void note_window_geometry() {
  if (!display.window || is_full_screen()) return;
  Uint32 flags = SDL_GetWindowFlags(display.window);
  if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(display.window, &display.settings.width, &display.settings.height);
  // The position asked for at the next start is the frame's, where a window
  // manager draws one, while SDL tells the picture's: without the frame the
  // window would come back a title bar lower each time.
  int x = 0, y = 0, top = 0, left = 0;
  SDL_GetWindowPosition(display.window, &x, &y);
  if (SDL_GetWindowBordersSize(display.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  display.settings.x = x - left;
  display.settings.y = y - top;
  display.settings.has_position = true;
}

void toggle_fullscreen() {
  bool full = is_full_screen();
  if (!full) note_window_geometry();
  SDL_SetWindowFullscreen(display.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  display.settings.full_screen = !full;
  save_settings();
  present(true);
}

void show_notice(const std::string& text) {
  display.notice = text;
  SDL_SetWindowTitle(display.window, (window_title + " - " + text).c_str());
  display.notice_until = Clock::now() + NOTICE_TIME;
}

void apply_sound_settings() {
  sdl_audio::set_muted(!display.settings.sound);
  sdl_audio::set_volume(display.settings.volume);
}

// The window as it looks: black bars and the picture, 0x00RRGGBB.
std::vector<uint32_t> window_image(int& w, int& h) {
  SDL_GetWindowSize(display.window, &w, &h);
  if (display.renderer) SDL_GetRendererOutputSize(display.renderer, &w, &h);
  if (SDL_Surface* surface = display.to_surface ? SDL_GetWindowSurface(display.window) : nullptr) {
    w = surface->w;
    h = surface->h;
  }
  std::vector<uint32_t> image(size_t(w) * size_t(h), 0);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = uint32_t(expand(display.dac[i * 3])) << 16 | uint32_t(expand(display.dac[i * 3 + 1])) << 8 |
                 expand(display.dac[i * 3 + 2]);
  }
  SDL_Rect dest = picture_rect(w, h);
  scale_picture(reinterpret_cast<uint8_t*>(image.data() + size_t(dest.y) * size_t(w) + size_t(dest.x)), w * 4,
                dest.w, dest.h, colours);
  return image;
}

void take_screenshot() {
  int w = 0, h = 0;
  std::vector<uint32_t> window = window_image(w, h);
  sdl_screenshot::Saved saved =
      sdl_screenshot::save(sdl_screenshot::pictures_folder(), vram, display.dac, window, w, h);
  if (saved.picture.empty() || saved.window.empty()) {
    std::fprintf(stderr, "veldrask: no screenshot: %s\n", saved.problem.c_str());
    show_notice("no screenshot: " + saved.problem);
    return;
  }
  show_notice("screenshot " + saved.picture);
}

// A key of the player's program; the game never sees it.
void outside_key(outside_keys::Action action) {
  sdl_settings::Settings& s = display.settings;
  switch (action) {
    case outside_keys::SOUND_ON_OFF:
      s.sound = !s.sound;
      show_notice(s.sound ? "sound on" : "sound off");
      break;
    case outside_keys::VOLUME_DOWN:
    case outside_keys::VOLUME_UP:
      s.volume = outside_keys::volume_after(action, s.volume);
      s.sound = true;
      show_notice("volume " + std::to_string(s.volume) + "%");
      break;
    case outside_keys::SCREENSHOT:
      take_screenshot();
      return;
    case outside_keys::SCALING:
      s.scaling = s.scaling == Scaling::FILL ? Scaling::WHOLE_STEPS : Scaling::FILL;
      show_notice(s.scaling == Scaling::FILL ? "picture fills the window" : "picture in whole steps");
      present(true);
      break;
    case outside_keys::NONE:
      return;
  }
  apply_sound_settings();
  save_settings();
}

// How long the main loop may sleep before something of its own is due (an
// Alt key waiting for its text, the end of a notice, closing the sound
// device); -1 for as long as no event comes.
int wait_limit_ms() {
  int limit = -1;
  auto take = [&](int ms) {
    if (ms >= 0 && (limit < 0 || ms < limit)) limit = ms;
  };
  auto until = [&](const std::optional<Clock::time_point>& when) {
    if (!when) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*when - Clock::now());
    take(std::max<int>(0, int(left.count()) + 1));
  };
  until(display.alt_text_until);
  until(display.notice_until);
  take(sdl_audio::ms_until_release());
  return limit;
}

// The marker names a folder not taken yet: the game's files are read from
// there from now on.
bool new_build_taken() {
  std::string folder;
  if (!live::newer_folder(folder)) return false;
  if (live::enter_build(folder)) return true;
  std::fprintf(stderr, "veldrask: cannot change to the new build's folder %s\n", folder.c_str());
  return false;
}

void end_notice_when_due() {
  if (display.notice_until && Clock::now() >= *display.notice_until) {
    display.notice_until.reset();
    SDL_SetWindowTitle(display.window, window_title.c_str());
  }
}

void handle_event(const SDL_Event& event, bool& close_requested) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      if (sdl_keys::is_fullscreen_toggle(k.scancode, k.mod)) {
        if (!event.key.repeat) toggle_fullscreen();
        sdl_keys::feed_other(display.keys);
        return;
      }
      sdl_keys::feed_key_down(display.keys, k.scancode, k.sym, k.mod);
      return;
    }
    case SDL_TEXTINPUT:
      sdl_keys::feed_text(display.keys, event.text.text);
      return;
    case SDL_QUIT:
      close_requested = true;
      break;
    case SDL_DROPFILE:
      if (display.drops_taken && event.drop.file) display.drops.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        note_window_geometry();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED)
        present(true);
      break;
    default:
      break;
  }
  sdl_keys::feed_other(display.keys);
}

void sleep_until(Clock::time_point when) { std::this_thread::sleep_until(when); }

// A damaged settings file is said once, on standard error, and replaced by
// the defaults, so the next start is quiet again.
void load_settings() {
  display.settings_path = sdl_settings::settings_path();
  if (display.settings_path.empty()) return;
  std::string problem;
  const sdl_settings::LoadResult loaded =
      sdl_settings::load(display.settings_path, display.settings, problem);
  if (loaded == sdl_settings::LoadResult::DAMAGED) {
    std::fprintf(stderr, "veldrask: %s is damaged (%s); starting with the default settings\n",
                 display.settings_path.c_str(), problem.c_str());
  } else if (loaded == sdl_settings::LoadResult::REFUSED) {
    std::fprintf(stderr, "veldrask: %s: %s; starting with the default settings\n",
                 display.settings_path.c_str(), problem.c_str());
  }
  if (loaded == sdl_settings::LoadResult::DAMAGED || loaded == sdl_settings::LoadResult::REFUSED)
    save_settings();
}

struct WindowPlace {
  int x, y, w, h;
};

// The remembered window when it still fits a screen that is there (one may
// have been unplugged since), else the largest whole scale that fits the
// desktop, centred. Either way no larger than the usable part of its screen
// and wholly on it: a size or a place from a larger screen, or typed into the
// settings file, would otherwise open the window past the screen's edges, or
// open none at all.
WindowPlace window_place() {
  const sdl_settings::Settings& s = display.settings;
  WindowPlace place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 0, 0};
  if (s.width >= WIDTH && s.height >= SHOWN_HEIGHT) {
    place.w = s.width;
    place.h = s.height;
  } else {
    int scale = initial_scale();
    place.w = WIDTH * scale;
    place.h = SHOWN_HEIGHT * scale;
  }
  int screen = 0;
  if (s.has_position) {
    SDL_Rect window{s.x, s.y, place.w, place.h};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds, common;
      // At least a title bar's worth of the window on that screen.
      if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &common) &&
          common.w >= 64 && common.h >= 32) {
        place.x = s.x;
        place.y = s.y;
        screen = i;
        break;
      }
    }
  }
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(screen, &usable) == 0) {
    place.w = std::clamp(place.w, WIDTH, std::max(WIDTH, usable.w));
    place.h = std::clamp(place.h, SHOWN_HEIGHT, std::max(SHOWN_HEIGHT, usable.h - DECORATION_ALLOWANCE));
    if (place.x != int(SDL_WINDOWPOS_CENTERED)) {
      place.x = std::max(usable.x, std::min(place.x, usable.x + usable.w - place.w));
      place.y = std::max(usable.y, std::min(place.y, usable.y + usable.h - place.h));
    }
  }
  return place;
}

// Settings that window_place had to repair are saved repaired, so that the
// file no longer holds a window that cannot be opened.
void keep_repaired_place(const WindowPlace& place) {
  sdl_settings::Settings& s = display.settings;
  const bool centred = place.x == int(SDL_WINDOWPOS_CENTERED);
  const bool size_repaired = s.width > 0 && (s.width != place.w || s.height != place.h);
  const bool place_repaired = s.has_position && (centred || s.x != place.x || s.y != place.y);
  if (!size_repaired && !place_repaired) return;
  if (s.width > 0) {
    s.width = place.w;
    s.height = place.h;
  }
  s.has_position = !centred;
  if (!centred) {
    s.x = place.x;
    s.y = place.y;
  }
  save_settings();
}

// Machine time since platform_init.
uint64_t now_units() {
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - display.start);
  return machine::units_of_ns(uint64_t(elapsed.count()));
}

}  // namespace

void platform_init() {
  [[maybe_unused]] SystemLibrariesStarting unchecked;
  // Ctrl-C in a terminal should stop the program, not open its exit dialog.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A 320x200 picture is scaled on the CPU in a few milliseconds, while a
  // GPU driver costs some 90 MB of memory and a few hundred milliseconds at
  // start (docs/performance.md). SDL_RENDER_DRIVER in the environment still
  // picks a renderer, the GPU's for instance.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A text adventure waits for typing like any other program; the screen
  // saver may start meanwhile.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  display.save_place = save_places::desktop_place();
  load_settings();
  SDL_SetMainReady();
  sdl_start_up::before_video();
  int video = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  sdl_start_up::after_video();
  if (video != 0) no_display_sdl("video");
  if (is_invisible_driver()) no_display("no X11 or Wayland display and no graphics console found");

  WindowPlace place = window_place();
  keep_repaired_place(place);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (display.settings.full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  display.window = SDL_CreateWindow(TITLE, place.x, place.y, place.w, place.h, flags);
  if (!display.window) no_display_sdl("window");
  SDL_SetWindowMinimumSize(display.window, WIDTH, SHOWN_HEIGHT);
  // The window's own surface, where the video driver has one of 32-bit
  // pixels (X11 has, Wayland and KMSDRM have none); else a renderer, which
  // converts other pixel formats as well.
  const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (wanted && SDL_strcasecmp(wanted, "software") == 0) {
    SDL_Surface* surface = SDL_GetWindowSurface(display.window);
    display.to_surface = surface && surface->format->BytesPerPixel == 4;
  }
  if (!display.to_surface) {
    display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_ACCELERATED);
    if (!display.renderer) display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    if (!display.renderer) no_display_sdl("renderer");
    display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
    if (!display.texture) no_display_sdl("texture");
    display.texture_w = WIDTH;
    display.texture_h = HEIGHT;
  }
  SDL_StartTextInput();

  display.start = Clock::now();
  present(true);
  // The sound device is opened by the first tone (sdl_audio.h).
  apply_sound_settings();
}

void set_window_title(const char* title) {
  window_title = title;
  // A notice given before the game named its window stays its time.
  SDL_SetWindowTitle(
      display.window,
      (window_title + (display.notice_until ? " - " + display.notice : std::string())).c_str());
}

uint16_t read_key() {
  platform_hooks::before_waiting();
  uint16_t code;
  for (;;) {
    if (sdl_keys::take_key(display.keys, code)) {
      platform_hooks::after_key(code);
      outside_keys::Action action = outside_keys::action_for(code);
      if (action == outside_keys::NONE) return code;
      outside_key(action);
      continue;
    }
    if (display.reloads_taken && new_build_taken()) return key::RELOAD;
    if (display.drops_taken && !display.drops.empty()) {
      display.dropped = display.drops.front();
      display.drops.pop_front();
      return key::DROP;
    }
    present(false);
    sdl_audio::release_if_idle();
    end_notice_when_due();
    if (!display.keys.pending) {
      display.alt_text_until.reset();
    } else if (!display.alt_text_until) {
      display.alt_text_until = Clock::now() + std::chrono::milliseconds(ALT_TEXT_WAIT_MS);
    }
    SDL_Event event;
    int limit = wait_limit_ms();
    if (display.reloads_taken && live::watching() && (limit < 0 || limit > live::POLL_MS))
      limit = live::POLL_MS;
    bool got = limit < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, limit);
    if (!got) {
      if (display.alt_text_until && Clock::now() >= *display.alt_text_until)
        sdl_keys::feed_other(display.keys);
      continue;
    }
    bool close_requested = false;
    handle_event(event, close_requested);
    // Closing the window asks the game to leave, so it can confirm first.
    if (close_requested) return key::F10;
  }
}

void player_notice(const char* text) { show_notice(text); }

void take_reloads(bool ready) { display.reloads_taken = ready; }

void take_drops(bool ready) {
  display.drops_taken = ready;
  if (!ready) display.drops.clear();
}

const char* dropped_path() { return display.dropped.c_str(); }

void reload_done(ReloadOutcome outcome, const char* why) {
  // The author watches the terminal the build tool runs in, and the window.
  switch (outcome) {
    case ReloadOutcome::KEPT:
      std::fputs("veldrask: new build taken, the game goes on where it was\n", stderr);
      show_notice("new build: kept the place");
      break;
    case ReloadOutcome::CARRIED:
      std::fputs("veldrask: new build taken, the game goes on where it was, carried by names\n", stderr);
      show_notice("new build: carried by names");
      break;
    case ReloadOutcome::TITLE:
      if (why) {
        std::fprintf(stderr,
                     "veldrask: the new build has no place for you (%s): the game starts from its title\n",
                     why);
        show_notice((std::string("new build: started over: ") + why).c_str());
      } else {
        std::fputs(
            "veldrask: the new build does not fit the place you were at: the game starts from its title\n",
            stderr);
        show_notice("new build: from the title");
      }
      break;
    case ReloadOutcome::ON_TITLE:
      std::fputs("veldrask: new build taken, on its title\n", stderr);
      break;
    case ReloadOutcome::FAILED:
      live::back_from_failed_build();
      std::fprintf(stderr, "veldrask: the new build cannot be read (%s): the game goes on as it was\n",
                   why ? why : "no reason given");
      show_notice("new build not readable");
      break;
  }
}

void set_video_mode(int mode) {
  // Video memory and the DAC stay as they are; the game writes both after a
  // switch. The window keeps showing the picture through the DAC in every mode.
  display.mode = mode;
}

int current_video_mode() { return display.mode; }

uint8_t* video_memory() { return vram; }

void dac_write(const uint8_t palette[768]) {
  uint64_t boundary = machine::next_frame(now_units());
  sleep_until(display.start + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::nanoseconds(machine::ns_of_units(boundary))));
  machine::dac_load(display.dac, palette);
  present(false);
}

void dac_read(uint8_t palette[768]) { std::memcpy(palette, display.dac, 768); }

uint8_t timer_read_byte() { return machine::timer_read(display.timer, machine::timer_counter(now_units())); }

void tone_on(unsigned hz) { sdl_audio::set_tone(hz); }

void tone_off() { sdl_audio::set_tone(0); }

void wait_ms(unsigned ms) {
  platform_hooks::before_waiting();
  present(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void delay_units(unsigned units) { wait_ms(units); }

bool save_write(const char* folder, const char* name, const void* bytes, size_t size, bool to_disk) {
  const std::string path = save_places::path_in(display.save_place, folder, name);
  return whole_file::write(path, bytes, size, to_disk);
}

PlatformFile* save_open(const char* folder, const char* name, const char** refused) {
  return adopt_file(save_places::open_save(save_places::path_in(display.save_place, folder, name), refused));
}

void save_clear_leftovers(const char* folder) {
  save_places::clear_leftovers(save_places::path_in(display.save_place, folder, ""));
}

bool autosave_wanted() { return true; }

WallClock wall_clock() { return save_places::local_clock(); }

void* mem_alloc(size_t bytes) { return bytes ? std::malloc(bytes) : nullptr; }

void mem_free(void* block) { std::free(block); }

void console_write(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void fatal_notice(const char* text) {
  // From a terminal the message is on screen already; from a desktop
  // launcher standard output goes nowhere anyone looks.
  if (host_stdout_is_terminal()) return;
  std::string message;
  for (const char* p = text; *p; ++p)
    if (*p != '\r') message += *p;
  while (!message.empty() && message.front() == '\n') message.erase(0, 1);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Veldrask", message.c_str(), display.window);
}

void exit_process(int code) {
  platform_hooks::before_leaving(code);
  std::fflush(stdout);
  note_window_geometry();
  if (display.window) save_settings();
  sdl_audio::close();
  if (display.texture) SDL_DestroyTexture(display.texture);
  if (display.renderer) SDL_DestroyRenderer(display.renderer);
  if (display.window) SDL_DestroyWindow(display.window);
  display.texture = nullptr;
  display.renderer = nullptr;
  display.window = nullptr;
  SDL_Quit();
  std::exit(code);
}
