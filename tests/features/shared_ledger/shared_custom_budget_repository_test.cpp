/*
 * Runs the shared custom budget repository against a development backend and one local database,
 * and checks both sides after each kind of call. Backend rows are read directly from its tables,
 * local rows by SQL, and network use by counting entries in the request log. A budget has one row
 * plus a history of dated values, so many checks compare the two: which edits add history, which
 * restart it and what a delete leaves behind. Periods are worked out from a fake clock, so the
 * expected dates hold on whatever day the tests run. The last test joins budgets, history and
 * expenses into spending statuses.
 */
#include "features/shared_ledger/data/shared_custom_budget_repository.h"

#include "base/json.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "fault_injector.h"
#include "platform/clock/fake_clock.h"
#include "shared_expense_test_env.h"
#include "shared_owner_and_member_group.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

// Neither path is a prefix of the other, since they part at "budgets" and "budget_history". A
// fault injected with one of them as its prefix therefore leaves requests to the other table
// alone.
const QString kBudgetsPath = QStringLiteral("/rest/v1/sync_shared_custom_budgets");
const QString kHistoryPath = QStringLiteral("/rest/v1/sync_shared_custom_budget_history");

template <typename T>
QString customBudgetFailureOf(const Result<T>& result) {
    // A success turns into a marker text, so a comparison with an expected failure message fails
    // readably when the call unexpectedly succeeds.
    return result.isSuccess() ? QStringLiteral("<success>") : result.message();
}

// The shared starting point, valid as it stands. With an empty id the repository has to pick one
// on create. The name is padded with spaces so that trimming shows in what is stored, and the 15th
// makes each period straddle two months, which keeps period starts distinct from month starts.
CustomBudgetEntity monthlyFrom15January(const QString& id = {}) {
    CustomBudgetEntity budget;
    budget.id = id;
    budget.name = QStringLiteral("  Groceries ");
    budget.amount = 300000;
    budget.categoryIds = {QStringLiteral("c-food"), QStringLiteral("c-cafe")};
    budget.periodType = CustomBudgetPeriodType::monthly;
    budget.startDate = QDateTime(QDate(2025, 1, 15), QTime(0, 0));
    return budget;
}

