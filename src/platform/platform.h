// The engine's only door to the machine. Free functions; exactly one backend
// is linked into each program: sdl/ for the desktop game, headless/ for the
// replay tool, the tests and the fuzz targets, web/ for the browser version.
// What they share (files on the C library, the timer, frame boundaries, the
// key map) is written once beside this header. Nothing here keeps engine
// state.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens whatever the backend needs (the window, the audio device). The desktop
// backend ends the process with one message and exit code 1 when there is no
// display. Call once, before anything else here.
void platform_init();

// The title of the desktop window and of the web page, "Veldrask" until a
// game sets its own. The caller keeps its text.
void set_window_title(const char* title);
// A short notice beside the game, for what the player must know although it
// is not the story's: after the title in the desktop window's title for a
// few seconds, in the web page's notice line, as a "notice" event in the
// replay's trace. The caller keeps its text.
void player_notice(const char* text);

// ---- keyboard -------------------------------------------------------------
// Blocks until a key arrives; scan code in the high byte, character in the low
// byte (see keys.h). Never spins the CPU while waiting.
uint16_t read_key();

// ---- live reload ----------------------------------------------------------
// New files of the game may be put in place of those being played (by an
// author's tool: the kit's play loop, the studio page, a replay's key script).
// The request reaches the engine as key::RELOAD from read_key, and only while
// the engine has said it can take one; until then it waits, and read_key
// hands out the other keys as usual. When read_key returns key::RELOAD the
// new files are where file_open looks (the backend has changed the current
// directory, say); files already open stay as they were.
void take_reloads(bool ready);

// A file or folder dropped on the window reaches the program as key::DROP
// from read_key, but only between take_drops(true) and take_drops(false);
// one dropped outside them is let go. dropped_path() names the last one
// read_key handed out as key::DROP. The backends without a window have none.
void take_drops(bool ready);
const char* dropped_path();
// What became of the reload the engine just took, for whoever asked for it:
// the player's place kept; the new game started from its title, the place
// not fitting it; the files could not be read and the game goes on as it
// was; the title was showing and now shows the new game's; or the place
// kept with the state carried over to renumbered screens and objects by
// their names in the source. A failure comes with why, one line that names
// the file and its fault; a start from the title comes with why when the
// place is gone from the new build ("screen 'cell' is gone"). The web page
// gets the number, so each keeps the value it has.
enum class ReloadOutcome { KEPT = 0, TITLE = 1, FAILED = 2, ON_TITLE = 3, CARRIED = 4 };
void reload_done(ReloadOutcome outcome, const char* why = nullptr);

// ---- video ----------------------------------------------------------------
// Modes 0x13 (320x200, 256 colours), 3 (80x25 colour text) and 2 (80x25 grey
// text, only before start-up errors). Switching modes leaves video memory and
// the DAC as they are.
void set_video_mode(int mode);
int current_video_mode();

// The 65,536-byte video memory window; its first 64,000 bytes are the 320x200
// picture, pixel (x, y) at y * 320 + x. Valid for the whole process.
uint8_t* video_memory();

// ---- DAC ------------------------------------------------------------------
// 768 six-bit components (0..63), entry 0 red first; a write keeps the low
// six bits of each, so a read gives back only those. A write waits until a
// retrace under way has ended and the next one begins, so the whole palette
// lands between two frames (70.086 Hz). The caller keeps its buffer.
void dac_write(const uint8_t palette[768]);
void dac_read(uint8_t palette[768]);

// ---- timer ----------------------------------------------------------------
// One read of the timer's channel 0 data port: a free-running 16-bit
// down-counter at 1,193,182 Hz, delivered low byte then high byte by a
// flip-flop that every read toggles. No latch.
uint8_t timer_read_byte();

// ---- speaker and waits ----------------------------------------------------
void tone_on(unsigned hz);
void tone_off();
void wait_ms(unsigned ms);
// The fades' step delay: one unit is a fixed 1 ms.
void delay_units(unsigned units);

// ---- files ----------------------------------------------------------------
// Read-only binary files named relative to the current directory. A name
// that no file has exactly finds the one whose name differs only in the case
// of its letters (the first in byte order, should there be several).
//
// Only a regular file is opened (a link to one counts), and never by waiting
// on it: anything else there gives null, and when refused is given it says
// why in a few words ("not a regular file", "a folder", "a link to
// nothing", a system's reason such as a missing permission). *refused is
// null when there is no file of that name at all, or the file was opened.
struct PlatformFile;
PlatformFile* file_open(const char* name, const char** refused = nullptr);
// Reads up to count items of size bytes; returns the number of whole items
// read, like the C library.
size_t file_read(void* buffer, size_t size, size_t count, PlatformFile* file);
bool file_seek(PlatformFile* file, uint32_t offset);  // from the start; false on failure
void file_close(PlatformFile* file);
// A null file, as a failed file_open gives, is no error to these three:
// file_read reads 0 items, file_seek returns false and file_close does
// nothing.

// ---- saved games ----------------------------------------------------------
// A game's saves are whole files in a folder of the game's own (folder: the
// letters and digits the engine names it by), inside the place where this
// player's saves are kept, which only the backend knows: on the desktop
// $VELDRASK_SAVE_DIR, else $XDG_DATA_HOME/veldrask, else
// ~/.local/share/veldrask (%APPDATA%\Veldrask on Windows); the browser's
// IndexedDB; the folder a replay was given. name is a plain file name.
//
// Writes the file whole or not at all: the bytes go to a temporary file that
// then takes the name's place, so a failure at any point (a full disk, a
// crash) leaves the file that had the name before as it was. Makes the
// folders on the way. False when the file could not be written. to_disk
// waits until the bytes are on the disk before the rename, which keeps the
// save through a power cut but takes milliseconds: worth it for a save the
// player asked for, not for the autosave after every command.
bool save_write(const char* folder, const char* name, const void* bytes, size_t size, bool to_disk);
// A save for file_read, file_seek and file_close; null when there is none,
// or (as with file_open, refused saying why) something that is no file.
PlatformFile* save_open(const char* folder, const char* name, const char** refused = nullptr);
// Takes away what saves cut short left in the game's folder: the temporary
// files of save_write whose process has ended. Once, before the first save.
void save_clear_leftovers(const char* folder);
// Whether a save after every command is wanted: not by a replay that was
// given no folder for its saves.
bool autosave_wanted();

// The local date and time, which the list of saves shows.
struct WallClock {
  uint16_t year;
  uint8_t month, day, hour, minute;  // 1..12, 1..31, 0..23, 0..59
};
WallClock wall_clock();

// ---- memory ---------------------------------------------------------------
// A zero-byte or failed request returns null; never aborts.
void* mem_alloc(size_t bytes);
void mem_free(void* block);  // null is ignored

// ---- console and exit -----------------------------------------------------
// Standard output, flushed at once: fatal messages and debug reports.
void console_write(const char* text);
// A fatal message for a player who may not see standard output: the desktop
// backend shows it in a message box when standard output is not a terminal.
// It does not write to standard output itself.
void fatal_notice(const char* text);
// Closes the window, stops the sound and ends the process.
[[noreturn]] void exit_process(int code);
