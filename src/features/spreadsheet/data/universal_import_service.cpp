/*
 * Writes the import template and reads a filled-in one back into the ledger. An import decodes the
 * file on a worker, picks the expense and income sheets, turns their rows into pending entries and
 * passes these to a saving step that also serves entries prepared elsewhere. That step derives ids
 * from the entries' content, leaves out what its plan finds repeated or previously deleted, and
 * saves the rest in chunks. One tally gathers messages, counts and saved ids and becomes the
 * ImportResult, from which an undo takes the ids. The coroutines hold the stores themselves, so
 * they can outlive the service object.
 */
#include "features/spreadsheet/data/universal_import_service.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "core/database/wal_checkpoint_deferral.h"
#include "data/expense_database.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_category_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/spreadsheet/data/import_workbook_file.h"
#include "features/spreadsheet/data/ledger_sheet_layout.h"
#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "features/spreadsheet/domain/import_deduplication.h"
#include "features/spreadsheet/domain/import_entry_ids.h"
#include "features/spreadsheet/domain/template_row_parser.h"
#include "platform/xlsx/xlsx_workbook_writer.h"
#include "services/category_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include <xlsxwriter.h>

namespace quillet {

namespace {

// Every cell of the template is text, dates and amounts too, so that the
// file reads back exactly as written whatever the spreadsheet program does.
void writeTemplateRow(lxw_worksheet* sheet, int row, const QStringList& cells, lxw_format* format) {
    // Rows count from 0 here. On the two ledger sheets row 0 is the header, so their examples
    // start at row 1; the guide has no header and starts at row 0.
    for (int column = 0; column < cells.size(); ++column)
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                               XlsxWorkbookWriter::cellText(cells[column]).constData(), format);
}


// The order of the names decides, not that of the sheets: a sheet with the first name wins even
// when one with the second name stands before it in the workbook. The pointer leads into the
// workbook's own list and holds only as long as that list is neither changed nor detached.
const XlsxSheet* templateImportSheetNamed(const XlsxWorkbook& workbook, const QStringList& names) {
    for (const QString& name : names)
        for (const XlsxSheet& sheet : workbook.sheets)
            if (sheet.name == name) return &sheet;
    return nullptr;
}

// The import runs on the window's thread after the decode; between its steps
// it lets the window paint and answer, so no step holds it for long. Never
// inside a transaction: each chunk commits before the turn.
QCoro::Task<void> giveTheWindowATurn() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// About 2 ms of row reading on a quiet machine, 5-15 ms on a loaded one.
constexpr int kRowsReadPerTurn = 500;

// A sheet flagged overRowBudget counts as having rows even when its list is empty, so that the
// import gets as far as the too-many-rows failure instead of answering that there is no data.
bool templateImportSheetHasRows(const XlsxSheet& sheet) { return !sheet.rows.isEmpty() || sheet.overRowBudget; }

int templateImportDataRows(const XlsxSheet* sheet) {
    // The header is taken off without going below 0: a missing sheet, an empty one and one with a
    // single used row give 0, and 501 used rows give 500.
    return sheet ? std::max(0, sheet->usedRowCount() - 1) : 0;
}

// Local time, not UTC: the value for a day depends on the machine's time zone, and
// importDateWindow turns it back into a day in that same zone.
qint64 templateImportMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch(); }

// The message of a row that gave no entry, empty for a silent skip.
QString templateImportRowMessage(const TemplateRowOutcome& outcome, int rowNumber, const ImportLocalizedStrings& strings) {
    if (outcome.kind == TemplateRowOutcome::Kind::skippedSilently) return {};
    // A parsed outcome gets here only when the caller refused its date for lying before the year
    // 2000, hence the message about the date.
    if (outcome.kind == TemplateRowOutcome::Kind::parsed) return strings.importErrorDateTooOld(rowNumber);
    return outcome.reason == TemplateRowSkipReason::invalidAmount ? strings.importErrorAmountInvalid(rowNumber)
                                                                  : strings.importErrorDateFormatInvalid(rowNumber);
}

