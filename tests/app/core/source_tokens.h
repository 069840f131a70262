// Just enough of C++'s tokens to find calls and their arguments in source
// text: comments and preprocessor lines are dropped (an include is kept as
// its file name), a string literal is one token (its text without quotes or
// prefix, adjacent literals joined), "::" and "->" are one token each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testkeys {

struct SourceToken {
    enum class Kind { identifier, string, punctuation, include, other } kind;
    std::string text;
};

using SourceTokens = std::vector<SourceToken>;

SourceTokens tokenizeSource(const std::string& text);

// Whether t[i] is the punctuation `text`; false past the end.
bool isPunctuation(const SourceTokens& t, std::size_t i, const char* text);
bool isIdentifier(const SourceTokens& t, std::size_t i);

// The token that closes the bracket ("(", "[" or "{") opened at `open`;
// t.size() when none does.
std::size_t closingBracket(const SourceTokens& t, std::size_t open);

// The tokens [from, to) of each argument between the brackets at `open`
// and `close`, split at the commas outside inner brackets; none for "()".
std::vector<std::pair<std::size_t, std::size_t>> argumentRanges(const SourceTokens& t, std::size_t open,
                                                                std::size_t close);

}  // namespace testkeys
