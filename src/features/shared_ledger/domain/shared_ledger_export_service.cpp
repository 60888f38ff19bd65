/*
 * Turns one ledger's locally stored rows into XLSX bytes. The export coroutine reads the small
 * tables whole and counts the two large ones, then pages through incomes and expenses newest
 * first, pushing each row straight into its sheet and yielding to the event loop between full
 * pages. A cursor carries the position from page to page, so no statement has to stay in use
 * across a yield. The summary sheet is added first but filled last, with the counts actually
 * written. The finished writer then goes to a worker thread, and the sheet objects must not be
 * used after that.
 */
#include "features/shared_ledger/domain/shared_ledger_export_service.h"

#include "base/error.h"
#include "core/database/database.h"
#include "core/utils/event_loop_turn.h"
#include "data/expense_database.h"
#include "models/row_values.h"
#include "platform/clock/clock.h"
#include "platform/xlsx/xlsx_workbook_writer.h"

#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <xlsxwriter.h>

#include <cmath>
#include <limits>
#include <memory>

namespace quillet {

// Not an unnamed namespace: the export's coroutine frame holds these types.
namespace shared_ledger_export_detail {

// Digits only, so the locale does not change them.
const QString kSharedExportDateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm");
// No colon or space, since this goes into a file name.
const QString kSharedExportFileTimestampPattern = QStringLiteral("yyyyMMdd_HHmmss");

// Tests the stored type, not the value: 3.0 held as a double counts as real here, and the callers
// decide whether it is whole.
bool isStoredReal(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A stored value as its cell text (an absent one as the empty text).
QString plainText(const QVariant& value) { return value.isValid() ? value.toString() : QString(); }

// Why the workbook could not be written, for the failure message.
[[noreturn]] void failSharedExport(const QString& buildFailed, const QString& reason) {
    throw Error(reason.isEmpty() ? buildFailed : buildFailed + QStringLiteral(": ") + reason);
}

// One sheet being filled row by row: the header row first (bold, centred),
// then the data rows from row 1 on. The workbook runs in constant-memory
// mode, so each row is complete before the next one starts.
class SharedExportSheet {
public:
    SharedExportSheet(lxw_workbook* workbook, const QString& name, const QStringList& headers, lxw_format* headerFormat,
                      QString buildFailed)
        : _buildFailed(std::move(buildFailed)) {
        const QByteArray sheetName = name.toUtf8();
        _sheet = workbook_add_worksheet(workbook, sheetName.constData());
        // The library returns null for a name it refuses, such as one that is too long, holds a
        // forbidden character or is already taken in this workbook.
        if (!_sheet) failSharedExport(_buildFailed, QStringLiteral("cannot add the sheet ") + name);
        for (int column = 0; column < headers.size(); ++column) {
            // Widths are in characters; the first column gets a little more room than the others.
            worksheet_set_column(_sheet, lxw_col_t(column), lxw_col_t(column), column == 0 ? 18 : 16, nullptr);
            check(worksheet_write_string(_sheet, 0, lxw_col_t(column),
                                         XlsxWorkbookWriter::cellText(headers.at(column)).constData(), headerFormat));
        }
    }

    // Cells go to columns by their position in the list, and a blank one still uses up its column,
    // so the list must follow the sheet's headers one for one. The row number moves on only after
    // the last cell, as constant-memory mode cannot go back to an earlier row.
    void writeRow(std::initializer_list<SharedLedgerExportCell> cells) {
        lxw_col_t column = 0;
        for (const SharedLedgerExportCell& cell : cells) write(column++, cell);
        ++_row;
    }

private:
    // Texts always go in as strings: a store named "=1+1" stays that text.
    void write(lxw_col_t column, const SharedLedgerExportCell& cell) {
        if (const auto* text = std::get_if<QString>(&cell)) {
            if (text->isEmpty()) return;  // an empty text cell is a blank one
            check(worksheet_write_string(_sheet, _row, column, XlsxWorkbookWriter::cellText(*text).constData(), nullptr));
        } else if (const auto* integer = std::get_if<qint64>(&cell)) {
            // XLSX numbers are doubles, so integers are exact up to 2^53.
            check(worksheet_write_number(_sheet, _row, column, double(*integer), nullptr));
        } else {
            check(worksheet_write_number(_sheet, _row, column, std::get<double>(cell), nullptr));
        }
    }
    // A row past the sheet's end must not vanish from a file reported as saved.
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) failSharedExport(_buildFailed, QString::fromUtf8(lxw_strerror(error)));
    }