// Every row of a sheet after its header: an entry through `take`, or a
// message (after `prefix`) and one more skip; silent skips count too.
template <typename Take>
QCoro::Task<void> readTemplateSheetRows(const XlsxSheet& sheet, const QString& prefix, const ImportLocalizedStrings& strings,
                                        QStringList& errors, int& skipped, Take take) {
    // Counts the rows looked at since the last pause, kept or not. With 1200 data rows the loop
    // pauses at the 500th and the 1000th, and the remaining 200 lead to one more pause after the
    // loop.
    int readSinceTurn = 0;
    for (const XlsxRow& row : sheet.rows) {
        // Index 0 is the header. The row's own index is used for the numbers in messages, not its
        // place in the list, so they stay right when the list leaves rows out.
        if (row.index < 1) continue;
        if (++readSinceTurn == kRowsReadPerTurn) {
            readSinceTurn = 0;
            // The sheet, the prefix and the counters are references into the caller, used again
            // after this wait. They hold because the caller awaits the task within the same
            // expression, which keeps its temporaries alive too; a task stored and awaited later
            // would lose those.
            co_await giveTheWindowATurn();
        }
        const int rowNumber = row.index + 1;
        // An exception from the parser or from the callback costs just this row: it becomes a
        // parse message and a skip, and the loop goes on with the next row.
        try {
            const TemplateRowOutcome outcome = TemplateRowParser::parse(row);
            // A row dated 2000-01-01 is taken; one dated 1999-12-31 parses as well but falls
            // through to the message below.
            if (outcome.kind == TemplateRowOutcome::Kind::parsed && outcome.row.date.year() >= 2000) {
                take(outcome.row, row.index);
                continue;
            }
            if (const QString message = templateImportRowMessage(outcome, rowNumber, strings); !message.isEmpty())
                errors << prefix + message;
            ++skipped;
        } catch (...) {
            errors << prefix + strings.importErrorParseFailed(rowNumber);
            ++skipped;
        }
    }
    // The rest of the sheet's turn, so the next sheet starts a turn of its own.
    if (readSinceTurn > 0) co_await giveTheWindowATurn();
}

// The local day's window that holds every date of the list: from the
// earliest day's midnight to the midnight after the latest day.
std::pair<qint64, qint64> importDateWindow(const QList<qint64>& dates) {
    // Both iterators are dereferenced below, so the list must not be empty. The saving step keeps
    // to this by calling the two save functions only with pending entries.
    const auto [earliest, latest] = std::minmax_element(dates.cbegin(), dates.cend());
    const QDate first = QDateTime::fromMSecsSinceEpoch(*earliest).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(*latest).date();
    // Dates on 3 and 5 March give the window from 3 March 00:00 to 6 March 00:00. The end is found
    // through the calendar day, not by adding 24 hours, so a day on which the clock changes is
    // still covered to its end.
    return {templateImportMidnight(first), templateImportMidnight(last.addDays(1))};
}

// Filled by the expense save and then by the income save, so that both add up in one place.
// Repeats and previously deleted entries are counted apart from the skipped ones; the total of the
// result is the sum of these three and the saved entries.
struct ImportSaveTally {
    QStringList errors;
    int skipped = 0;
    int duplicates = 0;
    int previouslyDeleted = 0;
    int expensesSaved = 0;
    int incomesSaved = 0;
    QList<qint64> expenseIds;
    QStringList incomeIds;
};

// The content keys of pending entries, their derived ids, their dates and
// their stores (or sources), each store once, in first-seen order.
struct ImportKeyedEntries {
    // Keys and dates have one element for each pending entry, in the same order, and the plan's
    // kept positions refer back to that order. The parties do not line up with it, since repeats
    // are left out.
    QStringList keys;
    QStringList derivedIds;
    QStringList parties;
    QList<qint64> dates;
};

// The callback gives the content key, the party and the date of one entry, which is where expenses
// and incomes differ; the rest is common to both. Entries with the stores A, B and A give three
// keys but the parties A and B, so the content lookup asks for each store once.
template <typename Pending, typename Describe>
ImportKeyedEntries keyImportEntries(const QList<Pending>& pending, Describe describe) {
    ImportKeyedEntries keyed;
    QSet<QString> seen;
    keyed.keys.reserve(pending.size());
    keyed.dates.reserve(pending.size());
    for (const Pending& entry : pending) {
        const auto [key, party, date] = describe(entry);
        keyed.keys << key;
        keyed.dates << date;
        if (!seen.contains(party)) {
            seen.insert(party);
            keyed.parties << party;
        }
    }
    keyed.derivedIds = ImportEntryIds::importIds(keyed.keys);
    return keyed;
}

