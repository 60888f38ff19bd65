/*
 * Translates rows between the local column layout and the backend's, and between database rows and
 * JSON objects. An outgoing row has its identity settled first, then loses local-only columns,
 * takes the backend's column names and gets its timestamps in UTC. An incoming row loses the
 * backend's bookkeeping, regains its local key and names, has file names cut to a bare segment and
 * gets local timestamps. These conversions take the JSON by value, so the caller's object changes
 * only if it is moved in.
 */
#include "features/sync/domain/sync_row_format.h"

#include "core/database/row.h"
#include "core/time/instant.h"
#include "features/sync/domain/sync_table.h"

#include <QUuid>

#include <array>

namespace quillet {

namespace {

constexpr std::array<const char*, 3> kTimeColumns{"created_at", "updated_at", "deleted_at"};

// One pair serves both directions: it is read local to cloud when sending and cloud to local when
// receiving.
struct Rename {
    const char* local;
    const char* cloud;
};
constexpr std::array<Rename, 3> kExpenseRenames{{{"categoryId", "category_id"}, {"originalText", "original_text"}, {"imagePath", "image_path"}}};
constexpr std::array<Rename, 2> kCategoryRenames{{{"sortOrder", "sort_order"}, {"isDefault", "is_default"}}};

// The value is moved out before the erase, which invalidates the iterator. A value already stored
// under the new name is overwritten, and an absent key leaves the row as it is.
void renameKey(Json& row, const char* from, const char* to) {
    auto found = row.find(from);
    if (found == row.end()) return;
    Json value = std::move(*found);
    row.erase(from);
    row[to] = std::move(value);
}

template <size_t N>
void applyRenames(Json& row, const std::array<Rename, N>& renames, bool toCloud) {
    for (const Rename& rename : renames) {
        if (toCloud) renameKey(row, rename.local, rename.cloud);
        else renameKey(row, rename.cloud, rename.local);
    }
}

// Only non-empty strings that parse are replaced. A null, a number or unreadable text passes
// through unchanged, so one bad timestamp does not stop the conversion of the row.
template <typename Convert>
void rewriteTimes(Json& row, Convert convert) {
    for (const char* column : kTimeColumns) {
        auto found = row.find(column);
        if (found == row.end() || !found->is_string()) continue;
        const QString text = jsonString(*found);
        if (text.isEmpty()) continue;
        const std::optional<Instant> parsed = Instant::parse(text);
        if (!parsed) continue;
        *found = toStd(convert(*parsed).toIso8601());
    }
}

// A name with no usable segment becomes null instead of keeping the outside text; an absent key or
// a value that is not a string is left alone.
void reduceFileName(Json& row, const char* column) {
    auto found = row.find(column);
    if (found == row.end() || !found->is_string()) return;
    const std::optional<QString> bare = SyncRowFormat::bareFileName(jsonString(*found));
    *found = bare ? Json(toStd(*bare)) : Json();
}

}  // namespace

SyncRowFormat::CloudRow SyncRowFormat::toCloudRow(const SyncTable& table, Json row, DeletedAt deletedAt) {
    CloudRow result;
    if (table.needsCloudId) {
        auto cloudId = row.find("cloud_id");
        // The new id exists only in the result, so the flag tells the caller that the local row it
        // passed in had none.
        if (cloudId == row.end() || cloudId->is_null()) {
            row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
            result.generatedCloudId = true;
        }
    } else {
        // The local id doubles as the backend identity here, so it must be copied before id is
        // erased below. A row without an id gets a null cloud_id.
        row["cloud_id"] = row.value("id", Json());
    }
    row.erase("id");
    row.erase("is_dirty");
    if (deletedAt == DeletedAt::drop) row.erase("deleted_at");
    if (table.localTable == QLatin1String("expenses")) {
        applyRenames(row, kExpenseRenames, true);
        row.erase("image_uploaded_at");
        row.erase("image_purged_at");
    } else if (table.localTable == QLatin1String("categories")) {
        applyRenames(row, kCategoryRenames, true);
    } else if (table.localTable == QLatin1String("expense_attachments")) {
        row.erase("image_uploaded_at");
        row.erase("image_purged_at");
    }
    row["source_device"] = "desktop";
    // A null deleted_at is not removed by this step, so under DeletedAt::keep the backend row
    // still carries it.
    removeNullSystemTimestamps(row);
    normalizeTimestampsToUtc(row);
    result.row = std::move(row);
    return result;
}

Json SyncRowFormat::toCloudSingletonRecord(Json record, DeletedAt deletedAt) {
    record.erase("id");
    record.erase("is_dirty");
    record.erase("cloud_id");
    if (deletedAt == DeletedAt::drop) record.erase("deleted_at");
    record["source_device"] = "desktop";
    removeNullSystemTimestamps(record);
    normalizeTimestampsToUtc(record);
    return record;
}

Json SyncRowFormat::fromCloudRow(const SyncTable& table, Json row) {
    row.erase("user_id");
    row.erase("sync_version");
    row.erase("is_dirty");
    // Whatever deletion mark the backend sent is replaced with null, so a caller that needs it
    // must read it from the cloud row beforehand.
    row["deleted_at"] = nullptr;
    // A table keyed by text turns cloud_id back into id. An integer-keyed table keeps cloud_id and
    // drops id, so that a backend value cannot pass for a local key. A single-record table takes
    // neither branch.
    if (!table.isSingleton && !table.needsCloudId) {
        row["id"] = row.value("cloud_id", Json());
        row.erase("cloud_id");
    } else if (table.needsCloudId) {
        row.erase("id");
    }
    if (table.localTable == QLatin1String("expenses")) {
        applyRenames(row, kExpenseRenames, false);
        // This has to follow the renaming, because it looks the column up by its local name.
        reduceFileName(row, "imagePath");
    } else if (table.localTable == QLatin1String("categories")) {
        applyRenames(row, kCategoryRenames, false);
    } else if (table.localTable == QLatin1String("expense_attachments")) {
        reduceFileName(row, "file_name");
    }
    normalizeTimestampsFromCloud(row);
    return row;
}

void SyncRowFormat::normalizeTimestampsToUtc(Json& row) {
    rewriteTimes(row, [](const Instant& instant) { return instant.toUtc(); });
}

void SyncRowFormat::normalizeTimestampsFromCloud(Json& row) {
    // A text without a zone was parsed as local time, so toLocal() keeps its
    // wall-clock value and only rewrites the form.
    rewriteTimes(row, [](const Instant& instant) { return instant.toLocal(); });
}

void SyncRowFormat::removeNullSystemTimestamps(Json& row) {
    for (const char* column : {"created_at", "updated_at"}) {
        auto found = row.find(column);
        if (found != row.end() && found->is_null()) row.erase(column);
    }
}

std::optional<QString> SyncRowFormat::bareFileName(const QString& name) {
    // The later of the two separators wins: "a/b\c.png" gives "c.png". With neither present cut is
    // -1, so mid(0) keeps the whole name, and "a/" leaves nothing and ends as none.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString bare = name.mid(cut + 1).trimmed();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String("..")) return std::nullopt;
    if (bare.contains(QChar(0)) || bare.contains(QLatin1Char(':'))) return std::nullopt;  // NUL or a drive ("C:x")
    return bare;
}

Json SyncRowFormat::rowToJson(const Row& row) {
    Json object = Json::object();
    for (int i = 0; i < row.size(); ++i) {
        const QVariant& value = row.values().at(i);
        const std::string key = toStd(row.columns().at(i));
        if (!value.isValid() || value.isNull()) {
            object[key] = nullptr;
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool: object[key] = value.toBool() ? 1 : 0; break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: object[key] = value.toLongLong(); break;
        case QMetaType::Double:
        case QMetaType::Float: object[key] = value.toDouble(); break;
        case QMetaType::QByteArray: object[key] = toStd(QString::fromUtf8(value.toByteArray())); break;
        default: object[key] = toStd(value.toString()); break;
        }
    }
    return object;
}

QVariant SyncRowFormat::sqlValueOf(const Json& value) {
    if (value.is_null()) return QVariant();
    if (value.is_boolean()) return qint64(value.get<bool>() ? 1 : 0);
    // Integers are tested before is_number(), which accepts them too and would turn them into
    // doubles, losing digits above 2^53.
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return jsonString(value);
    return QString::fromUtf8(dumpJson(value));
}

Row SyncRowFormat::jsonToRow(const Json& object) {
    Row row;
    // An array or a scalar gives a row without columns, not an error.
    if (!object.is_object()) return row;
    for (auto it = object.begin(); it != object.end(); ++it) row.append(fromStd(it.key()), sqlValueOf(it.value()));
    return row;
}

}  // namespace quillet
