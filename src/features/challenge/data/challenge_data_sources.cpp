/*
 * Reads the live rows of two tables and turns them into entities. A data source checks that its
 * table exists, runs its query and lets database errors escape as exceptions; the repository over
 * it converts them into a Failure. A missing table is no error at either level: it reads as no
 * data.
 */
#include "features/challenge/data/challenge_data_sources.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/calendar.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {

// Parameters must be bound before this call, because the first step() runs the query. No rows give
// an empty list.
QList<NoSpendDayEntity> readDays(Statement& statement) {
    QList<NoSpendDayEntity> days;
    while (statement.step()) days.append(NoSpendDayEntity::fromMap(statement.row()));
    return days;
}

// Tables the phone's rows land in exist once start-up migrated the file;
// without them there is nothing to read.
bool hasTable(Database& database, const QString& table) { return database.tableExists(table); }

}  // namespace

QList<NoSpendDayEntity> NoSpendDayDataSource::getAll() {
    // Declared before the statement, so the statement is destroyed first and the connection
    // outlives it.
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    if (!hasTable(*database, QStringLiteral("no_spend_days"))) return {};
    Statement statement = database->prepare(QStringLiteral(
        "SELECT id, date, daily_budget_saved, created_at FROM no_spend_days WHERE deleted_at IS NULL ORDER BY date DESC"));
    return readDays(statement);
}

QList<NoSpendDayEntity> NoSpendDayDataSource::getByDateRange(const QDateTime& start, const QDateTime& end) {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    if (!hasTable(*database, QStringLiteral("no_spend_days"))) return {};
    Statement statement = database->prepare(QStringLiteral(
        "SELECT id, date, daily_budget_saved, created_at FROM no_spend_days "
        "WHERE date >= ? AND date <= ? AND deleted_at IS NULL ORDER BY date ASC"));
    // Bound in placeholder order, start then end; a start later than the end matches no row.
    statement.bindAll({start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()});
    return readDays(statement);
}

// The month counts from 1: (2024, 2) asks for 1 February 00:00:00 to 29 February 2024 23:59:59.
QList<NoSpendDayEntity> NoSpendDayDataSource::getByMonth(int year, int month) {
    const QDate first(year, month, 1);
    return getByDateRange(calendar::startOfDay(first), QDateTime(calendar::lastDayOfMonth(first), QTime(23, 59, 59)));
}

std::optional<UserStatsEntity> StreakDataSource::getUserStats() {
    const std::shared_ptr<Database> database = BudgetTables::openDatabase();
    if (!hasTable(*database, QStringLiteral("user_stats"))) return std::nullopt;
    // There is no ORDER BY, so the query counts on a single live row.
    const std::optional<Row> row = database->queryFirst(QStringLiteral("SELECT * FROM user_stats WHERE deleted_at IS NULL LIMIT 1"));
    if (!row) return std::nullopt;
    return UserStatsEntity::fromMap(*row);
}

Result<QList<NoSpendDayEntity>> NoSpendDayRepositoryImpl::getAll() {
    try {
        return Success<QList<NoSpendDayEntity>>{_source.getAll()};
    } catch (...) {
        // current_exception() yields the caught error only inside the handler, so it is stored in
        // the Failure here.
        return Failure(QStringLiteral("무지출 데이 목록 조회에 실패했습니다"), std::current_exception());
    }
}

Result<QList<NoSpendDayEntity>> NoSpendDayRepositoryImpl::getByMonth(int year, int month) {
    try {
        return Success<QList<NoSpendDayEntity>>{_source.getByMonth(year, month)};
    } catch (...) {
        return Failure(QStringLiteral("월간 무지출 데이 조회에 실패했습니다"), std::current_exception());
    }
}

Result<std::optional<UserStatsEntity>> StreakRepositoryImpl::getUserStats() {
    try {
        // nullopt for an absent table or row is still a Success.
        return Success<std::optional<UserStatsEntity>>{_source.getUserStats()};
    } catch (...) {
        return Failure(QStringLiteral("사용자 통계 조회에 실패했습니다"), std::current_exception());
    }
}

}  // namespace quillet
