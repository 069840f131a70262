// The text keys the code base looks up, read from its sources, for the test
// that the string tables hold them all: a key added to the code without its
// texts shows there, with no list to keep by hand.
//
// A lookup is a call of localizedText, localizedTextIn or
// lookupLocalizedString, or of a function that hands its one parameter on
// to one of them (a file's own `text(key)`, a screen's `showMessage(key)`),
// with the key written in the call: as a literal (either side of a `?:`), a
// named constant (`saveFailedKey`) or an entry of a literal array
// (`keys[tab]`). Keys reached only through a table of other data (the error
// catalogue, the help topics) come from that table.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testkeys {

// One source file's text, by the name to report it under.
struct SourceText {
    std::string name;
    std::string text;
};

// The keys the sources look up, each with the first file that does.
std::map<std::string, std::string> keysLookedUpIn(const std::vector<SourceText>& sources);

// The product's sources: every .cpp and .h under the top-level folders of
// `root` that are built (hold a CMakeLists.txt), save tests, bench and fuzz.
std::vector<SourceText> productSources(const std::filesystem::path& root);

// The folder the sources are in, as the test environment gives it
// (QUORIN_SOURCE_DIR); empty when it is not given.
std::filesystem::path sourceFolder();

// Every key the code looks up: keysLookedUpIn(productSources(sourceFolder()))
// and the keys of the error catalogue and the help topics.
std::map<std::string, std::string> keysLookedUp();

}  // namespace testkeys
