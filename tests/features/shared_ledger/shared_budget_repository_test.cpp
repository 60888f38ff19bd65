/*
 * Checks how a group's shared budget is read, saved and cleared, and how its copies stay in step:
 * the backend row, the local mirror row and the history of settings. The tests put rows into the
 * backend or inject a fault, call the repository, then compare the answer with what each side
 * holds. A plain read may be answered by the mirror alone, while a save or a clear needs the
 * backend row, and new figures reach the mirror only once the backend has accepted them. A save
 * also adds a history row, from which the budget of an earlier date can be read.
 */
#include "features/shared_ledger/data/shared_budget_repository_impl.h"

#include "fault_injector.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "support/log_capture.h"

#include "shared_budget_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Gives the failure text, or a fixed marker for a success. One comparison then checks both that a
// call failed and why, and an unexpected success is easy to read in the output.
template <typename T>
QString budgetFailureOf(const Result<T>& result) {
    return result.isSuccess() ? QStringLiteral("<success>") : result.message();
}

// Adds nothing to the base fixture and only gives this suite its own name.
class SharedBudgetRepositoryTest : public test::SharedBudgetTestBase {};

TEST_F(SharedBudgetRepositoryTest, GetBudgetAnswersTheMirrorOrTheBackendAndAMissingRowReadsAsZero) {
    EXPECT_EQ(budgetFailureOf(await(budgets->getBudget(QStringLiteral("  ")))), "Shared group id is required");
    // A blank id is turned down before any request is sent.
    EXPECT_EQ(requests(), 0);

    // No local row: the backend's row is read and mirrored.
    putRemoteBudget(Json{{"monthly_budget", 500000}, {"start_day", 25}, {"income", 3000000}});
    // The leading space is trimmed: the mirror row below is stored under the plain group id.
    const auto first = await(budgets->getBudget(QStringLiteral(" ") + group));
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    EXPECT_EQ(first.value().monthlyBudget, 500000);
    EXPECT_EQ(first.value().startDay, 25);
    ASSERT_TRUE(localBudget());
    EXPECT_EQ(localBudget()->value("monthly_budget").toLongLong(), 500000);
    EXPECT_EQ(localBudget()->value("cloud_id").toString(), group);
    EXPECT_EQ(requestsTo(kBudgets), 1);

    // The local row answers with no request, although the backend changed.
    putRemoteBudget(Json{{"monthly_budget", 700000}});
    // Emptied so that the check for zero requests covers the cached read alone.
    backend().requestLog().clear();
    const auto cached = await(budgets->getBudget(group));
    ASSERT_TRUE(cached.isSuccess());
    EXPECT_EQ(cached.value().monthlyBudget, 500000);
    EXPECT_EQ(requests(), 0);
    // A refresh takes the backend's row.
    EXPECT_EQ(await(budgets->getBudget(group, true)).value().monthlyBudget, 700000);

    // The backend row gone: with a refresh the local row is marked deleted and
    // the zero budget answers.
    removeRemoteBudget();
    const auto refreshed = await(budgets->getBudget(group, true));
    ASSERT_TRUE(refreshed.isSuccess());
    EXPECT_EQ(refreshed.value(), SharedBudget::empty(group));
    // The row is marked and not removed, so it can still be read here.
    EXPECT_FALSE(localBudget()->value("deleted_at").isNull());

    // Without a refresh and with no live local row: the same zero budget, the
    // local table left as it is.
    const QVariant deletedAt = localBudget()->value("deleted_at");
    // Moves on a minute, so that a rewritten deletion time would differ from the one kept above.
    clock.advance(60'000);
    const auto again = await(budgets->getBudget(group));
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value(), SharedBudget::empty(group));
    EXPECT_EQ(localBudget()->value("deleted_at"), deletedAt);
    // The count includes rows marked deleted. The zero budget is made up for the answer, and no
    // row is stored for it.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_budgets")).toInt(), 1);
}

