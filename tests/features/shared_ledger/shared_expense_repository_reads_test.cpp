/*
 * Checks how the shared expense repository reads: it fetches a window from the backend page by
 * page, writes the rows into the local mirror in chunks, hides mirror rows that have vanished from
 * the backend and then answers from the mirror. Tests write rows to either side, read, and compare
 * the answer, the mirror and the number of requests. The budget and spending reads are held
 * against the full read of the same window. The last group of tests uses a hook between two chunks
 * to let other writes happen in the middle of a refresh.
 */
#include "features/shared_ledger/data/shared_expense_repository_impl.h"

#include "core/rounding.h"
#include "features/shared_ledger/data/mirror_row_hider.h"
#include "features/shared_ledger/data/shared_expense_mirror.h"
#include "features/shared_ledger/shared_expense_test_env.h"
#include "platform/clock/fake_clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet {
namespace {

const QDate kMarch1(2025, 3, 1);
const QDate kMarch31(2025, 3, 31);

// Milliseconds of a local time. Noon as the default keeps a row well away from the day boundaries
// unless a test asks for another hour.
qint64 at(const QDate& day, int hour = 12) { return QDateTime(day, QTime(hour, 0)).toMSecsSinceEpoch(); }

class SharedExpenseReadsTest : public test::SharedExpenseTestBase {
protected:
    // Counts the GET requests on the expense table, which for a window read is the number of pages
    // fetched.
    int pageRequests() { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/sync_shared_expenses")); }
    // Both days belong to the window. With refresh set to false the answer comes from the mirror
    // alone.
    Result<QList<SharedExpense>> march(bool refresh = true) {
        return await(repository->getExpenses(group, kMarch1, kMarch31, refresh));
    }
    // A mirror row written straight into the table.
    qint64 localRow(const QString& groupId, const std::optional<QString>& cloudId, qint64 date, int dirty = 0) {
        // Goes past the repository, so a test can create states such as a dirty row or one without
        // a cloud id. An absent id becomes an invalid QVariant, which is stored as NULL. The store
        // name Local tells these rows from those copied from the backend.
        db().execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, "
                                    "date, cloud_id, is_dirty) VALUES (?, 'c-food', 'u', 'Local', 10, ?, ?, ?)"),
                     {groupId, date, cloudId ? QVariant(*cloudId) : QVariant(), dirty});
        return db().lastInsertRowId();
    }
    // Remote rows on 5 March, late on 31 March and just after, with the request log cleared.
    void putTwoOfMarchAndOneOfApril() {
        // The last two rows lie an hour apart around the end of March: 23:00 on the 31st belongs
        // to the month, midnight on 1 April does not.
        putRemote(remoteRow(QStringLiteral("e-in"), at(QDate(2025, 3, 5))));
        putRemote(remoteRow(QStringLiteral("e-late"), at(kMarch31, 23)));
        putRemote(remoteRow(QStringLiteral("e-april"), at(QDate(2025, 4, 1), 0)));
        backend().requestLog().clear();
    }
    // A hidden row stays in the table with a deletion time, so being live means that deleted_at is
    // null.
    bool isLive(qint64 id) { return localCount(QStringLiteral("id = ? AND deleted_at IS NULL"), {id}) == 1; }
};

TEST_F(SharedExpenseReadsTest, PagesOfAThousandAndANextPageOnlyAfterAFullOne) {
    backend().together([&] {
        // Spreads the rows over 1 to 28 March: row 27 falls on the 28th, row 28 on the 1st again.
        // Many rows therefore share one date.
        for (int i = 0; i < 1000; ++i) putRemote(remoteRow(QStringLiteral("e-%1").arg(i, 4, 10, QLatin1Char('0')), at(QDate(2025, 3, 1 + i % 28))));
    });
    backend().requestLog().clear();
    Result<QList<SharedExpense>> read = march();
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    EXPECT_EQ(read.value().size(), 1000);
    // The first page is full, so only a second, empty one can show that nothing follows.
    EXPECT_EQ(pageRequests(), 2);
    const QString firstQuery = backend().requestLog().entries().front().query;
    // With so many equal dates, the cloud id has to settle the order; otherwise a row could move
    // between two pages and be read twice or missed.
    EXPECT_TRUE(firstQuery.contains(QStringLiteral("order=date.desc,cloud_id.asc"))) << firstQuery.toStdString();
    // Newest first, then the later id first among equal dates.
    for (qsizetype i = 1; i < read.value().size(); ++i) EXPECT_GE(read.value()[i - 1].date, read.value()[i].date);

    // With 999 rows left the first page is not full, so the read ends after a single request. The
    // deleted row also has to leave the mirror, hence 999 in the answer.
    backend().deleteRow(QString::fromLatin1(kExpenses), remoteRows().back());
    backend().requestLog().clear();
    read = march();
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value().size(), 999);
    EXPECT_EQ(pageRequests(), 1);
}

