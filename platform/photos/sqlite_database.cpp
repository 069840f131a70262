/*
 * Wraps an SQLite connection and its prepared statements so that handles are released by
 * destructors and failures are carried in a flag. A prepare or bind that fails marks the
 * Statement, and next and run then answer false without stepping, so calls can be chained and only
 * the last result tested. Column readers need a current row, that is, a next that has just
 * returned true. Database sets up the connection when it opens it, and lastError turns SQLite's
 * latest error into a library error.
 */
#include "platform/photos/sqlite_database.h"

#include <sqlite3.h>

#include <cctype>

namespace photos::detail {

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        // The null handle is what prepared() reports, and what makes bind, next and reset leave
        // SQLite alone.
        statement_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_), result_(other.result_), failed_(other.failed_) {
    // The handle has one owner: without this both destructors would finalize it.
    other.statement_ = nullptr;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (statement_ && sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (statement_ && sqlite3_bind_double(statement_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string can be
    // bound and be gone before the statement is stepped.
    if (statement_ && sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                       SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
    if (statement_ && sqlite3_bind_null(statement_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bindColumn(int index, const Statement& row, int column) {
    if (statement_ && sqlite3_bind_value(statement_, index, sqlite3_column_value(row.statement_, column)) != SQLITE_OK)
        failed_ = true;
    return *this;
}

bool Statement::next() {
    if (!statement_ || failed_) return false;
    result_ = sqlite3_step(statement_);
    if (result_ == SQLITE_ROW) return true;
    // Anything but a row or the end is a failure, a busy database included, and it holds until
    // reset.
    if (result_ != SQLITE_DONE) failed_ = true;
    return false;
}

bool Statement::run() {
    while (next()) {
    }
    return !failed_;
}

void Statement::reset() {
    // A statement that never compiled stays failed. For others the failure and the bound values
    // both go, and a parameter not bound again counts as NULL.
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    failed_ = false;
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }
double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }
bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    // The text is asked for before its length, because this call may convert the value and the
    // length must be that of the converted text. NULL becomes an empty string; optionalText keeps
    // the two apart.
    const unsigned char* t = sqlite3_column_text(statement_, column);
    int n = sqlite3_column_bytes(statement_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}

std::optional<double> Statement::optionalReal(int column) const {
    // SQLite reads NULL as 0.0, so it has to be told apart first.
    if (isNull(column)) return std::nullopt;
    return real(column);
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

foundation::Expected<std::unique_ptr<Database>, PhotosError> Database::open(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails; it holds the message and must
        // still be closed, after the message is copied.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return foundation::unexpected(PhotosError{ErrorCode::unavailable, "cannot open the catalogue: " + message});
    }
    // From here the Database owns the handle, so the early return below closes it.
    std::unique_ptr<Database> database(new Database(db));
    // Waits up to 5000 milliseconds for another connection's lock before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    // Plain result codes are kept because lastError compares with SQLITE_CORRUPT and SQLITE_NOTADB
    // themselves.
    sqlite3_extended_result_codes(db, 0);
    // The first statements read the file header: a damaged file shows here.
    if (!database->execute("PRAGMA journal_mode=WAL") || !database->execute("PRAGMA foreign_keys=ON") ||
        !database->execute("PRAGMA synchronous=NORMAL"))
        return foundation::unexpected(database->lastError("cannot open the catalogue"));
    return database;
}

std::unique_ptr<Database> Database::openToSalvage(const std::filesystem::path& path) {
    // A URI carries "immutable"; every byte of the path but the plain ones is escaped.
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static const char* const hex = "0123456789ABCDEF";
            // A space, byte 32, becomes %20, and "?" becomes %3F, so a path cannot start the query
            // part early.
            uri += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<Database> database(new Database(db));
    // A schema naming pages the file lost would refuse every read; the
    // connection cannot write, so this only lets it read what is left.
    database->execute("PRAGMA writable_schema=ON");
    return database;
}

// Unlike sqlite3_close, this accepts statements still alive: the connection is released once the
// last of them is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

// Runs one statement: SQLite compiles only the first in the text.
bool Database::execute(const char* sql) {
    Statement statement(db_, sql);
    return statement.prepared() && statement.run();
}

std::int64_t Database::changes() const { return sqlite3_changes(db_); }

// To be called right after the failure, since the next call on the connection can replace the
// error. A file that is no database counts as corrupt, like a damaged one.
PhotosError Database::lastError(const std::string& context) const {
    int code = sqlite3_errcode(db_);
    ErrorCode kind = code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? ErrorCode::catalogueCorrupt
                                                                      : ErrorCode::catalogueError;
    return {kind, context + ": " + sqlite3_errmsg(db_)};
}

}  // namespace photos::detail
