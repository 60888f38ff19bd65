#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

class Database;

// Hides the mirror rows of a group that a refreshed snapshot of a date
// window no longer holds: soft-deleted, never removed, so that a row the
// backend brings back later is simply written live again. Only rows that are
// live, clean (`is_dirty` 0) and carry a cloud id can vanish; rows with
// unsent changes or never sent are kept. Works on mirror tables keyed by an
// integer `id` with `group_id`, `cloud_id`, `date` (ms), `deleted_at`,
// `updated_at`, `is_dirty` and `source_device`; the table name comes from
// the caller's fixed list.
class MirrorRowHider {
public:
    static constexpr int kIdsPerStatement = 500;

    // Ids of the window's live, clean rows with a cloud id outside `kept`
    // (a bound that is none does not limit).
    static QList<qint64> vanishedRows(Database& database, const QString& table, const QString& groupId,
                                      std::optional<qint64> startMs, std::optional<qint64> endMs,
                                      const QSet<QString>& kept);
    // Where a slice of vanishedRowsSlice stopped: the last row it read, in
    // the order of the (group_id, date DESC) index (newest first, then id).
    struct SliceCursor {
        qint64 date = 0;
        qint64 id = 0;
    };
    static constexpr int kRowsPerSlice = 10000;
    // vanishedRows over at most `limit` of those rows after `after` (none:
    // from the newest), so that a large window is read between event-loop
    // turns; `after` moves to the last row read, `done` is set once no row
    // is left.
    static QList<qint64> vanishedRowsSlice(Database& database, const QString& table, const QString& groupId,
                                           std::optional<qint64> startMs, std::optional<qint64> endMs,
                                           const QSet<QString>& kept, std::optional<SliceCursor>& after, bool& done,
                                           int limit = kRowsPerSlice);
    // Sets `deleted_at` and `updated_at` to the stamp, `is_dirty` 0 and
    // `source_device` "desktop", at most kIdsPerStatement ids a statement,
    // all in one transaction; nothing for no ids.
    static void hide(Database& database, const QString& table, const QList<qint64>& ids, const QString& stamp);
};

}  // namespace quillet
