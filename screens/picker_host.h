// Pickers for the pages' nibs: a picker is made only by its own nib.
#pragma once

#include "pickers/make_picker.h"
