#include "base/strings.h"

#include <cstring>

void insert_char_at(char* position, char c) {
  std::memmove(position + 1, position, std::strlen(position) + 1);
  *position = c;
}

void delete_char_at(char* position) {
  // Moving the tail left over position, its terminating zero included.
  std::memmove(position, position + 1, std::strlen(position + 1) + 1);
}
