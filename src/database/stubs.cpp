// Placeholders until the database lands; delete each as it is implemented.
#include "database/database.h"

// Defines the database interface with functions that do no work: the variables start zeroed, as
// static storage does, and the lookups find nothing. load_database reports LOAD_OPEN_FAILED, so a
// caller that checks its result sees a game file that would not open.
PlatformFile* game_file;
format::Header game_header;
ObjectState* object_states;
format::FileEntry* object_files;
LoadedBlock* object_blocks;
format::FileEntry* screen_files;
uint8_t* vocabulary_block;
uint8_t* screen_picture;
uint32_t screen_picture_size;
int16_t current_screen;
int16_t screen_faded;
int16_t load_database() { return LOAD_OPEN_FAILED; }
void release_database() {}
int16_t load_resident_objects(int16_t) { return 0; }
void file2mempnt() {}
void free_screen() {}
int16_t change_screen(int16_t) { return 0; }
void redraw_screen() {}
bool object_exists(uint16_t) { return false; }
// The argument is ignored, and the view handed back is value-initialised.
format::ByteView object_block(uint16_t) { return {}; }
format::ByteView condition_picture(uint16_t, uint16_t) { return {}; }
format::ByteView current_picture(uint16_t) { return {}; }
format::ByteView name_list(uint16_t) { return {}; }
format::ByteView command_list(uint16_t) { return {}; }
format::ByteView vocabulary() { return {}; }
format::ByteView background() { return {}; }