TEST_F(SharedBudgetRepositoryTest, MonthlySavesStoreZeroRefuseNegativesAndKeepTheRowsFigures) {
    putRemoteBudget(Json{{"income", 2500000}, {"fixed_expenses", 400000}});
    // Values just outside the limits: a total below 0, and start days on either side of 1 to 31.
    // They are refused before any request goes out.
    const struct {
        qint64 total;
        int startDay;
        const char* failure;
    } refused[] = {
        {-1, 1, "Shared budget must not be negative"},
        {1000, 0, "Shared budget start day must be between 1 and 31"},
        {1000, 32, "Shared budget start day must be between 1 and 31"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(budgetFailureOf(await(budgets->saveMonthlyBudget(group, c.total, c.startDay, false, std::nullopt))),
                  QString::fromLatin1(c.failure));
    }
    EXPECT_EQ(requests(), 0);

    const auto zero = await(budgets->saveMonthlyBudget(group, 0, 1, false, QSet<QString>{}));
    ASSERT_TRUE(zero.isSuccess()) << zero.message().toStdString();
    EXPECT_EQ(remoteBudget()["monthly_budget"], Json(0));
    // An empty set of categories is stored as null, while the total of 0 is stored as a real 0.
    EXPECT_EQ(remoteBudget()["included_category_ids"], Json());
    EXPECT_EQ(localBudget()->value("monthly_budget").toLongLong(), 0);
    // A null would also convert to 0, so only this check shows that the mirror holds a number.
    EXPECT_FALSE(localBudget()->isNull("monthly_budget"));

    const auto saved = await(budgets->saveMonthlyBudget(group, 600000, 25, true, QSet<QString>{"food", "cafe"}));
    ASSERT_TRUE(saved.isSuccess());
    // The save takes no income or fixed expenses. Both are carried over from the backend row,
    // otherwise each save would wipe them.
    EXPECT_EQ(saved.value().income, 2500000);
    EXPECT_EQ(saved.value().fixedExpenses, 400000);
    const Json row = remoteBudget();
    EXPECT_EQ(row["monthly_budget"], Json(600000));
    EXPECT_EQ(row["use_last_day_of_month"], Json(1));  // integers, never JSON booleans
    // A monthly save leaves no daily mode behind: rollover is 0 and the seed is null.
    EXPECT_EQ(row["rollover_enabled"], Json(0));
    EXPECT_EQ(row["daily_seed_amount"], Json());
    EXPECT_EQ(row["income"], Json(2500000));
    EXPECT_EQ(row["source_device"], Json("desktop"));
    EXPECT_EQ(SharedBudget::decodeIncludedCategoryIds(row["included_category_ids"]), (QSet<QString>{"cafe", "food"}));
    // A QSet has no fixed order. The ids are sorted before they are stored, so food and cafe come
    // out as cafe, food.
    EXPECT_EQ(localBudget()->value("included_category_ids").toString(), "[\"cafe\",\"food\"]");
    // Each save appended one history row, mirrored locally.
    EXPECT_EQ(remoteHistory().size(), 2u);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_budget_history WHERE group_id = ?"), {group}).toInt(), 2);
}

TEST_F(SharedBudgetRepositoryTest, DailySavesFixTheTotalToTheSeedTimesTheDaysOfTheCycle) {
    // A seed of 0 is refused, although a monthly total of 0 is accepted.
    EXPECT_EQ(budgetFailureOf(await(budgets->saveDailyBudget(group, 0, false, 1, false, std::nullopt))),
              "Shared daily budget seed must be positive");
    const struct {
        QDate today;
        bool cumulative;
        qint64 total;
    } cases[] = {
        {QDate(2025, 4, 10), false, 30 * 10000},  // April: 30 days
        {QDate(2025, 5, 10), true, 31 * 10000},   // May: 31 days
    };
    for (const auto& c : cases) {
        // The date picks the cycle and so the number of days. With start day 1, a seed of 10000
        // gives 300000 in April and 310000 in May.
        clock.setNow(QDateTime(c.today, QTime(9, 0)));
        const auto saved = await(budgets->saveDailyBudget(group, 10000, c.cumulative, 1, false, std::nullopt));
        ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
        EXPECT_EQ(saved.value().monthlyBudget, c.total);
        EXPECT_EQ(saved.value().mode(), c.cumulative ? BudgetMode::dailyCumulative : BudgetMode::dailyFixed);
        const Json row = remoteBudget();
        EXPECT_EQ(row["monthly_budget"], Json(c.total));
        EXPECT_EQ(row["daily_seed_amount"], Json(10000));
        // The rollover column tells the two daily modes apart: 0 for fixed, 1 for cumulative.
        EXPECT_EQ(row["rollover_enabled"], Json(c.cumulative ? 1 : 0));
        EXPECT_EQ(localBudget()->value("monthly_budget").toLongLong(), c.total);
    }
}

TEST_F(SharedBudgetRepositoryTest, SavesAndClearsNeedTheGroupsBackendRow) {
    ASSERT_TRUE(await(budgets->getBudget(group)).isSuccess());  // a live local row
    // Removed without the repository's knowledge, so the mirror still shows a live budget when the
    // save begins.
    removeRemoteBudget();
    EXPECT_EQ(budgetFailureOf(await(budgets->saveMonthlyBudget(group, 1000, 1, false, std::nullopt))), "Shared budget not found");
    // The failed save also marks the mirror row deleted, as a refresh does when the backend row is
    // gone.
    EXPECT_FALSE(localBudget()->isNull("deleted_at"));
    EXPECT_EQ(budgetFailureOf(await(budgets->saveDailyBudget(group, 1000, false, 1, false, std::nullopt))), "Shared budget not found");
    EXPECT_EQ(budgetFailureOf(await(budgets->clearBudget(group))), "Shared budget not found");
    // None of the three calls may bring the row back: either the table is empty or it holds none
    // for this group.
    EXPECT_TRUE(backend().rows(QString::fromLatin1(kBudgets)).empty() || remoteBudget().is_null());
    EXPECT_TRUE(remoteHistory().empty());
}

TEST_F(SharedBudgetRepositoryTest, ARefusedWriteKeepsTheMirrorAndAFailedHistoryOnlyLogs) {
    ASSERT_TRUE(await(budgets->saveMonthlyBudget(group, 1000, 1, false, std::nullopt)).isSuccess());
    // 42501 is PostgreSQL's code for insufficient privilege. Callers must be able to tell this
    // refusal from an ordinary failure.
    const int refusal = backend().faults().inject(
        {devbackend::FaultKind::errorCode, "POST", QStringLiteral("/rest/v1/sync_shared_budgets"), 403, QStringLiteral("42501")});
    const auto refused = await(budgets->saveMonthlyBudget(group, 2000, 1, false, std::nullopt));
    // Refused for lack of rights: the marked write-failure text.
    EXPECT_TRUE(isSharedLedgerNotAuthorized(refused.message())) << refused.message().toStdString();
    EXPECT_TRUE(refused.message().contains(QStringLiteral("Failed to save shared budget")));
    // The refused 2000 never reaches the mirror, which keeps the last total the backend accepted.
    EXPECT_EQ(localBudget()->value("monthly_budget").toLongLong(), 1000);
    // Taken off so that the next save can reach the budget table.
    backend().faults().remove(refusal);

    backend().faults().inject({devbackend::FaultKind::serverError, "POST", QStringLiteral("/rest/v1/sync_shared_budget_history"), 503});
    // Has to exist before the save, because a log line is the only sign of the lost history row.
    test::LogCapture logs;
    const auto saved = await(budgets->saveMonthlyBudget(group, 3000, 1, false, std::nullopt));
    ASSERT_TRUE(saved.isSuccess()) << saved.message().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("[SharedBudget] history after commit failed: "))) << logs.lines().join("\n").toStdString();
    // The budget row was already committed when the history write failed, so the mirror takes the
    // new total.
    EXPECT_EQ(localBudget()->value("monthly_budget").toLongLong(), 3000);

    // A clear whose history cannot be written fails as a whole.
    const auto cleared = await(budgets->clearBudget(group));
    EXPECT_TRUE(cleared.message().contains(QStringLiteral("Failed to clear shared budget"))) << cleared.message().toStdString();
}

