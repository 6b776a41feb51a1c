// Placeholders until the command language lands; delete each as it is implemented.
#include "language/language.h"

int16_t dispatch_command(char*) { return 0; }
void register_internal_functions() {}