// Pure work of the saving step (keys, ids, the plan) on a pool thread: for
// thousands of entries it held the window for tens of milliseconds.
template <typename Work>
auto importWorkOffTheWindow(Work work) -> QCoro::Task<decltype(work())> {
    using Value = decltype(work());
    // A QPromise can be moved but not copied. Holding it through a shared pointer gives a lambda
    // that can be copied, and keeps the promise alive until the pool thread is done with it.
    auto promise = std::make_shared<QPromise<Value>>();
    QFuture<Value> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            // Carries the exception over to the awaiting coroutine, where it is thrown again and
            // ends in the saving step's handlers. Left to escape on the pool thread, it would
            // never reach them.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

// The plan of one kind from the stored rows its content lookup found, their
// keys built by `storedOf`.
template <typename StoredRow, typename StoredOf>
ImportDeduplicationPlan planImportEntries(const ImportKeyedEntries& keyed, const QSet<QString>& existing,
                                          const QList<StoredRow>& rows, StoredOf storedOf) {
    QList<StoredImportContent> stored;
    stored.reserve(rows.size());
    // The callback must build a stored row's key with the same function that made the pending
    // keys; with any difference between the two, no repeat would be found by content.
    for (const StoredRow& row : rows) stored.append(storedOf(row));
    return ImportDeduplication::plan(keyed.keys, keyed.derivedIds, existing, stored);
}

// The amounts of the pending entries. A stored row of any other amount
// cannot share a content key (the key's amount text differs whenever the
// amounts do), so its key is never built; a NaN is always let through.
class ImportPendingAmounts {
public:
    template <typename Pending, typename AmountOf>
    ImportPendingAmounts(const QList<Pending>& pending, AmountOf amountOf) {
        _amounts.reserve(size_t(pending.size()));
        for (const Pending& entry : pending) _amounts.insert(amountOf(entry));
    }
    // The comparison is exact: with 15000 and 3500 pending, a stored 15000 passes and a stored
    // 15000.5 does not. NaN equals nothing, not even itself, so the set could never find one and
    // it needs its own test.
    bool mayMatch(double stored) const { return std::isnan(stored) || _amounts.count(stored) > 0; }

private:
    std::unordered_set<double> _amounts;
};

// One chunk of the kept entries, each under its id, with their row indexes.
template <typename Pending, typename Take>
auto importChunk(const QList<Pending>& pending, const ImportDeduplicationPlan& plan, qsizetype from, Take take) {
    // The last chunk is shorter when the number of kept entries is not a multiple of the chunk
    // size; the bound keeps it inside the plan's lists.
    const qsizetype to = std::min<qsizetype>(from + UniversalImportService::kImportChunkSize, plan.keptPositions.size());
    // The element type is whatever the callback returns. The call to it stands inside decltype and
    // is not carried out.
    std::pair<QList<std::decay_t<decltype(take(pending.first(), QString()))>>, QList<int>> chunk;
    chunk.first.reserve(to - from);
    chunk.second.reserve(to - from);
    for (qsizetype kept = from; kept < to; ++kept) {
        // The loop runs over the plan, not over the pending list: with the kept positions 0 and 2,
        // the chunk gets the first and third entries and passes over the second. The row index
        // goes to the same place in the second list, which is how a failed position in the store's
        // report leads back to a row of the sheet.
        const Pending& entry = pending[plan.keptPositions[kept]];
        chunk.first << take(entry, plan.keptIds[kept]);
        chunk.second << entry.rowIndex;
    }
    return chunk;
}

// The ids a chunk saved; every position that failed (all of them when the
// store failed outright) becomes a save-failure message and one more skip.
template <typename Id>
QList<Id> takeImportChunkReport(const Result<BasicBatchSaveReport<Id>>& report, const QList<int>& rows,
                                const QString& prefix, const ImportLocalizedStrings& strings, ImportSaveTally& tally) {
    // Failed indexes count within the chunk, as the row list does. For a chunk with the row
    // indexes 4, 7 and 9, a failed index of 1 gives a message for row 8.
    for (int index = 0; index < rows.size(); ++index) {
        if (report.isSuccess() && !report.value().failedIndexes.contains(index)) continue;
        tally.errors << prefix + strings.importErrorSaveFailed(rows[index] + 1);
        ++tally.skipped;
    }
    // An outright failure gives no ids, so nothing of that chunk enters the saved count or the
    // list for an undo.
    return report.isSuccess() ? report.value().savedIds : QList<Id>{};
}

// The steps build on each other: keys and derived ids, the two lookups, the plan, then the chunks.
// The pending list must not be empty, because the date window is taken from it. Each chunk is
// stored by a call of its own, so a chunk that fails leaves the earlier ones saved and counted,
// and the loop goes on with the next.
QCoro::Task<void> saveImportExpenses(std::shared_ptr<ExpenseRepository> store, QList<PendingImportExpense> pending,
                                     const ImportLocalizedStrings& strings, ImportSaveTally& tally) {
    const auto describe = [](const PendingImportExpense& entry) {
        const Expense& expense = entry.expense;
        // The store serves twice: as a part of the content key and as the party that narrows the
        // content lookup.
        return std::tuple{ImportEntryIds::expenseContentKey(expense.date, expense.amount, expense.store), expense.store,
                          expense.date};
    };
    // Each step below runs away from the window, which only awaits it: the
    // keys and the plan on a pool thread, both lookups on the worker's
    // connection. A lookup that fails finds nothing; the other one still
    // catches repeats.
    const auto keyEntries = [pending, describe] { return keyImportEntries(pending, describe); };
    // The work holds its own copy of the pending list, which is cheap because a QList shares its
    // data until one side changes it, and it touches nothing else of this coroutine from the pool
    // thread.
    const ImportKeyedEntries keyed = co_await importWorkOffTheWindow(keyEntries);
    // The two lookups complement each other: this one asks which derived ids are already in use,
    // the next one for stored rows of the same days and stores, whatever id they carry.
    const Result<QSet<QString>> existingIds = co_await store->getExistingCloudIdsForImportOffTheWindow(keyed.derivedIds);
    const auto [start, end] = importDateWindow(keyed.dates);
    const ImportPendingAmounts amounts(pending, [](const PendingImportExpense& entry) { return entry.expense.amount; });
    // Refers to the amounts above, which the lookup may use away from this thread. The reference
    // holds because this coroutine waits for the lookup and keeps both objects in its frame until
    // then.
    const std::function<bool(double)> mayMatch = [&amounts](double amount) { return amounts.mayMatch(amount); };
    const Result<QList<ImportDedupRow>> contentRows =
        co_await store->getContentRowsOfAmountsForImportDedupOffTheWindow(start, keyed.parties, end, mayMatch);
    // The keys are captured by reference, since this coroutine stays suspended while the plan is
    // made. The lookup results are captured by value, a failed one as an empty set or list.
    const auto planEntries = [&keyed, existing = existingIds.valueOr({}), rows = contentRows.valueOr({})] {
        return planImportEntries(keyed, existing, rows, [](const ImportDedupRow& row) {
            return StoredImportContent{ImportEntryIds::expenseContentKey(row.date, row.amount, row.store), row.cloudId, row.deleted};
        });
    };
    const ImportDeduplicationPlan plan = co_await importWorkOffTheWindow(planEntries);
    tally.duplicates += plan.duplicates;
    tally.previouslyDeleted += plan.previouslyDeleted;
    // Runs over the kept positions, so a plan that keeps nothing stores nothing, and the two
    // counts above are all that the entries leave behind.
    for (qsizetype from = 0; from < plan.keptPositions.size(); from += UniversalImportService::kImportChunkSize) {
        auto [chunk, rows] = importChunk(pending, plan, from, [](const PendingImportExpense& entry, const QString& id) {
            Expense expense = entry.expense;
            // The derived id becomes the cloud id, the field that the id lookup above asks for.
            // This is how a second import of the same file can recognise the row.
            expense.cloudId = id;
            return expense;
        });
        // The turn comes before each save, the first one included, so the window also gets one
        // between the plan and the first chunk.
        co_await giveTheWindowATurn();
        const Result<BatchSaveReport> report = co_await store->saveAllForImport(std::move(chunk));
        const QList<qint64> saved = takeImportChunkReport(report, rows, QString(), strings, tally);
        tally.expenseIds << saved;
        // Follows the number of ids that the store reports, not the size of the chunk, so the
        // count agrees with the list an undo works from.
        tally.expensesSaved += int(saved.size());
    }
}

// Goes through the same steps as the expenses, also with a list that must not be empty. The
// differences: the derived id becomes the income's own id, the source may be missing, and the
// messages carry the sheet's label, as a bare row number would read like a row of the expense
// sheet.
QCoro::Task<void> saveImportIncomes(std::shared_ptr<IncomeRepository> store, QList<PendingImportIncome> pending,
                                    QString rowLabel, const ImportLocalizedStrings& strings, ImportSaveTally& tally) {
    const auto describe = [](const PendingImportIncome& entry) {
        const Income& income = entry.income;
        // The key takes the optional source as it is, whereas the list of parties holds plain
        // texts, so a missing source is looked up as the empty text.
        return std::tuple{ImportEntryIds::incomeContentKey(income.date, income.amount, income.source),
                          income.source.value_or(QString()), income.date};
    };
    // As for the expenses: the window only awaits each step.
    const auto keyEntries = [pending, describe] { return keyImportEntries(pending, describe); };
    const ImportKeyedEntries keyed = co_await importWorkOffTheWindow(keyEntries);
    const Result<QSet<QString>> existingIds = co_await store->getExistingIdsForImportOffTheWindow(keyed.derivedIds);
    const auto [start, end] = importDateWindow(keyed.dates);
    const ImportPendingAmounts amounts(pending, [](const PendingImportIncome& entry) { return entry.income.amount; });
    const std::function<bool(double)> mayMatch = [&amounts](double amount) { return amounts.mayMatch(amount); };
    const Result<QList<IncomeImportDedupRow>> contentRows =
        co_await store->getContentRowsOfAmountsForImportDedupOffTheWindow(start, keyed.parties, end, mayMatch);
    const auto planEntries = [&keyed, existing = existingIds.valueOr({}), rows = contentRows.valueOr({})] {
        return planImportEntries(keyed, existing, rows, [](const IncomeImportDedupRow& row) {
            return StoredImportContent{ImportEntryIds::incomeContentKey(row.date, row.amount, row.source), row.id, row.deleted};
        });
    };
    const ImportDeduplicationPlan plan = co_await importWorkOffTheWindow(planEntries);
    tally.duplicates += plan.duplicates;
    tally.previouslyDeleted += plan.previouslyDeleted;
    const QString prefix = rowLabel + QLatin1Char(' ');
    for (qsizetype from = 0; from < plan.keptPositions.size(); from += UniversalImportService::kImportChunkSize) {
        auto [chunk, rows] = importChunk(pending, plan, from, [](const PendingImportIncome& entry, const QString& id) {
            Income income = entry.income;
            income.id = id;
            return income;
        });
        co_await giveTheWindowATurn();
        const Result<IncomeBatchSaveReport> report = co_await store->saveAllForImportOffTheWindow(std::move(chunk));
        const QStringList saved = takeImportChunkReport(report, rows, prefix, strings, tally);
        tally.incomeIds << saved;
        tally.incomesSaved += int(saved.size());
    }
}

// The saving step, apart from the service so that it outlives it.
QCoro::Task<ImportResult> saveImportEntries(std::shared_ptr<ExpenseRepository> expenseStore,
                                            std::shared_ptr<IncomeRepository> incomeStore, QStringList errors,
                                            QString incomeRowLabel, ImportLocalizedStrings strings,
                                            QList<PendingImportExpense> pendingExpenses,
                                            QList<PendingImportIncome> pendingIncomes, int skippedCount) {
    // No exception leaves this coroutine from here on: the handlers below turn it into a failed
    // result with the generic message, so a caller only has to look at the ImportResult.
    try {
        ImportSaveTally tally;
        tally.errors = std::move(errors);
        // Rows refused while reading are counted from the start, so that they are part of the
        // total below.
        tally.skipped = skippedCount;
        {
            // The chunks commit one by one; the local file is checkpointed
            // once after the last of them, on a worker's connection, so the
            // window paints on while the log is copied. The result does not
            // wait for the copy: every chunk is durable in the log once it
            // committed, and a checkpoint only moves pages into the file.
            WalCheckpointDeferral checkpoints(ExpenseDatabase::instance().openDatabase());
            // Expenses go first and incomes start only when they are done, so the messages in the
            // shared tally come in that order.
            if (!pendingExpenses.isEmpty())
                co_await saveImportExpenses(expenseStore, std::move(pendingExpenses), strings, tally);
            if (!pendingIncomes.isEmpty() && incomeStore)
                co_await saveImportIncomes(incomeStore, std::move(pendingIncomes), incomeRowLabel, strings, tally);
            fireAndForget(checkpoints.endWithCheckpointOnWorker(), QStringLiteral("Database"));
        }

        QStringList notices;
        // Repeats and earlier deletions are told as notices, apart from the errors.
        if (tally.duplicates > 0) notices << strings.importInfoDuplicatesSkipped(tally.duplicates);
        if (tally.previouslyDeleted > 0) notices << strings.importInfoDeletedSkipped(tally.previouslyDeleted);
        const int saved = tally.expensesSaved + tally.incomesSaved;
        // An import that finds only repeats is a success with 0 saved and a notice. It fails when
        // nothing was saved, repeated or previously deleted, for example when each row was
        // skipped.
        if (saved > 0 || tally.duplicates > 0 || tally.previouslyDeleted > 0) {
            // With 7 saved, 2 skipped, 3 duplicates and 1 previously deleted, the total is 13.
            const int total = saved + tally.skipped + tally.duplicates + tally.previouslyDeleted;
            co_return ImportResult::success(std::move(tally.errors), saved, tally.incomesSaved, std::move(notices),
                                            std::move(tally.expenseIds), std::move(tally.incomeIds), std::move(strings),
                                            total);
        }
        co_return ImportResult::failure(strings.importErrorNoImportableData, std::move(tally.errors));
    } catch (const std::exception& error) {
        co_return ImportResult::failure(strings.importErrorGeneric(QString::fromUtf8(error.what())));
    } catch (...) {
        co_return ImportResult::failure(strings.importErrorGeneric(QStringLiteral("Unknown error")));
    }
}

// Steps after decoding; throws what it cannot handle, the caller turns that
// into the generic failure.
QCoro::Task<ImportResult> importTemplateWorkbook(std::shared_ptr<ExpenseRepository> expenseStore, CategoryService& categoryService,
                                                 std::shared_ptr<IncomeRepository> incomeStore,
                                                 std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore,
                                                 XlsxWorkbook workbook, ImportLocalizedStrings strings) {
    if (workbook.sheets.isEmpty()) throw Error(QStringLiteral("The workbook has no sheets"));
    // Sheets are told apart by address: the list stays const so it never
    // detaches (the worker's future still shares it).
    const QStringList expenseNames{strings.importSheetExpenses, QStringLiteral("지출내역"), QStringLiteral("Expenses"),
                                   QStringLiteral("支出一覧")};
    // Each of these lists starts with the sheet name of the current language and goes on with the
    // fixed Korean, English and Japanese ones, so a template made in one language can be imported
    // while the app runs in another.
    const QStringList incomeNames{strings.importSheetIncome, QStringLiteral("수입내역"), QStringLiteral("Income"),
                                  QStringLiteral("収入一覧")};
    const QStringList guideNames{strings.importSheetGuide, QStringLiteral("사용안내"), QStringLiteral("Guide"),
                                 QStringLiteral("使い方ガイド")};

    const XlsxSheet* expenseSheet = templateImportSheetNamed(workbook, expenseNames);
    if (!expenseSheet)
        for (const XlsxSheet& sheet : std::as_const(workbook.sheets))
            if (!guideNames.contains(sheet.name) && !incomeNames.contains(sheet.name)) {
                // No sheet has a known expense name: the first one that is neither a guide nor an
                // income sheet is read as the expenses, so a renamed sheet still imports.
                expenseSheet = &sheet;
                break;
            }
    // Looked up only when there is a store to save incomes to. From the next line on, a null
    // pointer here means that no incomes are read, be it for want of a store, of a sheet or of
    // rows.
    const XlsxSheet* incomeSheet = incomeStore ? templateImportSheetNamed(workbook, incomeNames) : nullptr;
    if (incomeSheet && !templateImportSheetHasRows(*incomeSheet)) incomeSheet = nullptr;
    // One sheet with rows is enough, so a template with only its incomes filled in goes on. A
    // sheet that holds just its header passes here too and ends as a failure for no importable
    // data after the saving step.
    if ((!expenseSheet || !templateImportSheetHasRows(*expenseSheet)) && !incomeSheet)
        co_return ImportResult::failure(strings.importErrorNoData);

    // Either sheet's flag is enough to refuse the file, whatever the row counts say. Otherwise the
    // limit applies to the data rows of both sheets together, without their headers.
    const bool overBudget = (expenseSheet && expenseSheet->overRowBudget) || (incomeSheet && incomeSheet->overRowBudget);
    if (overBudget || templateImportDataRows(expenseSheet) + templateImportDataRows(incomeSheet) >
                          UniversalImportService::kMaxImportRows)
        co_return ImportResult::failure(strings.importErrorTooManyRows(UniversalImportService::kMaxImportRows));

    QStringList errors;
    int ignored = 0;
    // Counts the sheets with rows that the import does not read, for one common warning. The
    // fallback expense sheet has a name from none of the lists; comparing addresses is what keeps
    // it out of the count.
    for (const XlsxSheet& sheet : std::as_const(workbook.sheets))
        if (&sheet != expenseSheet && &sheet != incomeSheet && !guideNames.contains(sheet.name) &&
            !incomeNames.contains(sheet.name) && templateImportSheetHasRows(sheet))
            ++ignored;
    if (ignored > 0) errors << strings.importWarningSheetsIgnored(ignored);

    const QList<Category> categories = co_await categoryService.getCategories();
    // The default below takes the first category when there is no "other", so the list must not be
    // empty.
    if (categories.isEmpty()) throw Error(QStringLiteral("No categories"));
    QHash<QString, QString> categoryIdByName;
    QHash<QString, QString> categoryNameById;
    for (const Category& category : categories) {
        categoryIdByName.insert(category.name, category.id);
        categoryNameById.insert(category.id, category.name);
    }
    const QString defaultCategoryId =
        categoryNameById.contains(QStringLiteral("other")) ? QStringLiteral("other") : categories.first().id;

    // Shared by the reading of both sheets and then passed on as the starting count of the saving
    // step.
    int skipped = 0;
    // Sized once: an Expense is large, and growing the list moved every
    // entry again.
    QList<PendingImportExpense> pendingExpenses;
    if (expenseSheet) pendingExpenses.reserve(expenseSheet->rows.size());
    if (expenseSheet)
        co_await readTemplateSheetRows(*expenseSheet, QString(), strings, errors, skipped, [&](const TemplateParsedRow& parsed, int rowIndex) {
            Expense expense;
            // A category text that is empty or unknown leads to the default category without a
            // message; the row is still imported.
            expense.categoryId = categoryIdByName.value(parsed.category, defaultCategoryId);
            // A row with no store and the category text "Taxi" gets the store "Taxi", even if no
            // such category exists. With neither text, the name of the category chosen above
            // stands in.
            expense.store = !parsed.store.isEmpty()      ? parsed.store
                            : !parsed.category.isEmpty() ? parsed.category
                                                         : categoryNameById.value(expense.categoryId);
            expense.amount = parsed.amount;
            expense.date = templateImportMidnight(parsed.date);
            if (!parsed.memo.isEmpty()) expense.memo = parsed.memo;
            // The row index stays with the entry so that a failed save can still name the row.
            pendingExpenses.append({std::move(expense), rowIndex});
        });

    QList<PendingImportIncome> pendingIncomes;
    if (incomeSheet) {
        pendingIncomes.reserve(incomeSheet->rows.size());
        QHash<QString, QString> incomeCategoryIdByName;
        // Income categories are optional: without a store, or after a failed read, the map stays
        // empty and the incomes are imported without a category id.
        if (incomeCategoryStore) {
            const Result<QList<IncomeCategory>> read = co_await incomeCategoryStore->getAll();
            if (read.isSuccess())
                for (const IncomeCategory& category : read.value()) incomeCategoryIdByName.insert(category.name, category.id);
        }
        co_await readTemplateSheetRows(*incomeSheet, incomeSheet->name + QLatin1Char(' '), strings, errors, skipped,
                              [&](const TemplateParsedRow& parsed, int rowIndex) {
                                  Income income;
                                  // There is no default category for incomes: an unknown text
                                  // leaves the id unset. The text is then kept as the source,
                                  // provided the store column is empty.
                                  if (const auto found = incomeCategoryIdByName.constFind(parsed.category);
                                      found != incomeCategoryIdByName.constEnd())
                                      income.categoryId = *found;
                                  if (!parsed.store.isEmpty()) income.source = parsed.store;
                                  else if (!parsed.category.isEmpty()) income.source = parsed.category;
                                  income.amount = parsed.amount;
                                  income.date = templateImportMidnight(parsed.date);
                                  if (!parsed.memo.isEmpty()) income.memo = parsed.memo;
                                  pendingIncomes.append({std::move(income), rowIndex});
                              });
    }

    // The sheet's own name, as in the prefix used while reading, so that the messages of both
    // steps start alike.
    const QString incomeRowLabel = incomeSheet ? incomeSheet->name : QString();
    ImportResult result = co_await saveImportEntries(std::move(expenseStore), std::move(incomeStore), std::move(errors),
                                                     incomeRowLabel, std::move(strings), std::move(pendingExpenses),
                                                     std::move(pendingIncomes), skipped);
    co_return result;
}

}  // namespace

