#include "features/income/data/income_repository_impl.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/calendar.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

const auto kNewestFirst = QStringLiteral(" ORDER BY date DESC, id DESC");

// A LIKE pattern that matches the text literally anywhere: the escape
// character first, then the wildcards.
QString containsPattern(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

std::shared_ptr<Database> openDatabase() {
    std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    if (!database) throw std::runtime_error("the local database is not open");
    return database;
}

QList<Income> readIncomes(Statement& statement) {
    QList<Income> incomes;
    while (statement.step()) incomes.append(Income::fromMap(statement.row()));
    return incomes;
}

template <typename Read>
Result<QList<Income>> guarded(const QString& prefix, Read&& read) {
    try {
        return read();
    } catch (const std::exception& error) {
        return Failure(prefix + QString::fromUtf8(error.what()));
    }
}

}  // namespace

Result<QString> IncomeRepositoryImpl::save(const Income&) {
    return Failure(QStringLiteral("Failed to save income: incomes cannot be stored on this desktop yet"));
}

Result<QList<Income>> IncomeRepositoryImpl::getByMonth(int year, int month) {
    return guarded(QStringLiteral("Failed to load monthly incomes: "), [&] {
        const QDate first = calendar::normalizedDate(year, month, 1);
        CachedStatement statement = openDatabase()->cached(
            QStringLiteral("SELECT * FROM incomes WHERE deleted_at IS NULL AND date >= ? AND date < ?") + kNewestFirst);
        statement->bindAll({first.startOfDay().toMSecsSinceEpoch(), first.addMonths(1).startOfDay().toMSecsSinceEpoch()});
        return Result<QList<Income>>(Success<QList<Income>>{readIncomes(*statement)});
    });
}

Result<QList<Income>> IncomeRepositoryImpl::search(const QDateTime& start, const QDateTime& end,
                                                   const std::optional<QString>& query,
                                                   const std::optional<QStringList>& categoryIds) {
    return guarded(QStringLiteral("Failed to search incomes: "), [&] {
        QString where = QStringLiteral("deleted_at IS NULL AND date >= ? AND date <= ?");
        QVariantList values{start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()};
        const QString trimmed = query.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) {
            where += QStringLiteral(" AND (source LIKE ? ESCAPE '\\' OR memo LIKE ? ESCAPE '\\')");
            values << containsPattern(trimmed) << containsPattern(trimmed);
        }
        if (categoryIds && !categoryIds->isEmpty()) {
            QStringList marks;
            for (const QString& id : *categoryIds) {
                marks << QStringLiteral("?");
                values << id;
            }
            where += QStringLiteral(" AND category_id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        Statement statement = openDatabase()->prepare(QStringLiteral("SELECT * FROM incomes WHERE ") + where + kNewestFirst);
        statement.bindAll(values);
        return Result<QList<Income>>(Success<QList<Income>>{readIncomes(statement)});
    });
}

Result<void> IncomeRepositoryImpl::remove(const QString& id) {
    try {
        const QString now = Instant::fromDateTime(Clock::current().now()).toIso8601();
        openDatabase()->execute(QStringLiteral("UPDATE incomes SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
                                {now, now, id});
        // An income's id is also its cloud id.
        if (RowPushTarget* target = ExpenseDatabase::instance().rowPushTarget()) target->pushDelete(QStringLiteral("incomes"), id, id);
        return Success<void>{};
    } catch (const std::exception& error) {
        return Failure(QStringLiteral("Failed to delete income: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace quillet