TEST_F(SharedBudgetRepositoryTest, AClearOfAnEmptyBudgetOnlyBackfillsAMissingMarker) {
    // The group's row has no total: nothing is written while the newest history row is not positive.
    const auto untouched = await(budgets->clearBudget(group));
    ASSERT_TRUE(untouched.isSuccess()) << untouched.message().toStdString();
    EXPECT_EQ(requestsTo(kBudgets, "POST"), 0);
    EXPECT_EQ(requestsTo(kBudgets, "PATCH"), 0);
    EXPECT_TRUE(remoteHistory().empty());

    // A newest history row of 0 already shows the cleared state, so the next clear leaves the
    // history at one row.
    putRemoteHistory(QStringLiteral("h-zero"), 0, QStringLiteral("2025-04-01T00:00:00Z"));
    ASSERT_TRUE(await(budgets->clearBudget(group)).isSuccess());
    EXPECT_EQ(remoteHistory().size(), 1u);

    // The newest history row still shows a budget (its clear lost the marker): one marker of 0.
    putRemoteHistory(QStringLiteral("h-positive"), 400000, QStringLiteral("2025-04-05T00:00:00Z"));
    backend().requestLog().clear();
    // The history now holds 0 of 1 April and 400000 of 5 April. Its newest row is positive while
    // the budget itself is empty, so the clear adds one row and leaves the budget table alone.
    ASSERT_TRUE(await(budgets->clearBudget(group)).isSuccess());
    EXPECT_EQ(requestsTo(kBudgets, "POST"), 0);
    ASSERT_EQ(remoteHistory().size(), 3u);
    EXPECT_EQ(requestsTo(kHistory, "POST"), 1);
    // Clearing again adds nothing, because the marker is now the newest row.
    ASSERT_TRUE(await(budgets->clearBudget(group)).isSuccess());
    EXPECT_EQ(remoteHistory().size(), 3u);

    // A positive budget clears: total null, seed null, rollover 0, a history row of 0.
    ASSERT_TRUE(await(budgets->saveDailyBudget(group, 10000, true, 5, true, QSet<QString>{"food"})).isSuccess());
    const auto cleared = await(budgets->clearBudget(group));
    ASSERT_TRUE(cleared.isSuccess());
    // The stored total is null but reads as 0. The start day and the included categories survive
    // the clear.
    EXPECT_EQ(cleared.value().monthlyBudget, 0);
    EXPECT_EQ(cleared.value().startDay, 5);
    EXPECT_EQ(cleared.value().includedCategoryIds, (QSet<QString>{"food"}));
    const Json row = remoteBudget();
    EXPECT_EQ(row["monthly_budget"], Json());
    EXPECT_EQ(row["daily_seed_amount"], Json());
    EXPECT_EQ(row["rollover_enabled"], Json(0));
    EXPECT_EQ(row["start_day"], Json(5));
    // Three rows from before, one from the daily save and one from the clear.
    EXPECT_EQ(remoteHistory().size(), 5u);
    const auto local = await(budgets->getBudget(group));
    EXPECT_EQ(local.value().monthlyBudget, 0);
}

