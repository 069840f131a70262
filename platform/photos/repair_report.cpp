/*
 * Keeps what is still to be told of a catalogue repair as integer rows in library_values, under
 * five fixed keys written through the caller's connection. Two keys mark a rebuild still under way
 * and are set, read and cleared as a pair. The other three hold the report itself, which
 * takeRepairReport reads and then deletes. A row that is not there reads as 0, so nothing has to
 * be set up beforehand.
 */
#include "platform/photos/repair_report.h"

#include <string>

namespace photos::detail {

namespace {

constexpr const char* kRebuilt = "repairRebuilt";
constexpr const char* kTakenBack = "repairTakenBack";
constexpr const char* kAlbumsLost = "repairAlbumsLost";
// 1 for a lost catalogue, 2 for a damaged one; and 1 when albums are lost.
constexpr const char* kUnderWay = "rebuildUnderWay";
constexpr const char* kUnderWayAlbumsLost = "rebuildUnderWayAlbumsLost";
constexpr const char* kSet = "INSERT OR REPLACE INTO library_values (key, value) VALUES (?1, ?2)";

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
    // The albums note is written only when albums were lost, and success then needs both writes.
    return store(db, kRebuilt, kSet, 1) && (albumsWhole || store(db, kAlbumsLost, kSet, 1));
}

// Adds to the stored count where the other notes replace theirs: 3 items and later 2 more are told
// as 5.
bool noteTakenBack(Database& db, std::int64_t items) {
    return store(db, kTakenBack,
                 "INSERT INTO library_values (key, value) VALUES (?1, ?2)"
                 " ON CONFLICT (key) DO UPDATE SET value = value + excluded.value",
                 items);
}

bool noteRebuildUnderWay(Database& db, const RebuildUnderWay& rebuild) {
    return store(db, kUnderWay, kSet, rebuild.damaged ? 2 : 1) &&
           store(db, kUnderWayAlbumsLost, kSet, rebuild.albumsWhole ? 0 : 1);
}

std::optional<RebuildUnderWay> rebuildUnderWay(Database& db) {
    const std::int64_t kind = value(db, kUnderWay);
    // 0 means there is no row, which is why the two kinds are stored as 1 and 2.
    if (kind == 0) return std::nullopt;
    return RebuildUnderWay{kind == 2, value(db, kUnderWayAlbumsLost) == 0};
}

bool clearRebuildUnderWay(Database& db) {
    Statement clear = db.prepare("DELETE FROM library_values WHERE key IN (?1, ?2)");
    return clear.bind(1, std::string(kUnderWay)).bind(2, std::string(kUnderWayAlbumsLost)).run();
}

std::optional<RepairReport> takeRepairReport(Database& db) {
    RepairReport report;
    report.rebuilt = value(db, kRebuilt) != 0;
    report.takenBack = value(db, kTakenBack);
    report.albumsLost = value(db, kAlbumsLost) != 0;
    // Returning here leaves the rows alone: a note of lost albums is no report without a rebuild
    // or items taken back.
    if (!report.rebuilt && report.takenBack == 0) return std::nullopt;
    Statement told = db.prepare("DELETE FROM library_values WHERE key IN (?1, ?2, ?3)");
    told.bind(1, std::string(kRebuilt)).bind(2, std::string(kTakenBack)).bind(3, std::string(kAlbumsLost)).run();
    return report;
}

}  // namespace photos::detail
