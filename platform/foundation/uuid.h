// Random (version 4) UUIDs.
#pragma once

#include <string>

namespace foundation {

// Upper-case text form, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string makeUUIDString();

}  // namespace foundation
