// The text keys the code base looks up, for the test that the string tables
// hold them all. Each area that looks texts up adds its keys here.
#pragma once

#include <string>
#include <vector>

namespace testkeys {

std::vector<std::string> keysLookedUp();

}  // namespace testkeys
