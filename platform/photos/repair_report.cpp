#include "platform/photos/repair_report.h"

#include <string>

namespace photos::detail {

namespace {

constexpr const char* kRebuilt = "repairRebuilt";
constexpr const char* kTakenBack = "repairTakenBack";
constexpr const char* kAlbumsLost = "repairAlbumsLost";

bool store(Database& db, const char* key, const char* sql, std::int64_t value) {
    Statement q = db.prepare(sql);
    return q.bind(1, std::string(key)).bind(2, value).run();
}

std::int64_t value(Database& db, const char* key) {
    Statement q = db.prepare("SELECT value FROM library_values WHERE key = ?1");
    q.bind(1, std::string(key));
    return q.next() ? q.integer(0) : 0;
}

}  // namespace

bool noteRebuilt(Database& db, bool albumsWhole) {
    const char* set = "INSERT OR REPLACE INTO library_values (key, value) VALUES (?1, ?2)";
    return store(db, kRebuilt, set, 1) && (albumsWhole || store(db, kAlbumsLost, set, 1));
}

bool noteTakenBack(Database& db, std::int64_t items) {
    return store(db, kTakenBack,
                 "INSERT INTO library_values (key, value) VALUES (?1, ?2)"
                 " ON CONFLICT (key) DO UPDATE SET value = value + excluded.value",
                 items);
}

std::optional<RepairReport> takeRepairReport(Database& db) {
    RepairReport report;
    report.rebuilt = value(db, kRebuilt) != 0;
    report.takenBack = value(db, kTakenBack);
    report.albumsLost = value(db, kAlbumsLost) != 0;
    if (!report.rebuilt && report.takenBack == 0) return std::nullopt;
    Statement told = db.prepare("DELETE FROM library_values WHERE key IN (?1, ?2, ?3)");
    told.bind(1, std::string(kRebuilt)).bind(2, std::string(kTakenBack)).bind(3, std::string(kAlbumsLost)).run();
    return report;
}

}  // namespace photos::detail