    // Belongs to the workbook, not to this object, so it is valid only while the workbook's writer
    // lives.
    lxw_worksheet* _sheet = nullptr;
    // Row 0 holds the headers. Each sheet keeps its own count, which lets the export fill the
    // sheets in another order than the one they stand in.
    lxw_row_t _row = 1;
    QString _buildFailed;
};

// Where the next page of a "date DESC, id DESC" read starts.
struct SharedExportPageCursor {
    // False until a row has been read; the first page then runs without a bound.
    bool started = false;
    // Kept as the variant the database returned, so it is bound again with the type it was stored
    // in.
    QVariant date;
    qint64 id = 0;
};

// The SQL of one paged read: the first page, or the page after the cursor.
QString pagedSql(const QString& select, const QString& alias, bool includeDeleted, bool afterCursor) {
    // The placeholders come in the order group id, then for a later page date, date and id, then
    // the limit; readPage binds them in that order.
    QString sql = select + QStringLiteral(" WHERE ") + alias + QStringLiteral(".group_id = ?");
    if (!includeDeleted) sql += QStringLiteral(" AND ") + alias + QStringLiteral(".deleted_at IS NULL");
    // The bound on date alone lets the (group_id, date) index start at the
    // cursor; an OR of the two cases made each step scan from the newest row.
    if (afterCursor)
        sql += QStringLiteral(" AND %1.date <= ? AND (%1.date < ? OR %1.id < ?)").arg(alias);
    // The id breaks ties between equal dates, which makes the order total. After a page ending at
    // date 500, id 7, the next one takes the rows of date 500 with an id below 7 and then the
    // older dates, so rows sharing a date are neither repeated nor skipped at a page border.
    sql += QStringLiteral(" ORDER BY %1.date DESC, %1.id DESC LIMIT ?").arg(alias);
    return sql;
}

// Runs one page of a paged read (its first two columns are id and date),
// handing each row to `use`; returns the number of rows read.
template <typename Use>
int readPage(Database& database, const QString& select, const QString& alias, bool includeDeleted, const QString& groupId,
             SharedExportPageCursor& cursor, Use&& use) {
    CachedStatement statement = database.cached(pagedSql(select, alias, includeDeleted, cursor.started));
    // The statement is a cached one and may carry the values of an earlier run.
    statement->clearBindings();
    int index = 1;
    statement->bind(index++, groupId);
    if (cursor.started) {
        statement->bind(index++, cursor.date);
        statement->bind(index++, cursor.date);
        statement->bind(index++, cursor.id);
    }
    statement->bind(index, SharedLedgerExportService::kRowsPerStep);
    int read = 0;
    while (statement->step()) {
        // The cursor moves with each row, so after the loop it stands on the last row read. An
        // empty page leaves it where it was.
        cursor.started = true;
        cursor.id = statement->columnInt64(0);
        cursor.date = statement->column(1);
        use(*statement);
        ++read;
    }
    return read;
}

// The column order is a contract: id and date come first for the cursor, and the export's row
// writer reads the rest by number. The join does not look at the category's own deleted_at, so an
// expense in a category marked as deleted keeps that category's name. The left join also keeps
// expenses that match no category.
const QString kSharedExportExpenseSelect = QStringLiteral(
    "SELECT e.id, e.date, e.amount, c.name, e.store, e.memo, e.is_excluded_from_budget, e.is_fixed_expense, "
    "e.is_installment, e.installment_current, e.installment_months, e.created_by_user_id, e.deleted_at "
    "FROM shared_expenses e LEFT JOIN shared_categories c ON c.group_id = e.group_id AND c.id = e.shared_category_id");

// Incomes have a category table of their own, so their ids must not be looked up among the expense
// categories.
const QString kSharedExportIncomeSelect = QStringLiteral(
    "SELECT i.id, i.date, i.amount, c.name, i.source, i.memo, i.created_by_user_id, i.deleted_at "
    "FROM shared_incomes i LEFT JOIN shared_income_categories c ON c.group_id = i.group_id "
    "AND c.id = i.shared_income_category_id");

// Uses the same group and deleted_at conditions as pagedSql, so the count matches what the pages
// return. A table name cannot be bound as a parameter and is joined into the SQL, so pass fixed
// names only.
qint64 countRows(Database& database, const QString& table, const QString& groupId, bool includeDeleted) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE group_id = ?") +
                        (includeDeleted ? QString() : QStringLiteral(" AND deleted_at IS NULL"));
    return database.queryValue(sql, {groupId}).toLongLong();
}