// A group of an owner and a plain member, each with a repository over the
// one local database, on a clock standing at 3 March 2025.
class SharedCustomBudgetRepositoryTest : public test::DevBackendFixture {
protected:
    // The order matters: the group needs both signed-in clients, and the repositories need those
    // clients too. Clearing the request log comes last, so sign-in and group set-up don't count in
    // the tests' request totals.
    void SetUp() override {
        DevBackendFixture::SetUp();
        // Backend times advance a millisecond a call, so creation order is total.
        backend().setClock([ms = QDateTime::currentMSecsSinceEpoch()]() mutable { return ++ms; });
        owner = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("owner@example.com")));
        member = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("member@example.com")));
        group = test::sharedGroupOfOwnerAndMember(owner, member, local);
        // The two repositories differ in the signed-in account alone. They share the local
        // database, so a row stored through one is also there locally for the other.
        ownerRepo = std::make_shared<SharedCustomBudgetRepository>(ExpenseDatabase::instance(), owner);
        memberRepo = std::make_shared<SharedCustomBudgetRepository>(ExpenseDatabase::instance(), member);
        backend().requestLog().clear();
    }

    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }
    int requestsTo(const QString& path, const QByteArray& method = {}) { return backend().requestLog().count(method, path); }
    // Soft-deleted rows are included, which lets a test look at deleted_at after a delete. The
    // rows are copies: changing one has no effect until it is written back with writeRow.
    std::vector<Json> remote(const QString& table) {
        std::vector<Json> rows;
        for (const Json& row : backend().rows(table))
            if (jsonString(row.value("group_id", Json())) == group) rows.push_back(row);
        return rows;
    }
    // A row that lacks deleted_at counts as live, because the lookup falls back to a null value.
    std::vector<Json> remoteHistory(bool liveOnly) {
        std::vector<Json> rows;
        for (const Json& row : remote(QStringLiteral("sync_shared_custom_budget_history")))
            if (!liveOnly || row.value("deleted_at", Json()).is_null()) rows.push_back(row);
        return rows;
    }
    // Reads the table directly instead of going through getHistories, so it shows what an update
    // itself left in the local database, before another repository read could refresh it. Sorting
    // the dates as text works because they are year-month-day.
    QStringList liveLocalEffectiveDays(const QString& budgetId) {
        QStringList days;
        for (const Row& row : db().query(QStringLiteral("SELECT effective_from FROM shared_custom_budget_history WHERE group_id = ? AND "
                                                        "custom_budget_cloud_id = ? AND deleted_at IS NULL ORDER BY effective_from"),
                                         {group, budgetId}))
            days << row.value("effective_from").toString();
        return days;
    }
    // Keeps the order and the duplicates that the repository returns, so comparing with a list
    // also checks the ordering. A failed read is recorded as a test failure and gives an empty
    // list.
    QStringList historyDays(const QString& budgetId) {
        const auto histories = await(ownerRepo->getHistories(budgetId, group));
        EXPECT_TRUE(histories.isSuccess()) << customBudgetFailureOf(histories).toStdString();
        QStringList days;
        if (histories.isSuccess())
            for (const CustomBudgetHistoryEntity& row : histories.value()) days << SharedCustomBudgetRepository::dateString(row.effectiveFrom);
        return days;
    }
    // Creates as the owner, who has the right to. On failure the test is marked failed and goes on
    // with a default entity, so value() is not called on a failed result.
    CustomBudgetEntity created(CustomBudgetEntity budget) {
        const auto result = await(ownerRepo->createBudget(std::move(budget), group));
        EXPECT_TRUE(result.isSuccess()) << customBudgetFailureOf(result).toStdString();
        return result.isSuccess() ? result.value() : CustomBudgetEntity{};
    }

    // Members are built in the order they are declared and destroyed in reverse. The database
    // environment therefore exists before the initializer of local asks for
    // ExpenseDatabase::instance(), and it outlives the repositories declared below it.
    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 3), QTime(10, 0))};
    std::shared_ptr<SharedLedgerLocalDataSource> local = std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> owner, member;
    QString group;
    std::shared_ptr<SharedCustomBudgetRepository> ownerRepo, memberRepo;
};