TEST_F(SharedExpenseReadsTest, AMonthRefreshHidesOnlyThatMonthsVanishedCleanRowsOfTheGroup) {
    putRemote(remoteRow(QStringLiteral("e-kept"), at(QDate(2025, 3, 5))));
    // Of these five mirror rows only this one may be hidden. The others are each protected by one
    // thing: a change not yet sent, no cloud id, a date outside March, or another group.
    const qint64 vanished = localRow(group, QStringLiteral("e-gone"), at(QDate(2025, 3, 6)));
    const qint64 dirty = localRow(group, QStringLiteral("e-dirty"), at(QDate(2025, 3, 7)), 1);
    const qint64 unsent = localRow(group, std::nullopt, at(QDate(2025, 3, 8)));
    const qint64 april = localRow(group, QStringLiteral("e-april"), at(QDate(2025, 4, 2)));
    const qint64 otherGroup = localRow(QStringLiteral("g-other"), QStringLiteral("e-other"), at(QDate(2025, 3, 6)));

    const Result<QList<SharedExpense>> read = march();
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    QStringList stores;
    for (const SharedExpense& e : read.value()) stores << e.cloudId.value_or(QStringLiteral("<none>"));
    // Newest first: the unsent row of 8 March, the dirty one of the 7th, the kept one of the 5th.
    // Rows that never reached the backend are part of the answer too.
    EXPECT_EQ(stores, (QStringList{QStringLiteral("<none>"), QStringLiteral("e-dirty"), QStringLiteral("e-kept")}));
    EXPECT_FALSE(isLive(vanished));
    EXPECT_TRUE(isLive(dirty));
    EXPECT_TRUE(isLive(unsent));
    EXPECT_TRUE(isLive(april));
    EXPECT_TRUE(isLive(otherGroup));
    // Hiding marks the row as changed by the desktop but leaves it clean, so it does not count as
    // a local change waiting to be sent.
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND source_device = 'desktop' AND is_dirty = 0"), {vanished}), 1);

    // Back on the backend: live again, the same mirror row.
    putRemote(remoteRow(QStringLiteral("e-gone"), at(QDate(2025, 3, 6)), QStringLiteral("Back")));
    ASSERT_TRUE(march().isSuccess());
    EXPECT_TRUE(isLive(vanished));
    // The returned row reuses the mirror row with the same cloud id; a second one would show the
    // expense twice.
    EXPECT_EQ(localCount(QStringLiteral("cloud_id = 'e-gone'")), 1);
    // Offline, the mirror answers a read that does not refresh.
    backend().faults().inject({devbackend::FaultKind::errorCode, {}, QStringLiteral("/rest/v1/sync_shared_expenses"), 503,
                               QStringLiteral("503"), QStringLiteral("down")});
    // A refresh that fails is reported as a failure and does not quietly fall back to the mirror.
    // The caller has to ask for the mirror by passing false.
    EXPECT_TRUE(march().isFailure());
    EXPECT_TRUE(march().message().startsWith(QStringLiteral("Failed to load shared expenses: ")));
    const Result<QList<SharedExpense>> mirror = march(false);
    ASSERT_TRUE(mirror.isSuccess());
    // The kept, the dirty, the unsent and the returned row.
    EXPECT_EQ(mirror.value().size(), 4);
}

