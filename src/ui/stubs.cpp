// Placeholders until the pop-ups land; delete each as it is implemented.
#include "ui/ui.h"

void options_menu() {}
void confirm_exit() {}
void game_help_box() {}
void options_help_box() {}
void dialog_help_box() {}
void inventory_window() {}
void show_save_label() {}
void show_load_label() {}
void show_credits() {}
void title_screen() {}
void title_help_box() {}
