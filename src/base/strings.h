// In-place edits of a zero-terminated string, shared by the command editor
// and the parser's normalising of the typed line.
#pragma once

// The string must have room for one more byte.
void insert_char_at(char* position, char c);
// Removes the character at position; the tail moves left over it.
void delete_char_at(char* position);
