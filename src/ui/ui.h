// Pop-up windows over the game and the title screen.
#pragma once

#include <cstdint>

#include "database/save_files.h"

// Where a pop-up opens: where the key loop waits for a command, or where a
// conversation waits for an answer.
enum class PopupPlace { KEY_LOOP, CONVERSATION };

// What a pop-up key or the options menu leaves to its caller. SAVE and LOAD
// ask for the save or the load box, which only the key loop opens, once
// every box is closed: the state it saves or replaces is the one the key
// loop waits in, and a save's picture shows no menu.
enum class PopupEnd { NOT_POPUP, CLOSED, SAVE, LOAD };

// CLOSED, or SAVE or LOAD when the player chose SAVE GAME or LOAD GAME in the
// key loop (in a conversation they beep, as F2 and F3 do there).
PopupEnd options_menu(PopupPlace place);
void confirm_exit();     // ends the process with 0 when the player says Y
bool confirm_restart();  // "Start again from the title?" in the same box: true for Y
void game_help_box();
void options_help_box();
void dialog_help_box();
void inventory_window();
void show_credits();

// The keys that open a pop-up in either place, tested in this order: Esc and
// F4 the options menu, the exit keys the exit confirmation, F1 the help of
// the place, F2 and F3 the save and load boxes in the key loop (SAVE, LOAD)
// but a beep in a conversation, and F5 the inventory. NOT_POPUP for any
// other key.
PopupEnd popup_key(uint16_t code, PopupPlace place);

// The slot lists (ui/save_menu.cpp). save_menu saves the state the key loop
// is in. load_menu opens only when there is a save, and puts one back,
// screen and palette included; it returns the slot it put back, NO_SLOT
// when none.
constexpr int NO_SLOT = -1;
void save_menu();
int load_menu();
// What the player calls a slot: "slot 3", "the autosave", "the game before".
const char* slot_name(int slot, char (&buffer)[16]);
// What the load list says when it does not load a save it read as r; a
// REFUSED file speaks for itself (read_slot's refusal), and this says only
// that it is damaged.
const char* load_refusal(SlotRead r);

// Returns when START GAME is chosen, when LOAD GAME has put a saved game on
// the screen, or when new game files are waiting (key::RELOAD: the title is
// left as it stands). After SAVE_LOADED, loaded_slot (when given) holds the
// slot put back.
enum class TitleChoice { START_GAME, SAVE_LOADED, RELOAD };
TitleChoice title_screen(int* loaded_slot = nullptr);
// The row above the title picture, as the title prints it.
const char* title_row();
void title_help_box();