// Covers create as an insert and as an overwrite. The budget row is keyed by its id, so a second
// create with the same id replaces it, while the history gains a row each time.
TEST_F(SharedCustomBudgetRepositoryTest, ACreateGetsAUuidAndACreateWithThatIdOverwritesTheRow) {
    const CustomBudgetEntity first = created(monthlyFrom15January());
    // Text that is not a UUID parses to a null one, whose version is not Random, so this line
    // checks the format as well as the kind.
    EXPECT_EQ(QUuid::fromString(first.id).version(), QUuid::Random);
    // Stops the test here if there is no row, because front() on an empty vector is undefined.
    ASSERT_EQ(remote(QStringLiteral("sync_shared_custom_budgets")).size(), 1u);
    const Json row = remote(QStringLiteral("sync_shared_custom_budgets")).front();
    EXPECT_EQ(row["cloud_id"], toStd(first.id));
    // The input was "  Groceries ", so the name is trimmed before it is sent.
    EXPECT_EQ(row["name"], "Groceries");
    // The input names no emoji, so this is the default. The local row must hold the same one,
    // which the query further down checks.
    EXPECT_EQ(row["emoji"], "savings");
    EXPECT_EQ(row["start_date"], "2025-01-15");
    EXPECT_EQ(row["end_date"], nullptr);
    EXPECT_EQ(row["category_ids"], Json::array({"c-food", "c-cafe"}));
    EXPECT_EQ(row["period_type"], "monthly");
    // The flag travels as the number 0, not as a JSON false, and the comparison tells the two
    // apart.
    EXPECT_EQ(row["rollover_enabled"], 0);
    EXPECT_EQ(row["source_device"], "desktop");
    // One create costs one write to each table: the budget, and its first history row.
    EXPECT_EQ(requestsTo(kBudgetsPath, "POST"), 1);
    EXPECT_EQ(requestsTo(kHistoryPath, "POST"), 1);
    EXPECT_EQ(db().queryValue("SELECT emoji FROM shared_custom_budgets WHERE cloud_id = ?", {first.id}).toString(), "savings");

    CustomBudgetEntity again = monthlyFrom15January(first.id);
    again.amount = 500000;
    again.emoji = QStringLiteral("restaurant");
    EXPECT_EQ(created(again).id, first.id);
    ASSERT_EQ(remote(QStringLiteral("sync_shared_custom_budgets")).size(), 1u);
    EXPECT_EQ(remote(QStringLiteral("sync_shared_custom_budgets")).front()["amount"], 500000);
    // One budget row but two history rows: the overwrite does not merge with or retire the earlier
    // entry. Both start on the budget's start date, so the same day appears twice below.
    EXPECT_EQ(remoteHistory(true).size(), 2u);
    EXPECT_EQ(historyDays(first.id), QStringList({"2025-01-15", "2025-01-15"}));

    // The member reads what the owner wrote, which shows that reading needs no owner rights. The
    // values expected are those of the second create.
    const auto listed = await(memberRepo->getBudgets(group));
    ASSERT_TRUE(listed.isSuccess()) << customBudgetFailureOf(listed).toStdString();
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].id, first.id);
    EXPECT_EQ(listed.value()[0].name, "Groceries");
    EXPECT_EQ(listed.value()[0].emoji, "restaurant");
    EXPECT_EQ(listed.value()[0].amount, 500000);
    EXPECT_EQ(listed.value()[0].categoryIds, QStringList({"c-food", "c-cafe"}));
    // The date was stored as the plain day "2025-01-15" and comes back as local midnight of that
    // day.
    EXPECT_EQ(listed.value()[0].startDate, QDateTime(QDate(2025, 1, 15), QTime(0, 0)));
    EXPECT_EQ(listed.value()[0].createdAt, std::nullopt);
}

// A name, an emoji or the order of the categories can change without touching the history. An
// amount change adds a row, and the apply mode picks its first day.
TEST_F(SharedCustomBudgetRepositoryTest, OnlyValueChangesWriteHistoryFromTheDayTheApplyModeNames) {
    const CustomBudgetEntity budget = created(monthlyFrom15January());
    // Drops the two writes of the create, so the counts below belong to the updates.
    backend().requestLog().clear();

    CustomBudgetEntity renamed = budget;
    renamed.name = QStringLiteral("Food and cafes");
    renamed.emoji = QStringLiteral("restaurant");
    ASSERT_TRUE(await(ownerRepo->updateBudget(renamed, CustomBudgetApplyMode::currentPeriod, group)).isSuccess());
    // Built from the renamed budget, so the order of the categories is the one difference. For the
    // history the categories compare as a set, yet the new order is still saved.
    CustomBudgetEntity reordered = renamed;
    reordered.categoryIds = {QStringLiteral("c-cafe"), QStringLiteral("c-food")};
    ASSERT_TRUE(await(ownerRepo->updateBudget(reordered, CustomBudgetApplyMode::nextPeriod, group)).isSuccess());
    EXPECT_EQ(requestsTo(kHistoryPath), 0);
    EXPECT_EQ(requestsTo(kBudgetsPath, "POST"), 2);
    EXPECT_EQ(remote(QStringLiteral("sync_shared_custom_budgets")).front()["name"], "Food and cafes");
    EXPECT_EQ(remote(QStringLiteral("sync_shared_custom_budgets")).front()["category_ids"], Json::array({"c-cafe", "c-food"}));

    // On 3 March the period is 15 February to 14 March.
    CustomBudgetEntity now = reordered;
    // With currentPeriod the new amount counts from the start of the running period, 15 February.
    // The nextPeriod edit after it starts on the day after 14 March, so on 15 March.
    now.amount = 350000;
    ASSERT_TRUE(await(ownerRepo->updateBudget(now, CustomBudgetApplyMode::currentPeriod, group)).isSuccess());
    CustomBudgetEntity next = now;
    next.amount = 400000;
    ASSERT_TRUE(await(ownerRepo->updateBudget(next, CustomBudgetApplyMode::nextPeriod, group)).isSuccess());
    // The row from 15 January stays, so periods before the edits keep their amount of 300000.
    EXPECT_EQ(historyDays(budget.id), QStringList({"2025-01-15", "2025-02-15", "2025-03-15"}));
    const auto histories = await(ownerRepo->getHistories(budget.id, group));
    ASSERT_TRUE(histories.isSuccess());
    // Index 0 is the row from the create. The two edits follow in order of their first day.
    EXPECT_EQ(histories.value()[1].amount, 350000);
    EXPECT_EQ(histories.value()[2].amount, 400000);
    EXPECT_EQ(histories.value()[2].customBudgetId, budget.id);
    EXPECT_EQ(histories.value()[2].createdAt, std::nullopt);

    // A budget the backend does not list is not found, and nothing is written.
    CustomBudgetEntity unknown = next;
    unknown.id = QStringLiteral("nope");
    // The log is cleared so that writes by the earlier updates cannot hide in the count.
    backend().requestLog().clear();
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->updateBudget(unknown, CustomBudgetApplyMode::currentPeriod, group))),
              "Shared custom budget not found");
    // Writes alone are counted here, because finding out that the id is unknown may itself take a
    // read.
    EXPECT_EQ(requestsTo(kBudgetsPath, "POST"), 0);
}

