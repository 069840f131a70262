#include "platform/photos/library_authorization.h"

#include <charconv>
#include <string>

#include "platform/foundation/console.h"
#include "platform/foundation/data.h"

namespace photos::detail {

namespace {

constexpr const char* kKey = "authorizationStatus";

std::optional<AuthorizationStatus> fromValue(std::int64_t v) {
    if (v < 0 || v > static_cast<std::int64_t>(AuthorizationStatus::limited)) return std::nullopt;
    return static_cast<AuthorizationStatus>(v);
}

std::optional<AuthorizationStatus> answerBeside(const LibraryFiles& files) {
    auto bytes = foundation::readFile(files.authorizationFile());
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    std::int64_t value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || (end != text.data() + text.size() && *end != '\n')) {
        foundation::warning("Photo library: the kept access answer does not read; ignored");
        return std::nullopt;
    }
    return fromValue(value);
}

void keepBeside(const LibraryFiles& files, AuthorizationStatus status) {
    auto text = std::to_string(static_cast<int>(status)) + "\n";
    if (!foundation::writeFileAtomically(files.authorizationFile(), foundation::dataFromString(text)))
        foundation::warning("Photo library: cannot keep the access answer beside the catalogue");
}

bool storeInCatalogue(Database& db, AuthorizationStatus status) {
    Statement q = db.prepare("INSERT OR REPLACE INTO library_values (key, value) VALUES (?1, ?2)");
    return q.bind(1, std::string(kKey)).bind(2, static_cast<std::int64_t>(status)).run();
}

}  // namespace

std::optional<AuthorizationStatus> answerInCatalogue(Database& db) {
    Statement q = db.prepare("SELECT value FROM library_values WHERE key = ?1");
    q.bind(1, std::string(kKey));
    if (!q.next()) return std::nullopt;
    return fromValue(q.integer(0));
}

bool storeAnswer(Database& db, const LibraryFiles& files, AuthorizationStatus status) {
    if (!storeInCatalogue(db, status)) return false;
    keepBeside(files, status);
    return true;
}

void carryAnswerOver(Database& db, const LibraryFiles& files) {
    auto kept = answerBeside(files);
    if (auto current = answerInCatalogue(db)) {
        if (current != kept) keepBeside(files, *current);
        return;
    }
    auto answer = kept;
    if (!answer) return;
    if (storeAnswer(db, files, *answer))
        foundation::print("Photo library: the user's access answer carried over to the new catalogue");
    else
        foundation::error("Photo library: " + describe(db.lastError("cannot carry the access answer over")));
}

}  // namespace photos::detail
