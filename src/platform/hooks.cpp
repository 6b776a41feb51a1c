/*
 * Gives the hook pointers their single definition, null until a program sets them.
 */
#include "platform/hooks.h"

namespace platform_hooks {

Waiting waiting = nullptr;
KeyCame key_came = nullptr;
Leaving leaving = nullptr;

}  // namespace platform_hooks