// When the start date, the period type or the interval changes, the old rows no longer fit the new
// periods. They are marked deleted, and one fresh row takes their place, on the backend and
// locally.
TEST_F(SharedCustomBudgetRepositoryTest, AScheduleChangeRestartsTheHistoryOnBothSides) {
    CustomBudgetEntity budget = created(monthlyFrom15January());
    // Adds a second live row, so the restart has more than one row to retire.
    budget.amount = 310000;
    ASSERT_TRUE(await(ownerRepo->updateBudget(budget, CustomBudgetApplyMode::currentPeriod, group)).isSuccess());
    ASSERT_EQ(liveLocalEffectiveDays(budget.id), QStringList({"2025-01-15", "2025-02-15"}));

    budget.startDate = QDateTime(QDate(2025, 2, 1), QTime(0, 0));
    ASSERT_TRUE(await(ownerRepo->updateBudget(budget, CustomBudgetApplyMode::currentPeriod, group)).isSuccess());
    // Two retired rows and one new one make three: the old rows are kept with a deletion time
    // instead of being removed.
    EXPECT_EQ(remoteHistory(false).size(), 3u);
    ASSERT_EQ(remoteHistory(true).size(), 1u);
    // The fresh row starts on the new start date. It does not start on 1 March, where the running
    // period of the new schedule begins, even though the mode is currentPeriod.
    EXPECT_EQ(remoteHistory(true).front()["effective_from"], "2025-02-01");
    // The latest amount, 310000, is carried over, not the 300000 of the create.
    EXPECT_EQ(remoteHistory(true).front()["amount"], 310000);
    EXPECT_EQ(liveLocalEffectiveDays(budget.id), QStringList({"2025-02-01"}));
    EXPECT_EQ(historyDays(budget.id), QStringList({"2025-02-01"}));

    // A new interval of an every-n-days budget is a schedule change too.
    CustomBudgetEntity daily = budget;
    daily.periodType = CustomBudgetPeriodType::everyNDays;
    // Changing from monthly to every 7 days is the first restart here, and going from 7 to 10 days
    // is the second.
    daily.recurIntervalDays = 7;
    ASSERT_TRUE(await(ownerRepo->updateBudget(daily, CustomBudgetApplyMode::nextPeriod, group)).isSuccess());
    daily.recurIntervalDays = 10;
    ASSERT_TRUE(await(ownerRepo->updateBudget(daily, CustomBudgetApplyMode::nextPeriod, group)).isSuccess());
    EXPECT_EQ(remoteHistory(true).size(), 1u);
    // The three rows from before plus one for each of the two restarts. The nextPeriod mode does
    // not keep an older row live.
    EXPECT_EQ(remoteHistory(false).size(), 5u);
}