// Zips the finished workbook on a worker thread: for a hundred thousand rows
// that is the one step too long for the window's thread.
QCoro::Task<Result<QByteArray>> finishSharedExportOnWorker(std::shared_ptr<XlsxWorkbookWriter> writer) {
    // A QPromise cannot be copied; sharing it lets both this coroutine and the worker's closure
    // hold it.
    auto promise = std::make_shared<QPromise<Result<QByteArray>>>();
    QFuture<Result<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, writer = std::move(writer)]() mutable {
        // The result is added before the writer is released, and the promise finishes last, so the
        // waiting coroutine resumes once the worker is done with the workbook.
        promise->addResult(writer->finish());
        writer.reset();  // removes the temporary file on this thread too
        promise->finish();
    });
    co_return co_await future;
}

// A row's category name, or the export's name for a category that is gone.
inline QString categoryNameOr(const Statement& row, int column, const QString& other) {
    // The name is null when the left join found no category, and also when the category's stored
    // name is null.
    return row.columnIsNull(column) ? other : row.columnText(column);
}

}  // namespace shared_ledger_export_detail

using namespace shared_ledger_export_detail;

// Only a reference is kept, so the database object must outlive the service and its running
// exports.
SharedLedgerExportService::SharedLedgerExportService(ExpenseDatabase& database) : _database(database) {}

SharedLedgerExportCell SharedLedgerExportService::numberValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    if (isStoredReal(value)) {
        const double real = value.toDouble();
        // The bound lies just below 2^53 (about 9.007e15), so a real that passes converts to an
        // integer without loss. The finite test comes first because converting an infinity or NaN
        // to an integer is undefined.
        if (std::isfinite(real) && real == std::trunc(real) && std::fabs(real) < 9.0e15) return qint64(real);
        return real;
    }
    if (RowValues::isNumber(value)) return value.toLongLong();
    return value.toString();
}

// Reduces the ways a yes/no value may be stored to 1 or 0, with absent and unrecognised values as
// 0. Texts must match exactly: "true" gives 1, "TRUE" and "yes" give 0.
qint64 SharedLedgerExportService::flag(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (isStoredReal(value)) {
        const double real = value.toDouble();
        // Reals are cut to their whole part first, so 0.5 counts as 0 and 1.5 as 1.
        return std::isfinite(real) && std::trunc(real) != 0 ? 1 : 0;
    }
    if (RowValues::isNumber(value)) return value.toLongLong() != 0 ? 1 : 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text == QStringLiteral("1") || text == QStringLiteral("true") ? 1 : 0;
    }
    return 0;
}

// Takes milliseconds since the epoch and shows them in local time, to the minute. A value that is
// not a number gives the empty text and so a blank cell; a real loses its fraction.
QString SharedLedgerExportService::formatMillisDate(const QVariant& value) {
    if (!RowValues::isNumber(value)) return QString();
    const qint64 millis = isStoredReal(value) ? qint64(value.toDouble()) : value.toLongLong();
    return QDateTime::fromMSecsSinceEpoch(millis).toString(kSharedExportDateTimePattern);
}

