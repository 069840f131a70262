// Every filter description of the tree, and the check over all of them that
// building the filter catalogue runs: each row against its kernel's declared
// layout, its parameters' ranges and its own consistency
// (descriptionProblems in filters/core/filter_description.h).
#pragma once

#include <string>
#include <vector>

#include "filters/core/filter_description.h"

namespace quorin {

// The rows of every table: the framework's own and adjustment filters, the
// effects, the film stocks, the film titles, the named colour looks that
// name a kernel, and the dilation passes.
const std::vector<const FilterDescription*>& allFilterDescriptions();

// The problems of `rows`, each naming its class; empty when all are sound.
std::vector<std::string> filterDescriptionProblems(const std::vector<const FilterDescription*>& rows);

// Stops the program, with every problem on standard error, unless all
// `rows` are sound.
void requireSoundFilterDescriptions(const std::vector<const FilterDescription*>& rows = allFilterDescriptions());

}  // namespace quorin
