#include "features/budget/data/budget_period_settings_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/stored_moment.h"
#include "core/time/stored_time_reader.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_settings_read_memo.h"
#include "features/budget/data/budget_tables.h"
#include "features/budget/domain/budget_period_settings_timeline.h"
#include "models/row_values.h"

namespace quillet {

namespace {

const QString kBudgetPeriodSettingsDataSourceTable = QStringLiteral("budget_period_settings");
const QString kLiveSettingsInOrder = QStringLiteral(
    "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
    "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC");

std::shared_ptr<Database> openWithPeriodSettingsTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kBudgetPeriodSettingsDataSourceTable);
    return database;
}

// One row read by column type, with the rules of BudgetPeriodSettingsEntity::fromMap
// (its tests hold both to the same answers): no QVariant row, each time parsed once.
BudgetPeriodSettingsEntity readRow(const Statement& row, StoredTimeReader& times) {
    using Type = Statement::ColumnType;
    const auto optionalTime = [&row, &times](int column) -> std::optional<Instant> {
        if (row.columnType(column) != Type::Text) return std::nullopt;
        return times.read(row.columnUtf8(column));
    };
    BudgetPeriodSettingsEntity entity;
    if (row.columnType(0) != Type::Text) RowValues::typeError(QStringLiteral("id"), "text");
    entity.id = row.columnText(0);
    entity.rolloverEnabled = row.columnType(1) == Type::Integer && row.columnInt64(1) == 1;
    // Through QString as before, so text that is not UTF-8 decodes the same.
    if (row.columnType(2) == Type::Text)
        entity.includedCategoryIds = BudgetPeriodSettingsEntity::decodeCategoryIds(row.columnText(2));
    if (row.columnType(3) == Type::Integer) entity.dailySeedAmount = row.columnInt64(3);
    else if (row.columnType(3) == Type::Real) entity.dailySeedAmount = qint64(row.columnDouble(3));
    const std::optional<Instant> from = optionalTime(4);
    if (!from) throw RecordFormatError(QStringLiteral("budget_period_settings row without a readable effective_from"));
    entity.effectiveFrom = from->toLocal().toDateTime();
    if (const std::optional<Instant> created = optionalTime(5)) entity.createdAt = created->toLocal().toDateTime();
    return entity;
}

const QString kSettingsLogTag = QStringLiteral("BudgetPeriodSettings");

// Logs the row passed over and gives the line logged.
QString logSkippedSettingsRow(const Statement& row, const std::exception& error) {
    const QString line =
        QStringLiteral("skipped unreadable row %1: %2").arg(row.column(0).toString(), QString::fromUtf8(error.what()));
    log::warning(kSettingsLogTag, line);
    return line;
}

// What the timeline compares of a row, from its columns alone: the times of
// the row readRow gives, without its other columns, each converted to its
// instant only when the choice needs it (StoredMoment). None for a row
// readRow refuses.
struct SettingsRowTimes {
    StoredMoment effectiveFrom;
    std::optional<StoredMoment> createdAt;

    static std::optional<SettingsRowTimes> read(const Statement& row, StoredTimeReader& times) {
        using Type = Statement::ColumnType;
        if (row.columnType(0) != Type::Text || row.columnType(4) != Type::Text) return std::nullopt;
        std::optional<StoredMoment> from = StoredMoment::read(row.columnUtf8(4), times);
        if (!from) return std::nullopt;
        std::optional<StoredMoment> created;
        if (row.columnType(5) == Type::Text) created = StoredMoment::read(row.columnUtf8(5), times);
        return SettingsRowTimes{*from, created};
    }

    // Whether the row's effective day (BudgetPeriodSettingsTimeline::dayOf)
    // is not after `day`, a Julian day. A wall-clock day two or more days
    // from it decides alone.
    bool inEffectBy(qint64 day, StoredTimeReader& times) {
        constexpr qint64 kJulianDayOfEpoch = 2440588;
        if (const std::optional<qint64> wall = effectiveFrom.wallClockDay()) {
            const qint64 wallDay = *wall + kJulianDayOfEpoch;
            if (wallDay + 1 < day) return true;
            if (wallDay - 1 > day) return false;
        }
        return BudgetPeriodSettingsTimeline::dayOf(effectiveFrom.instant(times).toLocal().toDateTime()) <= day;
    }