QString SharedLedgerExportService::formatIsoDateTime(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return QString();
    const QString text = value.toString();
    if (text.isEmpty()) return QString();
    // SQLite's own times put a space between the date and the time.
    QString iso = text;
    // Position 10 is the one right after "yyyy-MM-dd": "2024-03-05 07:08:09" becomes
    // "2024-03-05T07:08:09". Shorter texts, such as a bare date, are left alone.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(iso, Qt::ISODate);
    // A text that is no ISO date is exported unchanged, so the stored value stays visible in the
    // sheet.
    if (!parsed.isValid()) return text;
    return parsed.toLocalTime().toString(kSharedExportDateTimePattern);
}

// Yields the empty text for an expense that is not an installment, "1" when either number is
// missing, else "current/months". A stored 3.0 and 12 give "3/12", because numberValue turns whole
// reals into integers first.
QString SharedLedgerExportService::installmentValue(const QVariant& isInstallment, const QVariant& current,
                                                    const QVariant& months) {
    if (flag(isInstallment) == 0) return QString();
    if (!current.isValid() || current.isNull() || !months.isValid() || months.isNull()) return QStringLiteral("1");
    auto textOf = [](const QVariant& part) {
        const SharedLedgerExportCell cell = numberValue(part);
        if (const auto* integer = std::get_if<qint64>(&cell)) return QString::number(*integer);
        if (const auto* real = std::get_if<double>(&cell)) return QString::number(*real);
        return std::get<QString>(cell);
    };
    return textOf(current) + QLatin1Char('/') + textOf(months);
}