// A delete must reach the local database after the backend has accepted it. Otherwise a refused
// delete would hide a budget that the group still has.
TEST_F(SharedCustomBudgetRepositoryTest, RefusedDeletesKeepTheLocalRowLive) {
    const CustomBudgetEntity budget = created(monthlyFrom15January());
    // Counts on each call, so the same lambda serves before and after the delete.
    const auto liveLocally = [&] {
        return db().queryValue("SELECT COUNT(*) FROM shared_custom_budgets WHERE cloud_id = ? AND deleted_at IS NULL", {budget.id}).toInt();
    };
    const QString refused = QStringLiteral("not_authorized: Failed to delete shared custom budget");
    // An id that doesn't exist and a budget the caller may not delete give the same text, so the
    // message doesn't tell the two apart.
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->deleteBudget(QStringLiteral("missing"), group))), refused);
    EXPECT_EQ(customBudgetFailureOf(await(memberRepo->deleteBudget(budget.id, group))), refused);
    EXPECT_EQ(liveLocally(), 1);
    EXPECT_TRUE(remote(QStringLiteral("sync_shared_custom_budgets")).front()["deleted_at"].is_null());
    // A blank id gets its own message instead of the backend's refusal.
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->deleteBudget(QStringLiteral(" "), group))), "Shared custom budget id is required");

    ASSERT_TRUE(await(ownerRepo->deleteBudget(budget.id, group)).isSuccess());
    EXPECT_EQ(liveLocally(), 0);
    // The backend keeps the row and sets its deletion time, so front() still has a row to return.
    EXPECT_FALSE(remote(QStringLiteral("sync_shared_custom_budgets")).front()["deleted_at"].is_null());
    EXPECT_EQ(remoteHistory(true).size(), 1u);  // the history stays
    EXPECT_TRUE(await(ownerRepo->getBudgets(group)).value().isEmpty());

    // A plain member may not create either.
    EXPECT_EQ(customBudgetFailureOf(await(memberRepo->createBudget(monthlyFrom15January(), group))),
              "not_authorized: Failed to create shared custom budget");
}

// The local copy has to follow a deletion made by another device, which this client learns of
// through its next read.
TEST_F(SharedCustomBudgetRepositoryTest, ABudgetRemovedElsewhereIsHiddenOnTheNextRead) {
    const CustomBudgetEntity kept = created(monthlyFrom15January());
    // The content equals that of the first budget, but neither has an id, so each gets its own and
    // they stay two budgets.
    const CustomBudgetEntity removed = created(monthlyFrom15January());
    ASSERT_EQ(await(memberRepo->getBudgets(group)).value().size(), 2);

    // The last row is just a starting value. The loop picks the row by its id, so the order in
    // which the backend returns rows doesn't matter.
    Json row = remote(QStringLiteral("sync_shared_custom_budgets")).back();
    for (const Json& candidate : remote(QStringLiteral("sync_shared_custom_budgets")))
        if (candidate["cloud_id"] == toStd(removed.id)) row = candidate;
    row["deleted_at"] = "2025-03-02T08:00:00.000Z";
    row["source_device"] = "mobile";
    // Writes to the backend without going through a repository, so the local row is still live
    // when the next read starts.
    backend().writeRow(QStringLiteral("sync_shared_custom_budgets"), row);

    const auto listed = await(memberRepo->getBudgets(group));
    ASSERT_TRUE(listed.isSuccess()) << customBudgetFailureOf(listed).toStdString();
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].id, kept.id);
    // The row that was hidden is marked deleted locally. The count after it shows that it is still
    // there, exactly once.
    EXPECT_FALSE(db().queryValue("SELECT deleted_at FROM shared_custom_budgets WHERE cloud_id = ?", {removed.id}).isNull());
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_custom_budgets WHERE cloud_id = ?", {removed.id}).toInt(), 1);
}