TEST_F(SharedExpenseReadsTest, AnUnreadableRowFailsTheRead) {
    Json broken = remoteRow(QStringLiteral("e-broken"), at(QDate(2025, 3, 5)));
    // Without the store name the row cannot be read. Leaving it out of the answer would make the
    // sums wrong without notice, so the whole read fails and its message names the field.
    broken.erase("store");
    backend().writeRow(QString::fromLatin1(kExpenses), broken);
    const Result<QList<SharedExpense>> read = march();
    ASSERT_TRUE(read.isFailure());
    EXPECT_TRUE(read.message().startsWith(QStringLiteral("Failed to load shared expenses: "))) << read.message().toStdString();
    EXPECT_TRUE(read.message().contains(QStringLiteral("store"))) << read.message().toStdString();
}

TEST_F(SharedExpenseReadsTest, ARowOfAnotherGroupWithTheSameCloudIdIsNotReplaced) {
    const qint64 theirs = localRow(QStringLiteral("g-other"), QStringLiteral("e-1"), at(QDate(2025, 3, 6)));
    putRemote(remoteRow(QStringLiteral("e-1"), at(QDate(2025, 3, 6))));
    ASSERT_TRUE(march().isSuccess());
    EXPECT_TRUE(isLive(theirs));
    EXPECT_EQ(localCount(QStringLiteral("group_id = 'g-other' AND cloud_id = 'e-1' AND store = 'Local'")), 1);
    // The backend's e-1 is left out of the mirror altogether: it neither takes over the other
    // group's row nor gets a second one with the same cloud id. The read still succeeds.
    EXPECT_EQ(localCount(QStringLiteral("group_id = ?"), {group}), 0);
}

TEST_F(SharedExpenseReadsTest, GetByIdFollowsTheBackend) {
    // Fixes the local time that the hide step writes, which is compared further down.
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
    putRemote(remoteRow(QStringLiteral("e-1"), at(QDate(2025, 3, 5)), QStringLiteral("Phone edit")));
    // The mirror row says Local and the backend says Phone edit, so the store in the answer shows
    // which side was read.
    const qint64 live = localRow(group, QStringLiteral("e-1"), at(QDate(2025, 3, 5)));
    // The space before the group id is trimmed. The result keeps the local id that was asked for.
    Result<std::optional<SharedExpense>> found = await(repository->getById(QStringLiteral(" ") + group, live));
    ASSERT_TRUE(found.isSuccess()) << found.message().toStdString();
    ASSERT_TRUE(found.value());
    EXPECT_EQ(found.value()->id, live);
    EXPECT_EQ(found.value()->store, QStringLiteral("Phone edit"));

    // Deleted on another device: absent, the mirror row takes the remote deletion time.
    Json deleted = remoteRow(QStringLiteral("e-1"), at(QDate(2025, 3, 5)));
    deleted["deleted_at"] = "2025-03-09T01:02:03.000Z";
    putRemote(deleted);
    found = await(repository->getById(group, live));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_FALSE(found.value());
    // Compared as moments and not as text, so the mirror may store the time in another notation.
    EXPECT_EQ(Instant::parse(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_expenses WHERE id = ?"), {live}).toString()),
              Instant::parse(u"2025-03-09T01:02:03.000Z"));

    // Removed from the backend: absent and hidden with the local time.
    const qint64 removed = localRow(group, QStringLiteral("e-removed"), at(QDate(2025, 3, 5)));
    found = await(repository->getById(group, removed));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_FALSE(found.value());
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_expenses WHERE id = ?"), {removed}).toString(),
              QStringLiteral("2025-03-10T09:30:00.000"));

    const qint64 unsent = localRow(group, std::nullopt, at(QDate(2025, 3, 5)));
    // Such a row was never sent, so there is nothing to ask the backend for: an error, not an
    // absent expense.
    EXPECT_EQ(await(repository->getById(group, unsent)).message(), QStringLiteral("Shared expense cloud id is missing"));
    // The row has no cloud id either, so this message shows that the group id is checked first.
    EXPECT_EQ(await(repository->getById(QStringLiteral("  "), unsent)).message(), QStringLiteral("Shared group id is required"));
    // The row was hidden a moment ago, yet its cloud id can still be looked up.
    EXPECT_EQ(await(repository->cloudIdForLocalId(removed)), QStringLiteral("e-removed"));
    EXPECT_EQ(await(repository->cloudIdForLocalId(unsent)), std::nullopt);
}