// The stores are shared, and either income store may be null. The category service is kept by
// reference: it must outlive this object and also any import or template still running after the
// object is gone.
UniversalImportService::UniversalImportService(std::shared_ptr<ExpenseRepository> expenses, CategoryService& categories,
                                               std::shared_ptr<IncomeRepository> incomes,
                                               std::shared_ptr<IncomeCategoryRepository> incomeCategories)
    : _expenses(std::move(expenses)),
      _categories(categories),
      _incomes(std::move(incomes)),
      _incomeCategories(std::move(incomeCategories)) {}

UniversalImportService::UniversalImportService(SpreadsheetLedgerStores stores, CategoryService& categories)
    : UniversalImportService(std::move(stores.expenses), categories, std::move(stores.incomes),
                             std::move(stores.incomeCategories)) {}

UniversalImportService UniversalImportService::forPersonalLedger(ProviderContainer& container) {
    return UniversalImportService(SpreadsheetLedgerStores::personal(container), CategoryService::instance());
}

QCoro::Task<QByteArray> UniversalImportService::generateTemplateBytes(ImportLocalizedStrings strings) const {
    // Kept here: the service may be gone once the first wait is over.
    const std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore = _incomeCategories;
    const QList<Category> categories = co_await _categories.getCategories();
    QList<IncomeCategory> incomeCategories;
    // Needed just for the category cell of the income example, so a failed read leaves that cell
    // empty and does not stop the template.
    if (incomeCategoryStore) {
        Result<QList<IncomeCategory>> read = co_await incomeCategoryStore->getAll();
        if (read.isSuccess()) incomeCategories = read.value();
    }

    // Made after both reads, so no wait falls between opening the workbook and finishing it.
    XlsxWorkbookWriter writer;
    if (!writer.isOpen()) throw Error(strings.importErrorFileCreation);
    lxw_workbook* workbook = writer.workbook();
    // This libxlsxwriter cannot rename a sheet: the sheets are made under
    // their names, in their order.
    lxw_worksheet* expenses = workbook_add_worksheet(workbook, strings.importSheetExpenses.toUtf8().constData());
    lxw_worksheet* incomes = workbook_add_worksheet(workbook, strings.importSheetIncome.toUtf8().constData());
    lxw_worksheet* guide = workbook_add_worksheet(workbook, strings.importSheetGuide.toUtf8().constData());
    if (!expenses || !incomes || !guide) throw Error(strings.importErrorFileCreation);

    lxw_format* header = writer.addHeaderFormat();
    lxw_format* example = workbook_add_format(workbook);
    // The pale yellow fill sets the example rows apart from the rows a user adds.
    format_set_bg_color(example, 0xFFF2CC);
    format_set_pattern(example, LXW_PATTERN_SOLID);
    lxw_format* wrapped = workbook_add_format(workbook);
    format_set_text_wrap(wrapped);

    writeLedgerSheetHeader(expenses, strings.importExpenseHeaders, header);
    // Date and amount of the three examples; each takes the category of its
    // place, the empty text when there are fewer categories.
    const char* const examples[][2] = {{"2025-01-15", "15000"}, {"2025-01-14", "3500"}, {"2025-01-14", "45000"}};
    for (int index = 0; index < 3; ++index) {
        const QStringList cells{QString::fromLatin1(examples[index][0]), QString::fromLatin1(examples[index][1]),
                                categories.value(index).name, QString(), QString()};
        writeTemplateRow(expenses, index + 1, cells, example);
    }
    setLedgerSheetColumnWidths(expenses);

    writeLedgerSheetHeader(incomes, strings.importIncomeHeaders, header);
    const QString incomeCategory = incomeCategories.isEmpty() ? QString() : incomeCategories.first().name;
    const QStringList incomeExample{QStringLiteral("2025-01-25"), QStringLiteral("3000000"), incomeCategory, QString(),
                                    QString()};
    writeTemplateRow(incomes, 1, incomeExample, example);
    setLedgerSheetColumnWidths(incomes);

    for (int line = 0; line < strings.importGuideLines.size(); ++line)
        writeTemplateRow(guide, line, {strings.importGuideLines[line]}, wrapped);
    // Each guide line is one wrapped cell in column A, so this column alone needs a width.
    worksheet_set_column(guide, 0, 0, 60, nullptr);

    // Sheets and formats belong to the workbook, and libxlsxwriter frees them when it is closed,
    // so all writing has to come before this call.
    Result<QByteArray> bytes = writer.finish();
    if (bytes.isFailure()) throw Error(strings.importErrorFileCreation);
    co_return std::move(bytes).value();
}