TEST_F(SharedBudgetRepositoryTest, TheBudgetAtADateTakesTheNewestRowUpToItsEndAndHidesNewerCleanLocalRows) {
    putRemoteHistory(QStringLiteral("h-april"), 400000, QStringLiteral("2025-04-02T03:00:00Z"), 10);
    putRemoteHistory(QStringLiteral("h-may"), 500000, QStringLiteral("2025-05-02T03:00:00Z"), 20);
    // The row of 2 April is the newest one up to the end of 20 April. The row of 2 May comes too
    // late to count.
    const auto april = await(budgets->getBudgetAtDate(group, QDate(2025, 4, 20)));
    ASSERT_TRUE(april.isSuccess()) << april.message().toStdString();
    ASSERT_TRUE(april.value());
    EXPECT_EQ(april.value()->monthlyBudget, 400000);
    EXPECT_EQ(april.value()->startDay, 10);
    // A budget rebuilt from a history row carries no id.
    EXPECT_EQ(april.value()->id, std::nullopt);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_budget_history WHERE cloud_id = 'h-april'")).toInt(), 1);

    // Local rows this device holds: clean ones up to the day are hidden when
    // the backend has nothing up to it; a dirty one and a later one stay.
    const auto local = [&](const QString& cloudId, const QString& createdAt, int dirty) {
        db().insert(QStringLiteral("shared_budget_history"),
                    Row{{"group_id", group}, {"budget", 1}, {"cloud_id", cloudId}, {"is_dirty", dirty},
                        {"created_at", createdAt}, {"updated_at", createdAt}});
    };
    // Placed around the day asked for below, 5 March: a clean row and a dirty one before it, and a
    // clean one after it.
    local(QStringLiteral("l-early"), QStringLiteral("2025-03-01T10:00:00.000"), 0);
    local(QStringLiteral("l-dirty"), QStringLiteral("2025-03-02T10:00:00.000"), 1);
    local(QStringLiteral("l-late"), QStringLiteral("2025-03-20T10:00:00.000"), 0);
    const auto before = await(budgets->getBudgetAtDate(group, QDate(2025, 3, 5)));
    ASSERT_TRUE(before.isSuccess());
    // The dirty row of 2 March is kept but does not answer. The backend has nothing up to 5 March,
    // so there is no budget for that day.
    EXPECT_FALSE(before.value());
    // Hidden means that deleted_at is set; the row itself stays in the table.
    const auto hidden = [&](const char* cloudId) {
        return !db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_budget_history WHERE cloud_id = ?"),
                                {QString::fromLatin1(cloudId)})
                    .isNull();
    };
    EXPECT_TRUE(hidden("l-early"));
    EXPECT_FALSE(hidden("l-dirty"));
    EXPECT_FALSE(hidden("l-late"));
    EXPECT_FALSE(hidden("h-april"));

    // With a backend row up to the day, only clean rows newer than it are hidden.
    local(QStringLiteral("l-after-april"), QStringLiteral("2025-04-25T10:00:00.000"), 0);
    // The newest backend row up to 30 April is the one of 2 April. The clean row of 25 April lies
    // between the two and is hidden, while l-late, of 20 March, is older than the backend row and
    // stays.
    ASSERT_TRUE(await(budgets->getBudgetAtDate(group, QDate(2025, 4, 30))).isSuccess());
    EXPECT_TRUE(hidden("l-after-april"));
    EXPECT_FALSE(hidden("h-april"));
    EXPECT_FALSE(hidden("l-late"));
}

