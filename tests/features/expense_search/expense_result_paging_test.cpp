/*
 * Checks that a list filled page by page ends up the same as one built from whole records. A
 * search gives briefs; the models show a first page of them and, as fetchMore is called, ask a
 * reader callback for the records by id. The first tests hand repository results straight to the
 * models, the later ones go through the tab controller. There a change leads to a new search with
 * a higher generation, settle() waits for it, and the test itself passes the new results to the
 * model, since nothing else connects the two.
 */
#include "features/expense_search/expense_result_ledger_test_env.h"

#include "core/database/worker_connection.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_text_match.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/clock/fake_clock.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <tuple>

namespace quillet::test {
namespace {

using namespace search;

// A brief's fields as text, so two lists compare with a readable message.
QString briefText(const ExpenseBrief& b) {
    // Amounts are printed with 17 significant digits, enough to tell any two different doubles
    // apart, and an absent memo reads differently from an empty one. The single arg() calls each
    // fill the lowest marker still left, so the three flags must stay in this order to land in %8,
    // %9 and %10. completeAt is left out: it tells about the brief, not about the ledger's row.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8%9%10|%11|%12")
        .arg(b.id ? QString::number(*b.id) : QStringLiteral("-"), b.store, QString::number(b.amount, 'g', 17), b.categoryId,
             QString::number(b.date), b.memo.value_or(QStringLiteral("<none>")), b.paymentMethodId.value_or(QStringLiteral("<none>")))
        .arg(int(b.isFixedExpense))
        .arg(int(b.isInstallment))
        .arg(int(b.isExcludedFromBudget))
        .arg(b.cloudId.value_or(QStringLiteral("<none>")), b.createdAt ? b.createdAt->toIso8601() : QStringLiteral("<none>"));
}

// Keeps the order of the list, so comparing two results compares their order too.
QStringList briefTexts(const QList<ExpenseBrief>& briefs) {
    QStringList texts;
    for (const ExpenseBrief& brief : briefs) texts << briefText(brief);
    return texts;
}

// Briefs that carry their whole record, so a model can show them without being given a reader.
QList<ExpenseBrief> holdingAll(const QList<Expense>& expenses) {
    QList<ExpenseBrief> briefs;
    for (const Expense& expense : expenses) briefs.append(ExpenseBrief::holding(expense));
    return briefs;
}

class ExpenseResultPagingTest : public ExpenseResultLedgerTest {};

TEST_F(ExpenseResultPagingTest, TheListReadInPagesIsTheListOfTheWholeRead) {
    struct Case {
        const char* name;
        ExpenseCriteria criteria;
    };
    // The needles are chosen to fit the ledger's texts. "커피" stands in memos only, such as "커피 메모
    // 14", and "coffee" is stored in several letter cases. "e_b" occurs literally in "juice_bar",
    // but taken as a LIKE pattern it would also match the "e B" of "Blue Bottle". Payment methods
    // are "card", an empty text or absent.
    const Case cases[] = {
        {"everything, newest first", {}},
        {"everything, oldest first", {.ascending = true}},
        {"coffee through the text index", {.query = "coffee"}},
        {"Korean memo", {.query = "커피"}},
        {"Japanese store", {.query = "コーヒー"}},
        {"a short needle through LIKE", {.query = "ma"}},
        {"a literal percent", {.query = "100%"}},
        {"a literal underscore", {.query = "e_b"}},
        {"by amount", {.sort = SortOption::amount}},
        {"by store, ascending", {.sort = SortOption::store, .ascending = true}},
        {"one category", {.categoryIds = QSet<QString>{"cafe"}}},
        {"excluded only", {.type = ExpenseTypeFilter::excludedFromBudget}},
        {"instalments", {.type = ExpenseTypeFilter::installment}},
        {"no payment method", {.paymentMethod = QStringLiteral("__none__")}},
        {"nothing found", {.query = "no such shop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both reads get the same needle, so a difference between them comes from the reads and
        // not from how the query was prepared.
        const QString needle = expenseSearchNeedle(c.criteria.query);
        // Today's read: the whole records of every row, in memory.
        const Result<QList<Expense>> whole = repository.searchByDateRange(from, to, needle);
        const Result<QList<ExpenseBrief>> briefs = repository.searchBriefsByDateRange(from, to, needle);
        ASSERT_TRUE(whole.isSuccess());
        ASSERT_TRUE(briefs.isSuccess());
        EXPECT_EQ(briefTexts(briefs.value()), briefTexts(briefsOf(whole.value())));

        ExpenseCriteria kept = c.criteria;
        kept.query.clear();  // the read kept only the holders
        const QList<ExpenseBrief> inMemory = filterExpenses(holdingAll(whole.value()), kept);
        const QList<ExpenseBrief> paged = filterExpenses(briefs.value(), kept);
        EXPECT_EQ(briefTexts(paged), briefTexts(inMemory));
        // Count, excluded count and totals are worked out from the briefs before a single record
        // is read by id, so they must already agree here.
        const SearchSummary a = summarize(inMemory, {}, kept.type);
        const SearchSummary b = summarize(paged, {}, kept.type);
        EXPECT_EQ(std::tie(a.count, a.excludedCount, a.expenseTotal), std::tie(b.count, b.excludedCount, b.expenseTotal));
        EXPECT_EQ(expenseTabTotal(paged), expenseTabTotal(inMemory));

        // Both lists given to the view to their end show the same rows.
        ExpenseSearchResultsModel all;
        // No reader is passed, as these briefs hold their records.
        all.setResults(inMemory, {}, kept.sort, kept.ascending);
        ExpenseSearchResultsModel pages;
        // The reader is called with the ids of the rows the list is about to show, and gives their
        // records as they are at that moment.
        pages.setResults(paged, {}, kept.sort, kept.ascending, [this](const QList<qint64>& ids) { return repository.getLiveByIds(ids); });
        // Right after setResults at most one fetch of rows may be there; the loops below bring in
        // the rest.
        EXPECT_LE(pages.rowCount(), ExpenseSearchResultsModel::kRowsPerFetch);
        while (pages.canFetchMore({})) pages.fetchMore({});
        while (all.canFetchMore({})) all.fetchMore({});
        ASSERT_EQ(pages.rowCount(), all.rowCount());
        ASSERT_EQ(pages.rowCount(), pages.placedRowCount());
        for (int row = 0; row < all.rowCount(); ++row) {
            ASSERT_EQ(int(pages.entryAt(row).kind), int(all.entryAt(row).kind)) << row;
            EXPECT_EQ(pages.entryAt(row).day, all.entryAt(row).day) << row;
            const Expense* shown = pages.expenseAt(row);
            // Some entries are not expenses, and expenseAt gives null for them. Both lists must
            // have them in the same places before the records can be compared.
            ASSERT_EQ(shown == nullptr, all.expenseAt(row) == nullptr) << row;
            if (shown) EXPECT_EQ(*shown, *all.expenseAt(row)) << row;
        }
    }
}

TEST_F(ExpenseResultPagingTest, TheTabListGrowsAPageAtATimeToTheWholeList) {
    // The whole read is the expected list, row by row, which also requires both reads to sort rows
    // of the same minute alike.
    const QList<Expense> whole = repository.searchByDateRange(from, to, {}).value();
    const QList<ExpenseBrief> briefs = repository.searchBriefsByDateRange(from, to, {}).value();
    const auto readRecords = [this](const QList<qint64>& ids) { return repository.getLiveByIds(ids); };
    // Lists that end before, on and after the edges of a fetch and of a page read.
    for (const int size : {0, 1, 63, 64, 65, 99, 100, 101, 199, 200, 201, 700}) {
        SCOPED_TRACE(size);
        ExpenseTabRowsModel model;
        model.setExpenses(briefs.mid(0, size), readRecords);
        int fetches = 0;
        // setExpenses already brings in the first page, so a list no longer than one page never
        // needs fetchMore.
        EXPECT_EQ(model.rowCount(), std::min(size, ExpenseTabRowsModel::kRowsPerFetch));
        while (model.canFetchMore({})) {
            const int before = model.rowCount();
            model.fetchMore({});
            // Each fetch adds a full page except the last, which stops at the end of the list.
            EXPECT_EQ(model.rowCount(), std::min(size, before + ExpenseTabRowsModel::kRowsPerFetch));
            ++fetches;
        }
        // The first page is not counted, as it came with setExpenses. With pages of P rows, a list
        // of P rows takes (P - 1) / P = 0 fetches and one of P + 1 rows takes P / P = 1.
        EXPECT_EQ(fetches, size > 0 ? (size - 1) / ExpenseTabRowsModel::kRowsPerFetch : 0);
        ASSERT_EQ(model.rowCount(), size);
        for (int row = 0; row < size; ++row) EXPECT_EQ(model.expenseAt(row), whole[row]) << row;
    }
}

TEST_F(ExpenseResultPagingTest, ARowGoneOrChangedBeforeItsPageIsReadShowsWhatTheSearchFoundOrItsNewRecord) {
    const QList<ExpenseBrief> briefs = repository.searchBriefsByDateRange(from, to, {}).value();
    ExpenseTabRowsModel model;
    model.setExpenses(briefs, [this](const QList<qint64>& ids) { return repository.getLiveByIds(ids); });
    // Beyond the first page: one row deleted, one edited, before the list reaches them.
    const int gone = 350;
    const int edited = 351;
    // Both writes come after setExpenses and before the fetches, so the model holds briefs that
    // are older than the database when it reads these rows.
    ASSERT_TRUE(repository.remove(*briefs[gone].id).isSuccess());
    // Plain SQL on the database, so neither the repository nor the model learns of the edit; the
    // new name can reach the list only through the read by id.
    database->execute(QStringLiteral("UPDATE expenses SET store = 'Renamed' WHERE id = ?"), {*briefs[edited].id});
    while (model.canFetchMore({})) model.fetchMore({});
    // The deleted row still counts. Dropping it while the list grows would shift the rows after
    // it.
    ASSERT_EQ(model.rowCount(), int(briefs.size()));
    // The deleted row keeps its place and its figures until the next search.
    EXPECT_EQ(model.expenseAt(gone).id, briefs[gone].id);
    EXPECT_EQ(model.expenseAt(gone).store, briefs[gone].store);
    EXPECT_EQ(model.expenseAt(gone).amount, briefs[gone].amount);
    EXPECT_EQ(model.expenseAt(gone).date, briefs[gone].date);
    // For a row that still exists the record just read wins over the brief.
    EXPECT_EQ(model.expenseAt(edited).store, QStringLiteral("Renamed"));
}

// The expenses tab over the same ledger: a delete or an edit of a row far
// below the first screen reaches the list through the next search.
class ExpenseTabPagingTest : public ExpenseTabOverLedgerTest<ExpenseResultLedgerTest> {
protected:
    // Waits until a search later than the given generation has finished. Take the generation
    // before the step that starts the search, otherwise that search may already be counted and the
    // wait is for one that never comes. A failed ASSERT_TRUE leaves only this helper, and the test
    // body goes on.
    void settle(ExpenseTabController& tab, int generation) {
        ASSERT_TRUE(processEventsUntil([&] { return tab.searchGeneration() > generation && !tab.isLoading(); }));
    }
};

TEST_F(ExpenseTabPagingTest, AnEditOrADeleteBeyondTheFirstPageShowsInTheList) {
    ExpenseTabController tab(container);
    tab.start();
    settle(tab, 0);
    // The ledger's rows lie between 1 January and 4 March 2026 while the clock stands at 14
    // December, so the period is widened to reach them.
    tab.choosePeriod(PeriodFilter::all);
    // One less than the current generation makes the first half of the condition true at once, so
    // this waits just for the loading to end, whether or not choosePeriod has already counted its
    // search.
    settle(tab, tab.searchGeneration() - 1);
    ExpenseTabRowsModel model;
    model.setExpenses(tab.expenseResults(), tab.recordReader());
    while (model.rowCount() < 400 && model.canFetchMore({})) model.fetchMore({});
    // Rows 300 to 351 are used below and must be loaded by now.
    ASSERT_GE(model.rowCount(), 400);

    // An edit of a row near 300 keeps the rows the view has and shows the
    // new store. The row has a cloud id: the update gives a row without one
    // a new random one, which may move it past a row of the same minute.
    int edited = 300;
    while (!model.expenseAt(edited).cloudId) ++edited;
    Expense changed = model.expenseAt(edited);
    changed.store = QStringLiteral("Edited far below");
    ASSERT_TRUE(awaitTask(shared->update(changed)).isSuccess());
    // Taken after the update and before the notification, so settle() waits for the search that
    // the notification starts.
    int generation = tab.searchGeneration();
    notifyExpenseDataChanged(container);
    settle(tab, generation);
    model.setExpenses(tab.expenseResults(), tab.recordReader());
    // New results keep as many rows as were loaded. Falling back to the first page would throw a
    // scrolled view to the top.
    EXPECT_EQ(model.rowCount(), 400);
    EXPECT_EQ(model.expenseAt(edited).store, QStringLiteral("Edited far below"));

    // A delete of row 350 through the tab: the next search leaves it out.
    const qint64 id = *model.expenseAt(350).id;
    // The row behind the deleted one, which must move up into place 350.
    const qint64 after = *model.expenseAt(351).id;
    generation = tab.searchGeneration();
    // Unlike the edit above, this goes through the tab, which searches again without a
    // notification from the test.
    ASSERT_TRUE(tab.deleteExpense(id));
    settle(tab, generation);
    model.setExpenses(tab.expenseResults(), tab.recordReader());
    while (model.canFetchMore({})) model.fetchMore({});
    // The ledger's 700 rows less the deleted one.
    ASSERT_EQ(model.rowCount(), 699);
    EXPECT_EQ(*model.expenseAt(350).id, after);
    for (int row = 0; row < model.rowCount(); ++row) ASSERT_NE(*model.expenseAt(row).id, id);
}

// Most briefs are their rows' whole records: the list shows them without a
// second read while the ledger is as the search found it, and reads them
// again once anything was written since, by this connection or another.
TEST_F(ExpenseTabPagingTest, BriefsThatAreTheirRecordsShowTheLedgerAsItIsNow) {
    // Rows whose records hold more than a brief, and two whose briefs hold all.
    const std::pair<Row, bool> rows[] = {
        {Row{{"originalText", "영수증 원문"}}, false},
        {Row{{"imagePath", "receipt.jpg"}}, false},
        {Row{{"items", R"([{"name":"Latte","price":4500,"quantity":1}])"}}, false},
        {Row{{"installment_months", 3}, {"installment_current", 2}}, false},
        {Row{{"fixed_expense_id", "fixed-1"}}, false},
        {Row{{"ai_suggested_category_id", "cafe"}}, false},
        {Row{{"is_early_payoff", 1}}, false},
        {Row{{"image_uploaded_at", "2026-01-02T03:04:05.000"}}, false},
        {Row{{"input_source", "scan"}, {"updated_at", "2026-02-03T04:05:06.789"}}, true},
        {Row{{"items", "[]"}}, true},
    };
    // Whether the brief of each added row should count as its whole record. An empty items list
    // adds nothing to a brief, and neither do input_source and updated_at; the other rows have a
    // field that only the full record carries.
    QHash<qint64, bool> completeById;
    int minute = 0;
    for (const auto& [extra, complete] : rows)
        completeById.insert(insertRow(QStringLiteral("Fuller"), localMs(QDate(2026, 1, 20), QTime(9, minute++)), extra), complete);

    ExpenseTabController tab(container);
    tab.start();
    settle(tab, 0);
    tab.choosePeriod(PeriodFilter::all);
    settle(tab, tab.searchGeneration() - 1);
    int complete = 0;
    for (const ExpenseBrief& brief : tab.expenseResults()) {
        // completeAt is set on a brief that is its row's whole record.
        complete += brief.completeAt ? 1 : 0;
        // Only the ten rows added above are in the map; the ledger's own rows are just counted.
        if (completeById.contains(*brief.id)) EXPECT_EQ(brief.completeAt.has_value(), completeById.value(*brief.id)) << *brief.id;
    }
    // Out of 710 rows. With few complete briefs the checks below would mostly test the ordinary
    // read by id.
    EXPECT_GT(complete, 600);

    // Unchanged: every row is the record a read by id gives.
    auto recordsById = [this] {
        // Read afresh at each call, so the result is the ledger as it stands then and not as the
        // search found it.
        QHash<qint64, Expense> byId;
        const QList<Expense> read = repository.searchByDateRange(from, to, {}).value();
        for (const Expense& expense : read) byId.insert(*expense.id, expense);
        return byId;
    };
    {
        const QHash<qint64, Expense> byId = recordsById();
        ExpenseTabRowsModel model;
        model.setExpenses(tab.expenseResults(), tab.recordReader());
        while (model.canFetchMore({})) model.fetchMore({});
        ASSERT_EQ(model.rowCount(), byId.size());
        // Compared by id, not by place. A row missing from the map would give a default Expense
        // and fail.
        for (int row = 0; row < model.rowCount(); ++row) ASSERT_EQ(model.expenseAt(row), byId.value(*model.expenseAt(row).id)) << row;
    }

    // A write after the search, before the list reaches the row.
    const QString renamed = QStringLiteral("UPDATE expenses SET store = ? WHERE id = ?");
    // The list has to notice both kinds of write; a check that saw the changes of one connection
    // only would pass one round and fail the other.
    const std::pair<const char*, std::function<void(const QString&, qint64)>> writes[] = {
        {"on the window's connection", [&](const QString& store, qint64 id) { database->execute(renamed, {store, id}); }},
        {"on another connection", [&](const QString& store, qint64 id) {
             // Awaited, so the write is done before the list fetches its next page.
             awaitTask(WorkerConnection::run(database, [&](Database& own) { own.execute(renamed, {store, id}); }));
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // A new search before each round gives briefs that match the ledger again. Otherwise the
        // second round would start with briefs already outdated by the first write, and a missed
        // second write could go unnoticed.
        const int generation = tab.searchGeneration();
        notifyExpenseDataChanged(container);
        settle(tab, generation);
        const QList<ExpenseBrief> briefs = tab.expenseResults();
        ExpenseTabRowsModel model;
        model.setExpenses(briefs, tab.recordReader());
        // Far beyond the first page, and moved on to a complete brief: an incomplete one is read
        // by id anyway and would prove nothing.
        int far = 500;
        while (!briefs[far].completeAt) ++far;
        // The name differs from round to round, so a store left over from the first write cannot
        // satisfy the second.
        const QString store = QStringLiteral("Renamed ") + QString::fromUtf8(name);
        // Written after setExpenses and before the fetches, when the model already holds the old
        // brief of this row.
        write(store, *briefs[far].id);
        while (model.canFetchMore({})) model.fetchMore({});
        EXPECT_EQ(model.expenseAt(far).store, store);
        const QHash<qint64, Expense> byId = recordsById();
        for (int row = 0; row < model.rowCount(); ++row) ASSERT_EQ(model.expenseAt(row), byId.value(*model.expenseAt(row).id)) << row;
    }
}

}  // namespace
}  // namespace quillet::test