TEST_F(SharedExpenseReadsTest, CloudIdCountAndEarliestDate) {
    EXPECT_EQ(await(repository->getByCloudId(QStringLiteral(" "), group)).message(), QStringLiteral("Shared group id is required"));
    EXPECT_FALSE(await(repository->getByCloudId(QStringLiteral("e-none"), group)).value());
    // Older than the other rows but deleted, so neither the lookup nor the earliest date may take
    // it into account.
    Json old = remoteRow(QStringLiteral("e-old"), at(QDate(2024, 1, 2)));
    old["deleted_at"] = "2025-01-01T00:00:00Z";
    putRemote(old);
    EXPECT_FALSE(await(repository->getByCloudId(QStringLiteral("e-old"), group)).value());
    EXPECT_FALSE(await(repository->getEarliestExpenseDate(group)).value());

    putRemote(remoteRow(QStringLiteral("e-a"), at(QDate(2024, 6, 1))));
    putRemote(remoteRow(QStringLiteral("e-b"), at(QDate(2025, 2, 1))));
    Json other = remoteRow(QStringLiteral("e-c"), at(QDate(2025, 2, 2)));
    other["shared_category_id"] = "c-other";
    putRemote(other);
    EXPECT_EQ(await(repository->getByCloudId(QStringLiteral("e-a"), group)).value()->store, QStringLiteral("Mart"));
    // No localRow was used here, so an empty mirror proves that the lookups above stored nothing.
    EXPECT_EQ(localCount(), 0);  // read from the backend only
    const Result<std::optional<QDateTime>> earliest = await(repository->getEarliestExpenseDate(group));
    ASSERT_TRUE(earliest.isSuccess());
    // The day of e-a. If the deleted e-old counted, this would be 2 January 2024.
    EXPECT_EQ(earliest.value(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));

    // The spaces around the category id are trimmed. e-a and e-b count; e-c has another category
    // and e-old is deleted.
    const Result<int> count = await(repository->countByCategoryId(group, QStringLiteral(" c-food ")));
    ASSERT_TRUE(count.isSuccess()) << count.message().toStdString();
    EXPECT_EQ(count.value(), 2);
    // Has no condition on deleted_at, so the deleted e-old is among the four.
    EXPECT_EQ(localCount(), 4);  // the whole group was refreshed
    EXPECT_EQ(await(repository->countByCategoryId(group, QString())).message(), QStringLiteral("Shared category id is required"));
}

// A day ends at the next local midnight: on the 25-hour autumn day the last
// hour still belongs to the window.
TEST_F(SharedExpenseReadsTest, TheWindowEndsAtTheNextLocalMidnight) {
    // Must be set before the dates below are built, because they are converted in the zone in
    // force at that moment.
    test::ScopedTimeZone newYork("America/New_York");
    const QDate autumn(2025, 11, 2);
    // The clock goes back an hour on this day, so 23:30 is 24.5 hours after its midnight. A window
    // of a fixed 24 hours would lose the row.
    const qint64 lateOnTheLongDay = QDateTime(autumn, QTime(23, 30)).toMSecsSinceEpoch();
    EXPECT_EQ(SharedExpenseRepositoryImpl::endBoundOf(autumn) - SharedExpenseRepositoryImpl::startBoundOf(autumn), 25 * 3'600'000LL);
    putRemote(remoteRow(QStringLiteral("e-late"), lateOnTheLongDay));
    // Exactly at the end bound and therefore outside: the start of a window belongs to it, the end
    // does not.
    putRemote(remoteRow(QStringLiteral("e-next"), QDateTime(autumn.addDays(1), QTime(0, 0)).toMSecsSinceEpoch()));
    const Result<QList<SharedExpense>> day = await(repository->getExpenses(group, autumn, autumn));
    ASSERT_TRUE(day.isSuccess()) << day.message().toStdString();
    ASSERT_EQ(day.value().size(), 1);
    EXPECT_EQ(day.value()[0].cloudId, QStringLiteral("e-late"));
}