QCoro::Task<ImportResult> UniversalImportService::importFromXls(QString path, ImportLocalizedStrings strings) const {
    // Kept here: the service may be gone once the first wait is over.
    std::shared_ptr<ExpenseRepository> expenseStore = _expenses;
    CategoryService& categoryService = _categories;
    std::shared_ptr<IncomeRepository> incomeStore = _incomes;
    std::shared_ptr<IncomeCategoryRepository> incomeCategoryStore = _incomeCategories;
    try {
        // Answers a wrong path without starting a worker. The outcome of the same name below still
        // covers a file that disappears before the worker opens it.
        if (!QFileInfo(path).isFile()) co_return ImportResult::failure(strings.importErrorFileNotFound);
        ImportWorkbookFile decoded = co_await ImportWorkbookFile::readOnWorker(path);
        switch (decoded.outcome) {
            case ImportWorkbookFile::Outcome::notFound:
                co_return ImportResult::failure(strings.importErrorFileNotFound);
            case ImportWorkbookFile::Outcome::tooLarge:
                // A file that is too large is answered with the row limit's message.
                co_return ImportResult::failure(strings.importErrorTooManyRows(kMaxImportRows));
            case ImportWorkbookFile::Outcome::failed:
                co_return ImportResult::failure(strings.importErrorGeneric(decoded.error));
            case ImportWorkbookFile::Outcome::decoded: break;
        }
        // The strings are copied where the stores and the workbook are moved, because the handlers
        // below still need them for their messages.
        ImportResult result = co_await importTemplateWorkbook(std::move(expenseStore), categoryService, std::move(incomeStore),
                                                              std::move(incomeCategoryStore), std::move(decoded.workbook),
                                                              strings);
        co_return result;
    } catch (const std::exception& error) {
        co_return ImportResult::failure(strings.importErrorGeneric(QString::fromUtf8(error.what())));
    } catch (...) {
        co_return ImportResult::failure(strings.importErrorGeneric(QStringLiteral("Unknown error")));
    }
}

