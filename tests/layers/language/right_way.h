// Includes that point down, and one without a folder: all allowed.
#pragma once

#include "database/database.h"
#include "procedures.h"
#include "ui/ui.h"
