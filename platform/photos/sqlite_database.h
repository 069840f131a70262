// Implementation detail of photos: a thin SQLite connection and statements
// whose values are always bound, never spliced into the text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/expected.h"
#include "platform/photos/photos_types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace photos::detail {

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    bool prepared() const { return statement_ != nullptr; }

    // Parameters are numbered from 1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const std::optional<double>& value);
    Statement& bind(int index, const std::optional<std::string>& value);
    Statement& bindNull(int index);
    // The value of `column` of the row `row` stands at (another connection's
    // statement will do), whatever its type.
    Statement& bindColumn(int index, const Statement& row, int column);

    // Steps once: true while rows come; false when done or failed (see failed()).
    bool next();
    // Runs to the end; false on failure.
    bool run();
    void reset();
    bool failed() const { return failed_; }
    int resultCode() const { return result_; }

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    int result_ = 0;
    bool failed_ = false;
};

class Database {
public:
    // Opens (creating when needed) with WAL journaling, foreign keys and a
    // busy timeout, so that two processes can share the file.
    static foundation::Expected<std::unique_ptr<Database>, PhotosError> open(const std::filesystem::path& path);
    // Opens a file only to read what it still holds (a damaged catalogue
    // set aside): read-only, without locks, its write-ahead log ignored and
    // nothing created beside it. None when it does not open.
    static std::unique_ptr<Database> openToSalvage(const std::filesystem::path& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement prepare(const char* sql) { return Statement(db_, sql); }
    // For fixed statements with no values (schema, transactions).
    bool execute(const char* sql);
    std::int64_t changes() const;
    // The last failure as a library error.
    PhotosError lastError(const std::string& context) const;

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace photos::detail
