#include "tests/app/core/string_table_keys.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "app/core/error_catalogue.h"
#include "app/core/help_topics.h"
#include "tests/app/core/source_tokens.h"

namespace testkeys {

namespace {

using Kind = SourceToken::Kind;

// How a function looks a key up from one of its arguments: the key itself
// (`whole`) and the key with each suffix (`counted(key, n)` also looks up
// key + "One").
struct KeyUse {
    std::size_t argument = 0;
    bool whole = true;
    std::set<std::string> suffixes;
    friend bool operator<(const KeyUse& a, const KeyUse& b) {
        return std::tie(a.argument, a.whole, a.suffixes) < std::tie(b.argument, b.whole, b.suffixes);
    }
};

using KeyUses = std::map<std::string, std::set<KeyUse>>;  // by function name

const KeyUses kLookups = {{"localizedText", {KeyUse{0, true, {}}}},
                          {"lookupLocalizedString", {KeyUse{0, true, {}}}},
                          {"localizedTextIn", {KeyUse{1, true, {}}}}};
const std::set<std::string> kNotFunctions = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"};

struct ScannedSource {
    const SourceText* source;
    SourceTokens tokens;
    // The wrappers this file can call: its own free functions (never
    // through an object: `entry.text("name")` is not `text(key)`), and the
    // members of classes it names or whose header it includes.
    KeyUses local, members;
};

// Every file's member wrappers by name: called through an object (an
// interface's method that a wrapper overrides) they look up in any file.
using KeyMemberUses = KeyUses;

// How the call at `i` (a name, then "(") looks keys up, in `file`; none
// when it is no lookup.
const std::set<KeyUse>* lookupUses(const ScannedSource& file, const KeyMemberUses& everyMember, std::size_t i) {
    const SourceTokens& t = file.tokens;
    if (!isIdentifier(t, i) || !isPunctuation(t, i + 1, "(")) return nullptr;
    const std::string& name = t[i].text;
    for (const KeyUses* uses : {&kLookups, &file.members})
        if (auto found = uses->find(name); found != uses->end()) return &found->second;
    const bool throughObject = isPunctuation(t, i - 1, ".") || isPunctuation(t, i - 1, "->");
    const KeyUses& callable = throughObject ? everyMember : file.local;
    auto found = callable.find(name);
    return found == callable.end() ? nullptr : &found->second;
}

// A literal joined after the name at `i`, within an argument that ends at
// `end` (`key + "One"`, `std::string(key) + "One"`): the literal; none
// when the name stands alone.
const std::string* joinedSuffix(const SourceTokens& t, std::size_t i, std::size_t end) {
    std::size_t plus = i + 1;
    if (isPunctuation(t, plus, ")")) ++plus;
    if (plus + 1 < end && isPunctuation(t, plus, "+") && t[plus + 1].kind == Kind::string) return &t[plus + 1].text;
    return nullptr;
}

// Where a function's parameters open, when a function is defined at `i`:
// `name(...) {`, `Class::name(...) const {` or a named lambda,
// `name = [...](...) {`. The bracket that opens the body comes back in `body`.
std::optional<std::size_t> functionParameters(const SourceTokens& t, std::size_t i, std::size_t& body) {
    if (!isIdentifier(t, i) || kNotFunctions.count(t[i].text)) return std::nullopt;
    std::size_t open = i + 1;
    if (isPunctuation(t, open, "=") && isPunctuation(t, open + 1, "[")) open = closingBracket(t, open + 1) + 1;
    if (!isPunctuation(t, open, "(")) return std::nullopt;
    body = closingBracket(t, open) + 1;
    while (isIdentifier(t, body) && (t[body].text == "const" || t[body].text == "override" ||
                                     t[body].text == "noexcept" || t[body].text == "mutable"))
        ++body;
    if (!isPunctuation(t, body, "{")) return std::nullopt;
    return open;
}

// A function that hands a parameter on to a lookup, and how.
struct KeyWrapper {
    std::string name;
    std::string className;  // defined as Class::name; empty for a free function
    KeyUse use;
};

// The functions of `file` whose body looks up one of their parameters.
std::vector<KeyWrapper> wrappersIn(const ScannedSource& file, const KeyMemberUses& everyMember) {
    const SourceTokens& t = file.tokens;
    std::vector<KeyWrapper> found;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        std::size_t body = 0;
        const auto open = functionParameters(t, i, body);
        if (!open) continue;
        std::vector<std::string> parameters;
        for (auto [from, to] : argumentRanges(t, *open, closingBracket(t, *open))) {
            std::string name;
            for (std::size_t k = from; k < to && !isPunctuation(t, k, "="); ++k)
                if (isIdentifier(t, k)) name = t[k].text;
            parameters.push_back(name);
        }
        const std::size_t end = closingBracket(t, body);
        const bool member = *open == i + 1 && i >= 2 && isPunctuation(t, i - 1, "::") && isIdentifier(t, i - 2);
        for (std::size_t k = body; k < end; ++k) {
            const auto* uses = lookupUses(file, everyMember, k);
            if (!uses) continue;
            const auto arguments = argumentRanges(t, k + 1, closingBracket(t, k + 1));
            for (const KeyUse& inner : *uses) {
                if (inner.argument >= arguments.size()) continue;
                for (std::size_t p = 0; p < parameters.size(); ++p) {
                    if (parameters[p].empty()) continue;
                    KeyUse use{p, false, {}};
                    bool named = false;
                    const auto [from, to] = arguments[inner.argument];
                    for (std::size_t a = from; a < to; ++a) {
                        if (!isIdentifier(t, a) || t[a].text != parameters[p] || isPunctuation(t, a - 1, ".") ||
                            isPunctuation(t, a - 1, "->") || isPunctuation(t, a - 1, "::"))
                            continue;
                        named = true;
                        if (const std::string* suffix = joinedSuffix(t, a, to)) {
                            if (inner.whole) use.suffixes.insert(*suffix);
                            for (const auto& more : inner.suffixes) use.suffixes.insert(*suffix + more);
                        } else {
                            use.whole |= inner.whole;
                            use.suffixes.insert(inner.suffixes.begin(), inner.suffixes.end());
                        }
                    }
                    if (named) found.push_back({t[i].text, member ? t[i - 2].text : std::string(), use});
                }
            }
        }
    }
    return found;
}

// Whether `file` can call members of `className`, defined in `definedIn`:
// it names the class or includes its header.
bool reachesClass(const ScannedSource& file, const std::string& className, const std::string& definedIn) {
    const std::string header = std::filesystem::path(definedIn).stem().string() + ".h";
    for (const auto& token : file.tokens) {
        if (token.kind == Kind::identifier && token.text == className) return true;
        if (token.kind == Kind::include && std::filesystem::path(token.text).filename() == header) return true;
    }
    return false;
}

// Whether the declaration that names t[i] says `const` or `constexpr`.
bool declaredConstant(const SourceTokens& t, std::size_t i) {
    for (std::size_t k = i; k-- > 0;) {
        if (isPunctuation(t, k, ";") || isPunctuation(t, k, "{") || isPunctuation(t, k, "}") || isPunctuation(t, k, ")"))
            return false;
        if (isIdentifier(t, k) && (t[k].text == "const" || t[k].text == "constexpr")) return true;
    }
    return false;
}

// Strings given names: constants and literal arrays, which any file may
// use (`constexpr const char* saveFailedKey = "..."`, `keys[] = {"a", "b"}`),
// and a file's variables set to literals (`key = "recoverySaveNoAccess";`).
struct NamedStrings {
    struct Definition {
        std::vector<std::string> values;
        std::string file;
        bool constant;
    };
    std::map<std::string, std::vector<Definition>> byName;