// The budget read gives the rows of the full read, with the fields budget
// sums use, after the same refresh.
TEST_F(SharedExpenseReadsTest, TheBudgetReadGivesTheRowsOfTheFullReadWithTheSumsFields) {
    // The log is cleared in there, so the single page request counted below belongs to the budget
    // read's own refresh.
    putTwoOfMarchAndOneOfApril();
    const Result<QList<SharedExpense>> budget = await(repository->getBudgetExpenses(group, kMarch1, kMarch31, true));
    ASSERT_TRUE(budget.isSuccess()) << budget.message().toStdString();
    EXPECT_EQ(pageRequests(), 1);
    // Excluded from the budget, yet it must be in the result: this read passes the flag on and
    // leaves the filtering to its caller.
    const qint64 excluded = localRow(group, std::nullopt, at(QDate(2025, 3, 7)));
    db().execute(QStringLiteral("UPDATE shared_expenses SET is_excluded_from_budget = 1, payment_method_id = 'card' WHERE id = ?"),
                 {excluded});
    const qint64 deleted = localRow(group, std::nullopt, at(QDate(2025, 3, 8)));
    db().execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = '2025-03-09T00:00:00' WHERE id = ?"), {deleted});
    localRow(QStringLiteral("other-group"), std::nullopt, at(QDate(2025, 3, 7)));

    const QList<SharedExpense> full = march(false).value();
    // Neither read refreshes now, so both see the same mirror, including the rows just added to
    // it.
    QList<SharedExpense> light = await(repository->getBudgetExpenses(group, kMarch1, kMarch31, false)).value();
    ASSERT_EQ(light.size(), full.size());
    // The two backend rows of March and the excluded one. The deleted row and the other group's
    // row are out.
    ASSERT_EQ(full.size(), 3);
    for (const SharedExpense& row : full) {
        // Rows are matched by id, so the two reads need not agree on their order.
        const auto same = std::find_if(light.cbegin(), light.cend(), [&](const SharedExpense& l) { return l.id == row.id; });
        ASSERT_NE(same, light.cend()) << *row.id;
        EXPECT_EQ(same->groupId, row.groupId);
        EXPECT_EQ(same->sharedCategoryId, row.sharedCategoryId);
        EXPECT_EQ(same->amount, row.amount);
        EXPECT_EQ(same->date, row.date);
        EXPECT_EQ(same->isExcludedFromBudget, row.isExcludedFromBudget);
        EXPECT_EQ(same->paymentMethodId, row.paymentMethodId);
    }
    EXPECT_EQ(std::count_if(light.cbegin(), light.cend(), [](const SharedExpense& l) { return l.isExcludedFromBudget; }), 1);
    EXPECT_EQ(await(repository->getBudgetExpenses(QStringLiteral(" "), kMarch1, kMarch31, false)).message(),
              "Shared group id is required");
}

