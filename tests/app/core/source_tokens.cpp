/*
 * Turns C++ text into a flat token vector in one left-to-right pass, then answers questions about
 * that vector by index. The bracket helpers test a token's kind as well as its text, so a
 * parenthesis inside a string or character literal never counts as a bracket. To read a call, find
 * its opening bracket, pass that index to closingBracket, then give both indices to
 * argumentRanges, which returns index ranges into the same vector.
 */
#include "tests/app/core/source_tokens.h"

#include <cctype>
#include <cstring>

namespace testkeys {

namespace {

// The cast matters because the <cctype> functions are undefined for negative values other than
// EOF, which non-ASCII bytes become where char is signed.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

SourceTokens tokenizeSource(const std::string& s) {
    SourceTokens tokens;
    auto addString = [&](std::string text) {
        if (!tokens.empty() && tokens.back().kind == SourceToken::Kind::string) tokens.back().text += text;
        else tokens.push_back({SourceToken::Kind::string, std::move(text)});
    };
    // Stays true through leading whitespace, so an indented # still opens a preprocessor line,
    // while one after other text does not.
    bool lineStart = true;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {  // a preprocessor line, with its continuations; an include is kept
            const std::size_t start = i;
            while (i < s.size() && !(s[i] == '\n' && s[i - 1] != '\\')) ++i;
            const std::string line = s.substr(start, i - start);
            const std::size_t open = line.find('"'), close = line.rfind('"');
            // With no quote both positions are npos, so an include in angle brackets yields no
            // token.
            if (line.find("include") != std::string::npos && open != close)
                tokens.push_back({SourceToken::Kind::include, line.substr(open + 1, close - open - 1)});
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            // Stops on the newline rather than after it, so the main loop sees it and sets
            // lineStart again.
            i = s.find('\n', i);
            if (i == std::string::npos) i = s.size();
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? s.size() : i + 2;
            continue;
        }
        if (isIdentifierStart(c)) {
            std::size_t end = i;
            while (end < s.size() && isIdentifierPart(s[end])) ++end;
            std::string word = s.substr(i, end - i);
            const bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
            const bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (end < s.size() && s[end] == '"' && rawPrefix) {
                const std::size_t open = s.find('(', end);
                if (open == std::string::npos) break;
                // The delimiter between the quote and the parenthesis is part of the terminator:
                // R"x(a)b)x" ends at )x" and gives a)b.
                const std::string close = ")" + s.substr(end + 1, open - end - 1) + "\"";
                std::size_t stop = s.find(close, open);
                if (stop == std::string::npos) stop = s.size();
                addString(s.substr(open + 1, stop - open - 1));
                i = std::min(s.size(), stop + close.size());
                continue;
            }
            // Pushing the prefix as an identifier would put a token between adjacent literals and
            // stop addString from joining them.
            if (end < s.size() && (s[end] == '"' || s[end] == '\'') && prefix) {
                i = end;  // the literal itself follows
                continue;
            }
            tokens.push_back({SourceToken::Kind::identifier, std::move(word)});
            i = end;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::string text;
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') {
                // A backslash is copied with the character after it, so an escaped quote does not
                // end the literal. Escapes stay as written, not decoded.
                if (s[j] == '\\' && j + 1 < s.size()) text += s[j++];
                text += s[j++];
            }
            if (c == '"') addString(std::move(text));
            else tokens.push_back({SourceToken::Kind::other, std::move(text)});
            i = j + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {  // a number, digit separators and exponents in it
            std::size_t j = i;
            // A sign belongs to the number only straight after an exponent letter: 1e-5 is one
            // token, 1-5 is three.
            while (j < s.size() && (isIdentifierPart(s[j]) || s[j] == '.' || s[j] == '\'' ||
                                    ((s[j] == '+' || s[j] == '-') && std::strchr("eEpP", s[j - 1]))))
                ++j;
            tokens.push_back({SourceToken::Kind::other, s.substr(i, j - i)});
            i = j;
            continue;
        }
        // Tested before single characters, so a lone ":" token can be told from a scope qualifier.
        if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0) {
            tokens.push_back({SourceToken::Kind::punctuation, s.substr(i, 2)});
            i += 2;
            continue;
        }
        tokens.push_back({SourceToken::Kind::punctuation, std::string(1, c)});
        ++i;
    }
    return tokens;
}

// The bounds check also covers a caller's i - 1 at index 0, which wraps to the largest size_t and
// gives false.
bool isPunctuation(const SourceTokens& t, std::size_t i, const char* text) {
    return i < t.size() && t[i].kind == SourceToken::Kind::punctuation && t[i].text == text;
}

bool isIdentifier(const SourceTokens& t, std::size_t i) {
    return i < t.size() && t[i].kind == SourceToken::Kind::identifier;
}

// `open` must be a valid index of an opening bracket. Only that bracket's own kind is counted: in
// ( a ( b ) ) the depth goes 1, 2, 1, 0, and the result is index 5.
std::size_t closingBracket(const SourceTokens& t, std::size_t open) {
    const std::string opener = t[open].text;
    const std::string closer = opener == "(" ? ")" : opener == "[" ? "]" : "}";
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != SourceToken::Kind::punctuation) continue;
        if (t[i].text == opener) ++depth;
        if (t[i].text == closer && --depth == 0) return i;
    }
    return t.size();
}

// For ( a , g ( b , c ) ) with brackets at 0 and 9, the comma at 2 splits at depth 0 and the one
// at 6 is skipped at depth 1, giving [1, 2) and [3, 9).
std::vector<std::pair<std::size_t, std::size_t>> argumentRanges(const SourceTokens& t, std::size_t open,
                                                                std::size_t close) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (close <= open + 1) return ranges;
    std::size_t from = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (isPunctuation(t, i, "(") || isPunctuation(t, i, "[") || isPunctuation(t, i, "{")) ++depth;
        if (isPunctuation(t, i, ")") || isPunctuation(t, i, "]") || isPunctuation(t, i, "}")) --depth;
        if (depth == 0 && isPunctuation(t, i, ",")) {
            ranges.emplace_back(from, i);
            from = i + 1;
        }
    }
    // The last argument has no comma after it, so it is added here; after a trailing comma this
    // range is empty.
    ranges.emplace_back(from, close);
    return ranges;
}

}  // namespace testkeys
