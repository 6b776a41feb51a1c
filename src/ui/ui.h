// Pop-up windows over the game and the title screen.
#pragma once

void options_menu();
void confirm_exit();  // ends the process with 0 when the player says Y
void game_help_box();
void options_help_box();
void dialog_help_box();
void inventory_window();
void show_save_label();
void show_load_label();
void show_credits();

void title_screen();  // returns when START GAME is chosen
void title_help_box();