// Checks run in a fixed order: group, name, amount, then the schedule. The first one that fails
// supplies the message, and none of them costs a request.
TEST_F(SharedCustomBudgetRepositoryTest, InvalidBudgetsFailInTheTablesOrderBeforeAnyRequest) {
    // Applies one change to a valid budget, so a case is wrong just where it says so. The fixed id
    // lets the same budget go through both create and update.
    const auto with = [](auto change) {
        CustomBudgetEntity budget = monthlyFrom15January(QStringLiteral("b-1"));
        change(budget);
        return budget;
    };
    // The name labels the case in failure output, and text is the exact message expected.
    struct Case {
        const char* name;
        CustomBudgetEntity budget;
        QString group;
        QString text;
    };
    // The first two cases break several rules at once to pin the order. With a blank group, a
    // blank name and an amount of -1, the group is reported; with a valid group, the name is. The
    // rest break one rule each.
    const Case cases[] = {
        {"no group, and everything else wrong too", with([](CustomBudgetEntity& b) { b.name = " "; b.amount = -1; }), " ",
         "Shared group id is required"},
        {"blank name before a negative amount", with([](CustomBudgetEntity& b) { b.name = "  "; b.amount = -1; }), group,
         "Shared custom budget name is required"},
        {"negative amount", with([](CustomBudgetEntity& b) { b.amount = -1; }), group, "Shared custom budget amount must not be negative"},
        {"one-off without an end", with([](CustomBudgetEntity& b) { b.periodType = CustomBudgetPeriodType::oneOff; }), group,
         "One-off shared custom budget requires an end date"},
        {"every n days without an interval", with([](CustomBudgetEntity& b) { b.periodType = CustomBudgetPeriodType::everyNDays; }),
         group, "Recur interval must be at least 1 day"},
        {"every n days with 0", with([](CustomBudgetEntity& b) {
             b.periodType = CustomBudgetPeriodType::everyNDays;
             // An interval of 0 gets the same message as a missing one.
             b.recurIntervalDays = 0;
         }),
         group, "Recur interval must be at least 1 day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->createBudget(c.budget, c.group))), c.text);
        EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->updateBudget(c.budget, CustomBudgetApplyMode::currentPeriod, c.group))), c.text);
    }
    // The id is checked for updates here, since a create may leave it empty.
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->updateBudget(with([](CustomBudgetEntity& b) { b.id = "  "; }),
                                                      CustomBudgetApplyMode::currentPeriod, group))),
              "Shared custom budget id is required");
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->getBudgets(" "))), "Shared group id is required");
    EXPECT_EQ(customBudgetFailureOf(await(ownerRepo->getHistories(" ", group))), "Shared custom budget id is required");
    // Covers everything above, reads included: not one of these calls reached the backend.
    EXPECT_TRUE(backend().requestLog().entries().empty());

    // Both calls below are expected to meet this fault. Their messages are compared by prefix,
    // because the rest is the text of the underlying error.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = kBudgetsPath});
    EXPECT_TRUE(customBudgetFailureOf(await(ownerRepo->getBudgets(group))).startsWith("Failed to load shared custom budgets: "));
    EXPECT_TRUE(customBudgetFailureOf(await(ownerRepo->createBudget(monthlyFrom15January(), group)))
                    .startsWith("Failed to create shared custom budget: "));
    // A create that the backend did not accept leaves no local row behind.
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM shared_custom_budgets").toInt(), 0);
}

