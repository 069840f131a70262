// The filter code catalogue lives in app/core, below the camera's panels
// that list it too; the editor's include keeps working through this one.
#pragma once

#include "app/core/filter_catalogue.h"
