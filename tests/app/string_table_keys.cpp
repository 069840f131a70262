#include "tests/app/string_table_keys.h"

namespace testkeys {

std::vector<std::string> keysLookedUp() {
    std::vector<std::string> keys = {
        // the language screen's title and explanation
        "languagesTitle",
        "selectLanguageDesc",
    };
    return keys;
}

}  // namespace testkeys
