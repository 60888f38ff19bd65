#pragma once

#include "base/json.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

class Row;
struct SyncTable;

// How a local row becomes a backend row and back, for every part of
// synchronisation; nothing else defines a column mapping.
class SyncRowFormat {
public:
    // The per-row push sends `deleted_at` as the row has it; the push of
    // dirty rows leaves it out, so it never touches the backend's mark.
    enum class DeletedAt { keep, drop };

    struct CloudRow {
        Json row;
        bool generatedCloudId = false;  // a new version-4 id was put in `cloud_id`
    };

    // Local row (a JSON object of column -> value) to backend row, for a table
    // that is not single-record. `user_id` is set later, when it is sent.
    static CloudRow toCloudRow(const SyncTable& table, Json localRow, DeletedAt deletedAt = DeletedAt::keep);
    // The record of `budgets` or `user_stats`: no `id`, no `cloud_id`.
    static Json toCloudSingletonRecord(Json localRecord, DeletedAt deletedAt = DeletedAt::keep);
    // Backend row to local row. File names in it are reduced to a bare name
    // (or null), since they are joined to the receipts folder later.
    static Json fromCloudRow(const SyncTable& table, Json cloudRow);

    // `created_at`, `updated_at`, `deleted_at` in place: parseable texts to
    // UTC with "Z", or to local wall-clock time without a zone.
    static void normalizeTimestampsToUtc(Json& row);
    static void normalizeTimestampsFromCloud(Json& row);
    // Removes `created_at` / `updated_at` whose value is null.
    static void removeNullSystemTimestamps(Json& row);

    // The last path segment of a name from outside; none for "", "." or "..".
    static std::optional<QString> bareFileName(const QString& name);

    // A database row as a JSON object and back (NULL <-> null; booleans
    // become 1 / 0 and nested values JSON text, as the local columns hold them).
    static Json rowToJson(const Row& row);
    static Row jsonToRow(const Json& object);
    // One JSON value as the column value jsonToRow gives it.
    static QVariant sqlValueOf(const Json& value);
};

}  // namespace quillet