    // BudgetPeriodSettingsTimeline::isMoreRecent over these times.
    bool isMoreRecentThan(SettingsRowTimes& other, StoredTimeReader& times) {
        if (createdAt.has_value() != other.createdAt.has_value()) return createdAt.has_value();
        if (createdAt) {
            const int created = StoredMoment::compareMilliseconds(*createdAt, *other.createdAt, times);
            if (created != 0) return created > 0;
        }
        return StoredMoment::compareMilliseconds(effectiveFrom, other.effectiveFrom, times) > 0;
    }
};

}  // namespace

BudgetPeriodSettingsDataSource::BudgetPeriodSettingsDataSource() : _memo(std::make_shared<BudgetSettingsReadMemo>()) {}

QList<BudgetPeriodSettingsEntity> BudgetPeriodSettingsDataSource::getAllAsc() {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    // Cached: each calendar month and the weekly list read the settings.
    CachedStatement statement = database->cached(kLiveSettingsInOrder);
    // The stored bytes first: rows read before from the same bytes are given again.
    QByteArray stored;
    while (statement->step()) BudgetSettingsReadMemo::appendStoredRow(*statement, stored);
    if (const std::optional<BudgetSettingsReadMemo::Read> known = _memo->find(stored)) {
        for (const QString& line : known->skippedRowLines) log::warning(kSettingsLogTag, line);
        return known->rows;
    }
    // Read again whole, keeping the bytes of this pass: another connection may
    // have written between the two.
    statement->reset();
    stored.clear();
    BudgetSettingsReadMemo::Read read;
    StoredTimeReader times;
    while (statement->step()) {
        BudgetSettingsReadMemo::appendStoredRow(*statement, stored);
        try {
            read.rows.append(readRow(*statement, times));
        } catch (const std::exception& error) {
            read.skippedRowLines.append(logSkippedSettingsRow(*statement, error));
        }
    }
    _memo->keep(std::move(stored), read);
    return read.rows;
}

std::optional<BudgetPeriodSettingsEntity> BudgetPeriodSettingsDataSource::getAt(const QDateTime& instant) {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    CachedStatement statement = database->cached(kLiveSettingsInOrder);
    // The timeline's choice over the rows' times, then the one row chosen
    // read whole: the other rows' categories and texts are never decoded.
    const qint64 day = BudgetPeriodSettingsTimeline::dayOf(instant);
    StoredTimeReader times;
    int index = -1;
    int chosen = -1;
    std::optional<SettingsRowTimes> best;
    while (statement->step()) {
        ++index;
        std::optional<SettingsRowTimes> row = SettingsRowTimes::read(*statement, times);
        if (!row) {
            try {
                (void)readRow(*statement, times);  // only for its message
            } catch (const std::exception& error) {
                logSkippedSettingsRow(*statement, error);
            }
            continue;
        }
        if (!row->inEffectBy(day, times)) continue;
        if (!best || row->isMoreRecentThan(*best, times)) {
            chosen = index;
            best = std::move(row);
        }
    }
    if (chosen < 0) return std::nullopt;
    statement->reset();
    for (int i = 0; i <= chosen; ++i) statement->step();
    try {
        return readRow(*statement, times);
    } catch (const std::exception&) {
        // Not met: readMoments refuses what readRow refuses. Should the two
        // part, the whole read decides, as it always did.
    }
    statement->reset();
    return BudgetPeriodSettingsTimeline(getAllAsc()).settingsAt(instant);
}

void BudgetPeriodSettingsDataSource::insert(const BudgetPeriodSettingsEntity& settings) {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    const QDateTime now = BudgetTables::now();
    Row row = settings.toMap(now);
    if (!row.contains(QStringLiteral("created_at"))) row.set(QStringLiteral("created_at"), BudgetTables::isoText(now));
    Row stored = row;
    stored.set(QStringLiteral("is_dirty"), 1);
    database->insert(kBudgetPeriodSettingsDataSourceTable, stored);
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kBudgetPeriodSettingsDataSourceTable, row);
}

int BudgetPeriodSettingsDataSource::softDeleteFrom(const QDateTime& from) {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    QStringList ids;
    for (const Row& row : database->query(
             QStringLiteral("SELECT id FROM budget_period_settings WHERE effective_from >= ? AND deleted_at IS NULL"),
             {BudgetTables::isoText(from)})) {
        ids.append(row.value(QStringLiteral("id")).toString());
    }
    const QString now = BudgetTables::isoText(BudgetTables::now());
    for (const QString& id : ids) {
        database->execute(QStringLiteral("UPDATE budget_period_settings SET deleted_at = ?, updated_at = ?, is_dirty = 1 "
                                         "WHERE id = ?"),
                          {now, now, id});
        if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushDelete(kBudgetPeriodSettingsDataSourceTable, id, id);
    }
    return int(ids.size());
}

}  // namespace quillet