    void read(const SourceTokens& t, const std::string& file) {
        for (std::size_t i = 0; i + 2 < t.size(); ++i) {
            if (!isIdentifier(t, i)) continue;
            if (isPunctuation(t, i + 1, "=") && !isPunctuation(t, i - 1, ".") && !isPunctuation(t, i - 1, "->")) {
                auto values = literalsAssigned(t, i + 2);
                if (!values.empty()) byName[t[i].text].push_back({std::move(values), file, declaredConstant(t, i)});
            } else if (isPunctuation(t, i + 1, "[") && isPunctuation(t, i + 2, "]")) {
                std::size_t open = i + 3;
                if (isPunctuation(t, open, "=")) ++open;
                if (!isPunctuation(t, open, "{") || !declaredConstant(t, i)) continue;
                const std::size_t close = closingBracket(t, open);
                std::vector<std::string> entries;
                bool allStrings = true;
                for (std::size_t k = open + 1; k < close; ++k) {
                    if (t[k].kind == Kind::string) entries.push_back(t[k].text);
                    else if (!isPunctuation(t, k, ",")) allStrings = false;
                }
                if (allStrings) byName[t[i].text].push_back({entries, file, true});
            }
        }
    }

    // The literals an assignment's right side (from `from` to its ";") is
    // made of, each a whole operand: `"a"`, `first ? "a" : "b"`. None when
    // the side is anything else.
    static std::vector<std::string> literalsAssigned(const SourceTokens& t, std::size_t from) {
        std::vector<std::string> values;
        for (std::size_t k = from; k < t.size() && !isPunctuation(t, k, ";"); ++k) {
            if (isPunctuation(t, k, "(") || isPunctuation(t, k, "[") || isPunctuation(t, k, "{")) {
                k = closingBracket(t, k);  // a condition's own brackets
                continue;
            }
            if (t[k].kind != Kind::string) continue;
            auto stands = [&](std::size_t n) {
                return n == from - 1 || isPunctuation(t, n, "?") || isPunctuation(t, n, ":") || isPunctuation(t, n, ";");
            };
            if (!stands(k - 1) || !stands(k + 1)) return {};
            values.push_back(t[k].text);
        }
        return values;
    }