// Runs of path separators, other reserved characters and white space become one underscore: "
// My/Trip: 2024 " gives "My_Trip_2024". The second pass joins underscores already in the name with
// the new ones, so "a_/b" ends as "a_b".
QString SharedLedgerExportService::buildFileName(const QString& groupName) {
    static const QRegularExpression unsafeRun(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    static const QRegularExpression underscoreRun(QStringLiteral("_+"));
    QString cleaned = groupName.trimmed();
    cleaned.replace(unsafeRun, QStringLiteral("_"));
    cleaned.replace(underscoreRun, QStringLiteral("_"));
    // After the collapse at most one underscore is left at each end, so removing one character is
    // enough. A name such as "///" ends up empty here and takes the fallback below.
    if (cleaned.startsWith(QLatin1Char('_'))) cleaned.remove(0, 1);
    if (cleaned.endsWith(QLatin1Char('_'))) cleaned.chop(1);
    if (cleaned.isEmpty()) cleaned = QStringLiteral("shared_ledger");
    return QStringLiteral("shared_ledger_") + cleaned + QLatin1Char('_') +
           Clock::current().now().toString(kSharedExportFileTimestampPattern) + QStringLiteral(".xlsx");
}

// The texts are taken by value because the coroutine goes on after its first suspension, when the
// caller's own strings may be gone.
QCoro::Task<QByteArray> SharedLedgerExportService::exportToBytes(QString groupId, QString groupName, bool includeDeleted,
                                                                 SharedLedgerExportLocalizedStrings labels,
                                                                 Progress progress) const {
    const QString id = groupId.trimmed();
    if (id.isEmpty()) throw Error(labels.missingGroupMessage);
    const QString buildFailed = labels.buildFailedMessage;
    // Holding the shared pointer keeps the connection object alive through the suspensions below.
    const std::shared_ptr<Database> database = co_await _database.database();
    if (!database) throw Error(buildFailed);

    // The group row, the categories and the budget rows are a few rows each.
    const std::optional<Row> group = database->queryFirst(
        QStringLiteral("SELECT name, status, deleted_at, purge_after_at FROM shared_groups WHERE id = ? LIMIT 1"), {id});
    // Added to both small queries. The group row above is read without it, so a ledger marked as
    // deleted can still be exported.
    const QString liveOnly = includeDeleted ? QString() : QStringLiteral(" AND deleted_at IS NULL");
    const QList<Row> categories = database->query(
        QStringLiteral("SELECT id, name, emoji, budget_amount, deleted_at FROM shared_categories WHERE group_id = ?") +
            liveOnly + QStringLiteral(" ORDER BY sortOrder ASC, name ASC"),
        {id});
    const QList<Row> budgets = database->query(
        QStringLiteral("SELECT monthly_budget, income, fixed_expenses, start_day, use_last_day_of_month, deleted_at "
                       "FROM shared_budgets WHERE group_id = ?") +
            liveOnly + QStringLiteral(" ORDER BY updated_at DESC, created_at DESC"),
        {id});
    const qint64 incomeTotal = countRows(*database, QStringLiteral("shared_incomes"), id, includeDeleted);
    const qint64 expenseTotal = countRows(*database, QStringLiteral("shared_expenses"), id, includeDeleted);
    // Summed in 64 bits and then capped, as Progress takes an int.
    const int total = int(qMin<qint64>(incomeTotal + expenseTotal, std::numeric_limits<int>::max()));

    auto writer = std::make_shared<XlsxWorkbookWriter>(true);
    if (!writer->isOpen()) throw Error(buildFailed);
    lxw_workbook* workbook = writer->workbook();
    // One format serves the headers of all sheets; the workbook owns it.
    lxw_format* headerFormat = workbook_add_format(workbook);
    format_set_bold(headerFormat);
    format_set_align(headerFormat, LXW_ALIGN_CENTER);

    // Sheets stand in the order they are added; the summary, written last
    // once the counts are known, is the first.
    SharedExportSheet summary(workbook, labels.summarySheetName, labels.summaryHeaders, headerFormat, buildFailed);
    SharedExportSheet expenseSheet(workbook, labels.expensesSheetName, labels.expenseHeaders, headerFormat, buildFailed);
    // Stays empty when the count found no incomes, which leaves the sheet out and skips the income
    // loop.
    std::optional<SharedExportSheet> incomeSheet;
    if (incomeTotal > 0)
        incomeSheet.emplace(workbook, labels.incomeSheetName, labels.incomeHeaders, headerFormat, buildFailed);
    SharedExportSheet categorySheet(workbook, labels.categoriesSheetName, labels.categoryHeaders, headerFormat, buildFailed);
    SharedExportSheet budgetSheet(workbook, labels.budgetSheetName, labels.budgetHeaders, headerFormat, buildFailed);

    const QString other = labels.otherCategoryName;
    // Shared by both loops, so progress runs on without a restart: 700 incomes and 300 expenses
    // report 500, 700 and 1000 of 1000.
    int written = 0;

    // Incomes are read before expenses; their sheet comes after.
    int incomeCount = 0;
    SharedExportPageCursor incomeCursor;
    while (incomeSheet) {
        const int read = readPage(*database, kSharedExportIncomeSelect, QStringLiteral("i"), includeDeleted, id, incomeCursor,
                                  [&](const Statement& row) {
                                      // Column 0, the id, serves only the cursor and is not
                                      // exported. The cells follow incomeHeaders.
                                      incomeSheet->writeRow({formatMillisDate(row.column(1)), numberValue(row.column(2)),
                                                             categoryNameOr(row, 3, other), plainText(row.column(4)),
                                                             plainText(row.column(5)), plainText(row.column(6)),
                                                             formatIsoDateTime(row.column(7))});
                                  });
        incomeCount += read;
        written += read;
        // Rows may be added while the event loop runs between pages, so the written count is
        // capped at the total taken at the start.
        if (progress) progress(qMin(written, total), total);
        // A short page is the last one. With exactly 1000 rows, the third page comes back empty
        // and ends the loop.
        if (read < kRowsPerStep) break;
        co_await nextEventLoopTurn();
    }

    int expenseCount = 0;
    SharedExportPageCursor expenseCursor;
    for (;;) {
        const int read = readPage(
            *database, kSharedExportExpenseSelect, QStringLiteral("e"), includeDeleted, id, expenseCursor,
            [&](const Statement& row) {
                // Thirteen columns become ten cells: the id is left out, and columns 8 to 10 form
                // the one installment cell.
                expenseSheet.writeRow({formatMillisDate(row.column(1)), numberValue(row.column(2)), categoryNameOr(row, 3, other),
                                       plainText(row.column(4)), plainText(row.column(5)), flag(row.column(6)),
                                       flag(row.column(7)), installmentValue(row.column(8), row.column(9), row.column(10)),
                                       plainText(row.column(11)), formatIsoDateTime(row.column(12))});
            });
        expenseCount += read;
        written += read;
        // Runs at least once even for a ledger without rows, and then reports 0 of 0, so a
        // receiver that computes a percentage must allow for a zero total.
        if (progress) progress(qMin(written, total), total);
        if (read < kRowsPerStep) break;
        co_await nextEventLoopTurn();
    }

    for (const Row& category : categories)
        categorySheet.writeRow({plainText(category.value(QStringLiteral("id"))), plainText(category.value(QStringLiteral("name"))),
                                plainText(category.value(QStringLiteral("emoji"))),
                                numberValue(category.value(QStringLiteral("budget_amount"))),
                                formatIsoDateTime(category.value(QStringLiteral("deleted_at")))});
    for (const Row& budget : budgets)
        budgetSheet.writeRow({numberValue(budget.value(QStringLiteral("monthly_budget"))),
                              numberValue(budget.value(QStringLiteral("income"))),
                              numberValue(budget.value(QStringLiteral("fixed_expenses"))),
                              numberValue(budget.value(QStringLiteral("start_day"))),
                              flag(budget.value(QStringLiteral("use_last_day_of_month"))),
                              formatIsoDateTime(budget.value(QStringLiteral("deleted_at")))});

    // The group row may be absent. The name then falls back to the caller's, the status to
    // "unknown", and the two dates to blank cells.
    const QString storedName = group ? plainText(group->value(QStringLiteral("name"))) : QString();
    const QString storedStatus = group ? plainText(group->value(QStringLiteral("status"))) : QString();
    summary.writeRow({labels.groupNameLabel, storedName.isEmpty() ? groupName : storedName});
    summary.writeRow({labels.groupIdLabel, id});
    summary.writeRow({labels.statusLabel, storedStatus.isEmpty() ? QStringLiteral("unknown") : storedStatus});
    summary.writeRow({labels.deletedAtLabel, group ? formatIsoDateTime(group->value(QStringLiteral("deleted_at"))) : QString()});
    summary.writeRow(
        {labels.purgeAfterLabel, group ? formatIsoDateTime(group->value(QStringLiteral("purge_after_at"))) : QString()});
    summary.writeRow({labels.exportedAtLabel, Clock::current().now().toString(kSharedExportDateTimePattern)});
    summary.writeRow({labels.includeDeletedLabel, qint64(includeDeleted ? 1 : 0)});
    // These are the rows written, not the totals counted at the start, so the summary agrees with
    // the sheets.
    summary.writeRow({labels.expenseCountLabel, qint64(expenseCount)});
    summary.writeRow({labels.incomeCountLabel, qint64(incomeCount)});
    summary.writeRow({labels.categoryCountLabel, qint64(categories.size())});
    summary.writeRow({labels.budgetCountLabel, qint64(budgets.size())});

    // Moving the writer leaves this coroutine without a hold on the workbook, so the last row has
    // to be written before this point.
    const Result<QByteArray> bytes = co_await finishSharedExportOnWorker(std::move(writer));
    // An empty result counts as a failure too, so the caller does not get a file of zero bytes.
    if (bytes.isFailure() || bytes.value().isEmpty()) throw Error(buildFailed);
    co_return bytes.value();
}

}  // namespace quillet