// Loading statuses takes budgets first, then expenses, then the history of each budget. The
// request counts show that nothing is read twice or without need.
TEST_F(SharedCustomBudgetRepositoryTest, StatusLoadingReadsOnceAndStopsAtTheFirstFailingRead) {
    std::shared_ptr<SharedExpenseRepository> expenses = test::sharedExpenseRepositoryOf(owner);

    // No budgets: neither expenses nor histories are read.
    const auto none = await(loadSharedCustomBudgetStatuses(expenses, group, ownerRepo));
    ASSERT_TRUE(none.isSuccess()) << customBudgetFailureOf(none).toStdString();
    EXPECT_TRUE(none.value().isEmpty());
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/sync_shared_expenses")), 0);
    EXPECT_EQ(requestsTo(kHistoryPath), 0);

    CustomBudgetEntity first = monthlyFrom15January();
    first.name = QStringLiteral("First");
    first = created(first);
    // A one-off that ended on 28 February has no period running on 3 March. Its history is still
    // read, but it gets no status.
    CustomBudgetEntity ended = monthlyFrom15January();
    ended.name = QStringLiteral("Ended");
    ended.periodType = CustomBudgetPeriodType::oneOff;
    ended.endDate = QDateTime(QDate(2025, 2, 28), QTime(0, 0));
    ended = created(ended);
    CustomBudgetEntity third = monthlyFrom15January();
    third.name = QStringLiteral("Third");
    // An empty category list means that expenses of every category count.
    third.categoryIds = {};
    third.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    third = created(third);
    // The middle number is the day: 20 falls in February, 1 and 3 in March. The expense of 3 March
    // is in c-other, outside the first budget's categories.
    for (const auto& [cloudId, day, amount] : {std::tuple{"e-1", 20, 1000.0}, std::tuple{"e-2", 1, 2500.5}, std::tuple{"e-3", 3, 700.0}}) {
        const QDate date = day == 20 ? QDate(2025, 2, 20) : QDate(2025, 3, day);
        backend().writeRow(QStringLiteral("sync_shared_expenses"),
                           Json{{"group_id", toStd(group)},
                                {"cloud_id", cloudId},
                                {"shared_category_id", std::string(day == 3 ? "c-other" : "c-food")},
                                {"created_by_user_id", toStd(userIdOf(*owner))},
                                {"store", "Mart"},
                                {"amount", amount},
                                {"date", date.startOfDay().addSecs(3600).toMSecsSinceEpoch()},
                                {"is_excluded_from_budget", 0},
                                {"deleted_at", nullptr}});
    }
    backend().requestLog().clear();
    test::LogCapture logs;
    const auto loaded = await(loadSharedCustomBudgetStatuses(expenses, group, ownerRepo));
    ASSERT_TRUE(loaded.isSuccess()) << customBudgetFailureOf(loaded).toStdString();
    ASSERT_EQ(loaded.value().size(), 2);
    EXPECT_EQ(loaded.value()[0].budget.id, first.id);
    // 1000 + 2500.5 = 3500.5, which is rounded to 3501. The 700 in c-other is left out.
    EXPECT_EQ(loaded.value()[0].usedAmount, 3501);  // 15 February to 14 March, food and cafe only
    EXPECT_EQ(loaded.value()[1].budget.id, third.id);
    // 2500.5 + 700 = 3200.5, which is rounded to 3201. The 1000 of 20 February lies before this
    // budget's start.
    EXPECT_EQ(loaded.value()[1].usedAmount, 3201);  // from 1 March, every category
    EXPECT_EQ(requestsTo(kBudgetsPath, "GET"), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/sync_shared_expenses"), "GET"), 1);
    // One history read per budget, the ended one included, but a single expense read for all of
    // them.
    EXPECT_EQ(requestsTo(kHistoryPath, "GET"), 3);
    EXPECT_TRUE(logs.contains("[SharedCustomBudget] statuses computed: 2/3"));

    // The second of three history reads fails: the whole load fails with its text.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .method = "GET", .pathPrefix = kHistoryPath, .nth = 2});
    const auto failed = await(loadSharedCustomBudgetStatuses(expenses, group, ownerRepo));
    // No partial list comes back, although the first history read succeeded.
    EXPECT_TRUE(customBudgetFailureOf(failed).startsWith("Failed to load shared custom budget history: ")) << customBudgetFailureOf(failed).toStdString();
}

}  // namespace
}  // namespace quillet