    // The values of `name` as `file` (its tokens `t`) sees it: its own
    // definitions or its headers' where there are any (two classes may each
    // have a saveFailedKey), else every constant of the name.
    std::vector<std::string> valuesOf(const std::string& name, const std::string& file, const SourceTokens& t) const {
        auto found = byName.find(name);
        if (found == byName.end()) return {};
        std::vector<std::string> near, constants;
        for (const auto& definition : found->second) {
            bool seen = definition.file == file;
            const auto defined = std::filesystem::path(definition.file).filename();
            for (const auto& token : t)
                seen |= definition.constant && token.kind == Kind::include &&
                        std::filesystem::path(token.text).filename() == defined;
            if (seen) near.insert(near.end(), definition.values.begin(), definition.values.end());
            else if (definition.constant) constants.insert(constants.end(), definition.values.begin(), definition.values.end());
        }
        return near.empty() ? constants : near;
    }
};

// The keys an argument (tokens from, to) names.
std::vector<std::string> keysOfArgument(const SourceTokens& t, std::size_t from, std::size_t to,
                                        const NamedStrings& named, const std::string& file) {
    // A literal that is a whole operand (the argument, or a side of a `?:`);
    // one joined to other text (`key + "One"`) is a part of a key, not one.
    auto delimits = [&](std::size_t k) {
        return k == from - 1 || k == to || isPunctuation(t, k, "(") || isPunctuation(t, k, ")") ||
               isPunctuation(t, k, "?") || isPunctuation(t, k, ":");
    };
    std::vector<std::string> keys;
    for (std::size_t k = from; k < to; ++k)
        if (t[k].kind == Kind::string && delimits(k - 1) && delimits(k + 1)) keys.push_back(t[k].text);
    if (!keys.empty()) return keys;
    // A name, perhaps qualified (EditView::saveFailedKey), or an entry of a
    // named array (keys[tab]).
    std::size_t k = from;
    while (k + 2 < to && isIdentifier(t, k) && isPunctuation(t, k + 1, "::")) k += 2;
    if (k >= to || !isIdentifier(t, k)) return keys;
    const bool whole = k + 1 == to;
    const bool entry = isPunctuation(t, k + 1, "[") && closingBracket(t, k + 1) + 1 == to;
    if (!whole && !entry) return keys;
    return named.valuesOf(t[k].text, file, t);
}

}  // namespace

std::map<std::string, std::string> keysLookedUpIn(const std::vector<SourceText>& sources) {
    std::vector<ScannedSource> scanned;
    NamedStrings named;
    for (const auto& source : sources) {
        scanned.push_back({&source, tokenizeSource(source.text), {}, {}});
        named.read(scanned.back().tokens, source.name);
    }
    // Wrappers of wrappers too: until a round finds none new.
    KeyMemberUses everyMember;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& file : scanned)
            for (const auto& wrapper : wrappersIn(file, everyMember)) {
                if (wrapper.className.empty()) {
                    grew |= file.local[wrapper.name].insert(wrapper.use).second;
                    continue;
                }
                grew |= everyMember[wrapper.name].insert(wrapper.use).second;
                for (auto& caller : scanned)
                    if (reachesClass(caller, wrapper.className, file.source->name))
                        grew |= caller.members[wrapper.name].insert(wrapper.use).second;
            }
    }
    std::map<std::string, std::string> keys;
    for (const auto& file : scanned) {
        const auto& t = file.tokens;
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            const auto* uses = lookupUses(file, everyMember, i);
            if (!uses) continue;
            const auto arguments = argumentRanges(t, i + 1, closingBracket(t, i + 1));
            for (const KeyUse& use : *uses) {
                if (use.argument >= arguments.size()) continue;
                const auto [from, to] = arguments[use.argument];
                for (const auto& key : keysOfArgument(t, from, to, named, file.source->name)) {
                    if (use.whole) keys.emplace(key, file.source->name);
                    for (const auto& suffix : use.suffixes) keys.emplace(key + suffix, file.source->name);
                }
            }
        }
    }
    return keys;
}

std::vector<SourceText> productSources(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<SourceText> sources;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(root, error)) {
        const std::string name = folder.path().filename().string();
        if (!folder.is_directory() || name == "tests" || name == "bench" || name == "fuzz" ||
            !fs::exists(folder.path() / "CMakeLists.txt"))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path(), error)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            sources.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
        }
    }
    return sources;
}

std::filesystem::path sourceFolder() {
    const char* folder = std::getenv("QUORIN_SOURCE_DIR");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::map<std::string, std::string> keysLookedUp() {
    auto keys = keysLookedUpIn(productSources(sourceFolder()));
    for (const auto& entry : quorin::errorCatalogue()) keys.emplace(entry.key, "the error catalogue");
    for (const auto& topic : quorin::helpTopics()) {
        keys.emplace(topic.titleKey, "the help topics");
        if (topic.descriptionKey) keys.emplace(topic.descriptionKey, "the help topics");
    }
    return keys;
}

}  // namespace testkeys