// The way in for callers that build their pending entries themselves, as the smart import does;
// duplicates, chunks and notices are treated as for a template. The count of skipped rows is the
// caller's, and its messages come first in the result.
QCoro::Task<ImportResult> UniversalImportService::savePendingEntries(QStringList errors, QString incomeRowLabel,
                                                                     ImportLocalizedStrings strings,
                                                                     QList<PendingImportExpense> pendingExpenses,
                                                                     QList<PendingImportIncome> pendingIncomes,
                                                                     int skippedCount) const {
    std::shared_ptr<ExpenseRepository> expenseStore = _expenses;
    std::shared_ptr<IncomeRepository> incomeStore = _incomes;
    ImportResult result = co_await saveImportEntries(std::move(expenseStore), std::move(incomeStore), std::move(errors),
                                                     std::move(incomeRowLabel), std::move(strings),
                                                     std::move(pendingExpenses), std::move(pendingIncomes), skippedCount);
    co_return result;
}

// Runs on the calling thread and deletes expenses and incomes in two separate calls, so one can
// fail while the other goes through. A failed call counts as 0: with 40 expenses deleted and the
// income deletion failed, 40 is returned. An empty id list or a missing store is passed over.
int UniversalImportService::undoImport(const ImportResult& result) const {
    int removed = 0;
    if (!result.importedExpenseIds.isEmpty() && _expenses)
        removed += _expenses->deleteAllForImportUndo(result.importedExpenseIds).valueOr(0);
    if (!result.importedIncomeIds.isEmpty() && _incomes)
        removed += _incomes->deleteAllForImportUndo(result.importedIncomeIds).valueOr(0);
    return removed;
}

}  // namespace quillet