TEST_F(SharedBudgetRepositoryTest, TheSettingsHistoryComesOldestFirstWithoutRowsLackingATime) {
    // The April row is written before the March one, so the expected order can't simply be the
    // order of writing.
    putRemoteHistory(QStringLiteral("b"), 1, QStringLiteral("2025-04-02T03:00:00Z"), 20);
    putRemoteHistory(QStringLiteral("a"), 1, QStringLiteral("2025-03-02T03:00:00Z"), 10);
    Json timeless = putRemoteHistory(QStringLiteral("c"), 1, QStringLiteral("2025-05-02T03:00:00Z"), 30);
    // The row is written again without its time. It then has no place in the order and is left
    // out, so two rows are listed.
    timeless["created_at"] = nullptr;
    backend().writeRow(QString::fromLatin1(kHistory), timeless);
    const auto history = await(budgets->getBudgetSettingsHistoryAsc(group));
    ASSERT_TRUE(history.isSuccess()) << history.message().toStdString();
    ASSERT_EQ(history.value().size(), 2);
    EXPECT_EQ(history.value()[0].startDay, 10);
    EXPECT_EQ(history.value()[1].startDay, 20);
    // The backend's time is in UTC, and the record hands it out as local time.
    EXPECT_EQ(history.value()[0].createdAt, QDateTime(QDate(2025, 3, 2), QTime(3, 0), Qt::UTC).toLocalTime());
    // Unlike getBudgetAtDate, this read stores nothing in the local history table.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_budget_history")).toInt(), 0);
}

TEST_F(SharedBudgetRepositoryTest, AHistoryRowOfAnotherGroupIsNeverReplaced) {
    // This local row of another group has the same cloud_id as the row the backend holds for the
    // tested group, so mirroring that one by its id would overwrite it.
    db().insert(QStringLiteral("shared_budget_history"),
                Row{{"group_id", "other-group"}, {"budget", 9}, {"cloud_id", "shared-id"}, {"is_dirty", 0},
                    {"created_at", "2025-04-01T00:00:00.000"}, {"updated_at", "2025-04-01T00:00:00.000"}});
    putRemoteHistory(QStringLiteral("shared-id"), 400000, QStringLiteral("2025-04-02T03:00:00Z"));
    const auto read = await(budgets->getBudgetAtDate(group, QDate(2025, 4, 20)));
    ASSERT_TRUE(read.isSuccess());
    // The backend's row still answers, although it is not mirrored.
    EXPECT_EQ(read.value()->monthlyBudget, 400000);
    const QList<Row> rows = db().query(QStringLiteral("SELECT group_id, budget FROM shared_budget_history WHERE cloud_id = 'shared-id'"));
    // The foreign row is neither replaced nor joined by a second one with the same id.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("group_id").toString(), "other-group");
    EXPECT_EQ(rows[0].value("budget").toInt(), 9);
}

}  // namespace
}  // namespace quillet
