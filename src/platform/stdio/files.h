// The platform's files of the backends whose files are all real ones.
#pragma once

#include <cstdio>

#include "platform/platform.h"

// A file the backend opened itself (a save) as a PlatformFile, which
// file_close closes; null for null.
PlatformFile* adopt_file(FILE* file);