// The spending read sums exactly what the budget records would give a
// timeline: live rows of the window and group, excluded ones left out,
// amounts rounded half away from zero, oldest first.
TEST_F(SharedExpenseReadsTest, TheSpendingReadGivesTheBudgetRowsCountedRoundedAndOldestFirst) {
    putTwoOfMarchAndOneOfApril();
    const Result<QList<BudgetSpendingEntry>> refreshed = await(repository->getBudgetSpending(group, kMarch1, kMarch31, true));
    ASSERT_TRUE(refreshed.isSuccess()) << refreshed.message().toStdString();
    EXPECT_EQ(pageRequests(), 1);
    EXPECT_EQ(refreshed.value().size(), 2);

    // localRow writes a fixed amount of 10, so the wanted one is set afterwards. The id is
    // returned so that a caller can change the row further.
    const auto withAmount = [&](int day, double amount) {
        const qint64 id = localRow(group, std::nullopt, at(QDate(2025, 3, day)));
        db().execute(QStringLiteral("UPDATE shared_expenses SET amount = ? WHERE id = ?"), {amount, id});
        return id;
    };
    // Halves show the rounding: 2.5 has to give 3 where rounding to even would give 2, and -1.5
    // has to give -2 where rounding up would give -1. The days are out of order on purpose, to
    // test the sorting.
    withAmount(20, 1.5);
    withAmount(3, 2.5);
    withAmount(12, -1.5);
    // The inner call creates the row and returns its id before the update runs on it.
    db().execute(QStringLiteral("UPDATE shared_expenses SET is_excluded_from_budget = 1 WHERE id = ?"), {withAmount(7, 40)});
    db().execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = '2025-03-09T00:00:00' WHERE id = ?"), {withAmount(8, 50)});
    localRow(QStringLiteral("other-group"), std::nullopt, at(QDate(2025, 3, 7)));

    // Built from the budget read, so the spending read is held against the records it stands for
    // and not only against fixed numbers.
    QList<BudgetSpendingEntry> expected;
    const QList<SharedExpense> records = await(repository->getBudgetExpenses(group, kMarch1, kMarch31, false)).value();
    for (const SharedExpense& row : records)
        if (!row.isExcludedFromBudget) expected.append({row.date, roundHalfAwayFromZero(row.amount), row.sharedCategoryId});
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.dateMs < b.dateMs; });
    // Two rows from the backend and three with amounts set here; the excluded, the deleted and the
    // other group's row do not count.
    ASSERT_EQ(expected.size(), 5);

    const QList<BudgetSpendingEntry> spending = await(repository->getBudgetSpending(group, kMarch1, kMarch31, false)).value();
    EXPECT_EQ(spending, expected);
    QList<qint64> amounts;
    for (const BudgetSpendingEntry& entry : spending) amounts << entry.amount;
    // In order of date: 2.5 on the 3rd, the backend row on the 5th, -1.5 on the 12th, 1.5 on the
    // 20th and the backend row on the 31st.
    EXPECT_EQ(amounts, (QList<qint64>{3, 1000, -2, 2, 1000}));
    EXPECT_EQ(await(repository->getBudgetSpending(QStringLiteral(" "), kMarch1, kMarch31, false)).message(),
              "Shared group id is required");
}

// A large window is written in chunks with event-loop turns between them.
class SharedExpenseChunkedRefreshTest : public SharedExpenseReadsTest {
protected:
    static constexpr int kRows = 1200;  // three chunks

    // Four digits keep the order of the text the same as the order of the numbers.
    static QString cloudIdOf(int i) { return QStringLiteral("e-%1").arg(i, 4, 10, QLatin1Char('0')); }
    // Row 0 is the oldest, so it is written in the last chunk.
    static qint64 dateOf(int i) { return at(QDate(2025, 3, 2)) + i * 60'000LL; }
    // Rows lie a minute apart from noon on 2 March, so all 1200 end within 20 hours and stay in
    // the March window. brokenRow names a row to write without its store; the default of -1
    // matches none.
    void putMarch(int brokenRow = -1) {
        backend().together([&] {
            for (int i = 0; i < kRows; ++i) {
                Json row = remoteRow(cloudIdOf(i), dateOf(i));
                if (i == brokenRow) row.erase("store");
                backend().writeRow(QString::fromLatin1(kExpenses), std::move(row));
            }
        });
    }
    // A repository whose refresh runs `meanwhile` at its first pause between chunks.
    std::unique_ptr<SharedExpenseRepositoryImpl> pausingRepository(std::function<QCoro::Task<void>()> meanwhile) {
        // Works on the same database and client as the fixture's own repository, so what one
        // writes the other sees.
        SharedExpenseRepositoryImpl::Dependencies dependencies;
        dependencies.database = &ExpenseDatabase::instance();
        dependencies.client = me;
        dependencies.activity = std::make_shared<SharedActivityRepository>(me);
        // Runs only between two chunks, so its count is one less than the number of chunks. The
        // function is held by value because the repository calls it after this method has
        // returned.
        dependencies.betweenChunks = [this, meanwhile]() -> QCoro::Task<void> {
            ++pauses;
            // Only at the first pause: a second run would repeat the test's writes.
            if (pauses == 1) co_await meanwhile();
        };
        return std::make_unique<SharedExpenseRepositoryImpl>(std::move(dependencies));
    }
    // The row has to exist, as the result of the query is used without a check.
    SharedExpense localRecord(const QString& cloudId) {
        return SharedExpense::fromLocalMap(
            *db().queryFirst(QStringLiteral("SELECT * FROM shared_expenses WHERE cloud_id = ?"), {cloudId}));
    }
    int pauses = 0;
};

TEST_F(SharedExpenseChunkedRefreshTest, AFailingChunkReportsTheFailureKeepsTheChunksBeforeAndHidesNothing) {
    // Row 0 is in the third chunk, so the first two are already written when the refresh meets it.
    putMarch(/*brokenRow=*/0);
    const qint64 vanished = localRow(group, QStringLiteral("e-gone"), at(QDate(2025, 3, 1)));
    const Result<QList<SharedExpense>> read = march();
    ASSERT_TRUE(read.isFailure());
    EXPECT_TRUE(read.message().startsWith(QStringLiteral("Failed to load shared expenses: "))) << read.message().toStdString();
    // The pattern wants a digit after the dash, so e-gone is not counted. What remains is exactly
    // two full chunks: the failing one left nothing behind, not even its readable rows.
    EXPECT_EQ(localCount(QStringLiteral("group_id = ? AND cloud_id GLOB 'e-[0-9]*'"), {group}),
              2 * SharedExpenseRepositoryImpl::kRefreshRowsPerChunk);
    // Rows are hidden only after all chunks have succeeded. A refresh that stops early must not
    // remove anything.
    EXPECT_TRUE(isLive(vanished));

    // Mended on the backend: the next refresh completes the rest and hides the vanished row.
    putRemote(remoteRow(cloudIdOf(0), dateOf(0)));
    const Result<QList<SharedExpense>> again = march();
    ASSERT_TRUE(again.isSuccess()) << again.message().toStdString();
    EXPECT_EQ(again.value().size(), kRows);
    EXPECT_FALSE(isLive(vanished));
}

// A save, an edit and a delete of this device between two chunks are newer
// than the snapshot: the later chunks neither write its older copies over
// them nor does the hide step take the new row.
TEST_F(SharedExpenseChunkedRefreshTest, WritesBetweenChunksAreNotUndoneByTheRestOfTheSnapshot) {
    putMarch();
    // Fills the mirror first, so there are rows to edit and delete while the second refresh is
    // under way.
    ASSERT_TRUE(march().isSuccess());
    // Rows 0 and 1 are the oldest, so their copies in the snapshot are still waiting for the last
    // chunk when the first pause comes.
    const SharedExpense edited = localRecord(cloudIdOf(0));
    const qint64 deletedId = *localRecord(cloudIdOf(1)).id;
    std::optional<qint64> addedId;
    auto chunked = pausingRepository([&]() -> QCoro::Task<void> {
        SharedExpense change = edited;
        change.store = QStringLiteral("Edited here");
        // These writes go through the fixture's repository and not through the one that is
        // refreshing, so the protection cannot rest on what a single repository object remembers.
        const Result<qint64> saved = co_await repository->saveExpense(change);
        EXPECT_TRUE(saved.isSuccess()) << saved.message().toStdString();
        const Result<void> deleted = co_await repository->deleteExpense(group, deletedId);
        EXPECT_TRUE(deleted.isSuccess()) << deleted.message().toStdString();
        // Not in the snapshot, which was read before. To the hide step it would look like a row
        // that vanished from the backend.
        const Result<qint64> added = co_await repository->saveExpense(newExpense(QStringLiteral("Added here")));
        EXPECT_TRUE(added.isSuccess()) << added.message().toStdString();
        if (added.isSuccess()) addedId = added.value();
    });

    const Result<QList<SharedExpense>> read = await(chunked->getExpenses(group, kMarch1, kMarch31));
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    // Two pauses mean three chunks, so there really was something left to write after the changes.
    EXPECT_EQ(pauses, 2);
    ASSERT_TRUE(addedId);
    EXPECT_TRUE(isLive(*addedId));
    EXPECT_FALSE(isLive(deletedId));
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND store = 'Edited here' AND deleted_at IS NULL"), {*edited.id}), 1);
    EXPECT_EQ(read.value().size(), kRows);  // one deleted, one added

    // The next refresh reads them from the backend as they are.
    ASSERT_TRUE(march().isSuccess());
    EXPECT_TRUE(isLive(*addedId));
    EXPECT_FALSE(isLive(deletedId));
    EXPECT_EQ(localCount(QStringLiteral("id = ? AND store = 'Edited here'"), {*edited.id}), 1);
}

// Another group's row that takes a cloud id between chunks keeps it.
TEST_F(SharedExpenseChunkedRefreshTest, TheCrossGroupGuardHoldsAcrossChunks) {
    // The mirror starts empty here, so the other group's row is in place before the snapshot's row
    // 0 has been written.
    putMarch();
    qint64 theirs = 0;
    auto chunked = pausingRepository([&]() -> QCoro::Task<void> {
        theirs = localRow(QStringLiteral("g-other"), cloudIdOf(0), dateOf(0));
        // Makes the lambda a coroutine; without it the function would have to return a task of its
        // own.
        co_return;
    });
    ASSERT_TRUE(await(chunked->getExpenses(group, kMarch1, kMarch31)).isSuccess());
    EXPECT_TRUE(isLive(theirs));
    EXPECT_EQ(localCount(QStringLiteral("group_id = 'g-other' AND cloud_id = ? AND store = 'Local'"), {cloudIdOf(0)}), 1);
    // Only row 0 is missing. The clash costs the group that single row and does not fail the chunk
    // it belongs to.
    EXPECT_EQ(localCount(QStringLiteral("group_id = ? AND deleted_at IS NULL"), {group}), kRows - 1);
}

// Slices of the vanished-row read, each starting where the last stopped,
// find every vanished row of the window once, ties of one moment included.
TEST_F(SharedExpenseReadsTest, VanishedRowsReadInSlicesFindEachRowOnce) {
    QSet<QString> kept;
    QList<qint64> expected;
    // 37 rows on 1 to 8 March. Every third one, 13 in all, is marked as still on the backend,
    // which leaves 24 vanished.
    for (int i = 0; i < 37; ++i) {
        const QString cloudId = QStringLiteral("e-%1").arg(i);
        const qint64 id = localRow(group, cloudId, at(QDate(2025, 3, 1 + i / 5)));  // five rows a moment
        if (i % 3 == 0) kept.insert(cloudId);
        else expected.append(id);
    }
    // Outside the window or the group, and absent from kept, so a read without those limits would
    // report both rows.
    localRow(group, QStringLiteral("e-april"), at(QDate(2025, 4, 2)));
    localRow(QStringLiteral("g-other"), QStringLiteral("e-other"), at(QDate(2025, 3, 3)));
    const std::optional<qint64> start = SharedExpenseRepositoryImpl::startBoundOf(kMarch1);
    const std::optional<qint64> end = SharedExpenseRepositoryImpl::endBoundOf(kMarch31);

    // The cursor starts empty and is carried from one call to the next. With four rows to a slice
    // and five to a moment, a slice can end in the middle of a tie, so continuing by the date
    // alone would skip or repeat rows.
    QList<qint64> sliced;
    std::optional<MirrorRowHider::SliceCursor> after;
    int slices = 0;
    for (bool done = false; !done; ++slices)
        sliced += MirrorRowHider::vanishedRowsSlice(db(), QStringLiteral("shared_expenses"), group, start, end, kept, after, done, 4);
    // 37 rows in slices of 4 take ten calls, the last for a single row. The limit therefore
    // applies to the rows looked at, kept ones included, and not to the 24 that are found.
    EXPECT_EQ(slices, 10);
    // Sorted by id because only the set matters. A row found twice would still show, as duplicates
    // are not removed.
    std::sort(sliced.begin(), sliced.end());
    EXPECT_EQ(sliced, expected);
    // The read in one go has to find the same rows as the sliced one.
    QList<qint64> whole = MirrorRowHider::vanishedRows(db(), QStringLiteral("shared_expenses"), group, start, end, kept);
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(whole, expected);
}

}  // namespace
}  // namespace quillet
