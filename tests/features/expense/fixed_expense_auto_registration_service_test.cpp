/*
 * Runs the monthly registration of fixed expenses against a real local database, with the clock
 * set by the test and pushes recorded instead of sent. Templates are saved first, then a run fills
 * the twelve months from the clock's month on, and the tests read the resulting rows back by
 * template id or by derived cloud id. Switching a template off and on goes through the same run,
 * which withdraws or restores rows with the help of a marker kept in the preferences.
 * Repositories, service and helper queries all work on one database, so a second run shows whether
 * the first left anything undone.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_auto_registration_service.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

namespace quillet::test {
namespace {

using Service = FixedExpenseAutoRegistrationService;

// Saves that wait a moment first, so that a run is still under way when a
// second caller arrives.
class SlowSavingExpenseRepository : public ExpenseRepositoryImpl {
public:
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    // The expense comes in by value, so the coroutine's own frame keeps it alive across the sleep
    // before it is moved on to the real save.
    QCoro::Task<Result<qint64>> save(Expense expense) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        Result<qint64> saved = co_await ExpenseRepositoryImpl::save(std::move(expense));
        co_return saved;
    }
    // Slowed as well as the single save, so the run is suspended whichever of the two it uses.
    QCoro::Task<Result<QList<qint64>>> saveAll(QList<Expense> expenses) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        Result<QList<qint64>> saved = co_await ExpenseRepositoryImpl::saveAll(std::move(expenses));
        co_return saved;
    }
};

// A batch that always fails, as a constraint on one of its rows would.
class FailingBatchExpenseRepository : public ExpenseRepositoryImpl {
public:
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    // Writes nothing before it fails, and leaves the single save as inherited, so rows can still
    // arrive one by one.
    QCoro::Task<Result<QList<qint64>>> saveAll(QList<Expense>) override {
        ++batches;
        co_return Failure(QStringLiteral("batch refused"));
    }
    // Batches attempted, which tells a run that fell back from one that had nothing to save.
    int batches = 0;
};

// Member order matters here: the preferences need the folder, and the service needs both
// repositories and the preferences. The clock is not handed to the service, yet moving it changes
// which months a run considers.
class FixedExpenseAutoRegistrationServiceTest : public ExpenseStoreTest {
protected:
    // The lambda captures the fixture, so a data source built from this must not be used after the
    // test object is gone.
    ExpenseDataSource::Dependencies dependencies() { return {.pushTarget = [this] { return &push; }}; }

    // "fx-1": 500 a month on the given day, counted in the budget.
    FixedExpense savedTemplate(int paymentDay = 10, QList<qint64> skipped = {}) {
        // The missing third argument is the last registered month, which a later test shows to
        // have no influence on what is due.
        FixedExpense fixed = FixedExpense::create(500, QStringLiteral("health"), std::nullopt, QStringLiteral("Gym"), paymentDay);
        fixed.id = QStringLiteral("fx-1");
        fixed.isExcludedFromBudget = false;
        fixed.skippedMonths = skipped;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper
        // returns the template.
        EXPECT_TRUE(templates->save(fixed).isSuccess());
        return fixed;
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void storeTemplate(const FixedExpense& fixed) { ASSERT_TRUE(templates->update(fixed).isSuccess()); }
    // Reads the template afresh, since the service may have changed the stored one, for example
    // its skipped months, while the test still holds its older copy. The template must exist, as
    // the result is dereferenced.
    FixedExpense storedTemplate() { return *templates->getById(QStringLiteral("fx-1")).value(); }

    // Waits for the run to end and gives the number of newly registered expenses; withdrawn and
    // restored rows are not part of it.
    Result<int> registerAll() { return awaitTask(service.registerMonthlyFixedExpenses()); }
    // A run for its sweep of switched-off templates.
    void sweep() { EXPECT_TRUE(registerAll().isSuccess()); }

    // "yyyy-MM-dd" of the live (or deleted) rows of fx-1, oldest first.
    QStringList days(bool deleted = false) {
        // Dates are turned back into local days, matching registrations that are stored at the
        // local start of their day.
        QStringList out;
        for (const Row& row : database->query(QStringLiteral("SELECT date FROM expenses WHERE fixed_expense_id = 'fx-1' AND deleted_at IS ") +
                                                  (deleted ? "NOT NULL" : "NULL") + " ORDER BY date"))
            out << QDateTime::fromMSecsSinceEpoch(row.value("date").toLongLong()).date().toString(Qt::ISODate);
        return out;
    }
    // Looks the row up by the id derived from template, year and month, so it is found even when
    // deleted, renamed or moved to another date. It must exist, because the result is
    // dereferenced.
    Row rowOf(int year, int month) {
        return *database->queryFirst("SELECT * FROM expenses WHERE cloud_id = ?", {Service::autoRegCloudIdFor("fx-1", year, month)});
    }
    // The key ends in the template's id, so each template has its own marker; nullopt means that
    // none is stored.
    std::optional<QString> marker() { return preferences->getString(QStringLiteral("fixed_expense_deactivated_at.fx-1")); }

    // On this date a run covers November 2025 to October 2026, and a payment day of 10 makes the
    // first registration fall on today.
    FakeClock clock{QDateTime(QDate(2025, 11, 10), QTime(10, 0))};
    RecordingPushTarget push;
    TempDir folder;
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
    // Templates and expenses report to the same push target, so a test that counts pushes has to
    // tell them apart by table.
    std::shared_ptr<FixedExpenseRepositoryImpl> templates =
        std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>(ExpenseStoreContext{.pushTarget = [this] { return &push; }}));
    std::shared_ptr<ExpenseRepositoryImpl> expenses = std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>(dependencies()));
    Service service{templates, expenses, preferences};
};

// Covers the plain case from start to end: the range of months, the fields copied from the
// template, the pushes and the empty second run.
TEST_F(FixedExpenseAutoRegistrationServiceTest, ARunInNovemberRegistersTwelveMonthsOnceWithDerivedIds) {
    savedTemplate();
    LogCapture log;
    const Result<int> first = registerAll();
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    EXPECT_EQ(first.value(), 12);
    const QStringList registered = days();
    ASSERT_EQ(registered.size(), 12);
    EXPECT_EQ(registered.first(), "2025-11-10");
    EXPECT_EQ(registered.last(), "2026-10-10");
    EXPECT_TRUE(log.contains("[AutoReg] refill 완료: 12건"));

    // A literal value pins the derivation. If it changed, rows already stored under the old ids
    // would no longer be recognised as the registrations of their months.
    EXPECT_EQ(Service::autoRegCloudIdFor("fx-1", 2026, 3), "2e159c41-8d12-54e5-b7d8-25e7ea890a55");
    const Row march = rowOf(2026, 3);
    EXPECT_EQ(march.value("store").toString(), "Gym");
    EXPECT_EQ(march.value("amount").toDouble(), 500.0);
    EXPECT_EQ(march.value("categoryId").toString(), "health");
    EXPECT_EQ(march.value("is_fixed_expense").toInt(), 1);
    EXPECT_EQ(march.value("fixed_expense_id").toString(), "fx-1");
    EXPECT_EQ(march.value("is_excluded_from_budget").toInt(), 0);
    // The start of the local day, not the time of the run, which was 10:00.
    EXPECT_EQ(march.value("date").toLongLong(), QDate(2026, 3, 10).startOfDay().toMSecsSinceEpoch());
    EXPECT_TRUE(march.value("memo").isNull());
    int expensePushes = 0;
    for (const RecordingPushTarget::Push& pushed : push.pushes) expensePushes += pushed.table == "expenses" ? 1 : 0;
    // One push for each registered month; pushes for other tables, such as the template's own, are
    // left out of the count.
    EXPECT_EQ(expensePushes, 12);

    // The twelve ids now exist and their months hold live rows, so nothing is due.
    EXPECT_EQ(registerAll().value(), 0);
    EXPECT_EQ(days().size(), 12);
}

// Several templates share one run here, so rows or skips of one must not affect the months of
// another.
TEST_F(FixedExpenseAutoRegistrationServiceTest, ManyTemplatesGetOnlyTheirMonthsDueAndNothingTwice) {
    savedTemplate();
    ASSERT_EQ(registerAll().value(), 12);
    // A second template with linked rows of its own: one before the run's
    // first month (which blocks nothing) and one in January.
    FixedExpense rent = FixedExpense::create(900, std::nullopt, std::nullopt, QStringLiteral("Rent"), 5);
    rent.id = QStringLiteral("fx-2");
    ASSERT_TRUE(templates->save(rent).isSuccess());
    // October lies before the window that starts in November, so this row takes no month away from
    // the template.
    insertRow("Rent", localMs(QDate(2025, 10, 5)), Row{{"fixed_expense_id", "fx-2"}, {"is_fixed_expense", 1}});
    // Dated the 7th although the template pays on the 5th: a live linked row anywhere in January
    // is enough to hold that month.
    insertRow("Rent", localMs(QDate(2026, 1, 7)), Row{{"fixed_expense_id", "fx-2"}, {"is_fixed_expense", 1}});
    // A third whose February is skipped until the user takes the skip back.
    FixedExpense phone = FixedExpense::create(300, std::nullopt, std::nullopt, QStringLiteral("Phone"), 20);
    phone.id = QStringLiteral("fx-3");
    phone.skippedMonths = {202602};
    ASSERT_TRUE(templates->save(phone).isSuccess());

    // The first template is complete and adds nothing. The second lacks eleven months because
    // January is held, and the third eleven because February is skipped.
    EXPECT_EQ(registerAll().value(), 11 + 11);
    EXPECT_EQ(registerAll().value(), 0);
    const auto count = [&](const char* id) {
        return database->queryValue("SELECT COUNT(*) FROM expenses WHERE fixed_expense_id = ? AND deleted_at IS NULL", {id}).toInt();
    };
    EXPECT_EQ(count("fx-1"), 12);
    // The two rows inserted by hand plus the eleven registered ones.
    EXPECT_EQ(count("fx-2"), 2 + 11);
    EXPECT_EQ(count("fx-3"), 11);

    phone.skippedMonths.clear();
    storeTemplate(phone);
    // Only February 2026 has become due, as the other eleven months of this template are already
    // registered.
    EXPECT_EQ(registerAll().value(), 1);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses WHERE cloud_id = ?", {Service::autoRegCloudIdFor("fx-3", 2026, 2)}).toInt(), 1);

    // A new month brings the twelfth month ahead of every template, once.
    clock.setNow(QDateTime(QDate(2025, 12, 1), QTime(9, 0)));
    // The window is now December 2025 to November 2026, so November is the one missing month for
    // each of the three templates.
    EXPECT_EQ(registerAll().value(), 3);
    EXPECT_EQ(registerAll().value(), 0);
    EXPECT_EQ(days().last(), "2026-11-10");
    // Twelve from the first run plus the new one; November 2025 has left the window, but its row
    // stays.
    EXPECT_EQ(count("fx-1"), 13);
    EXPECT_EQ(count("fx-2"), 2 + 12);
    EXPECT_EQ(count("fx-3"), 13);
}

// Calls the static builder directly, so neither the database nor the clock decides the dates.
TEST_F(FixedExpenseAutoRegistrationServiceTest, APaymentDayBeyondTheMonthFallsOnItsLastDay) {
    FixedExpense fixed = FixedExpense::create(500, std::nullopt, std::nullopt, QStringLiteral("Rent"), 31);
    struct Case {
        int year, month;
        QDate want;
    };
    // April has 30 days, February 2026 has 28 and the leap year 2028 gives 29, while March keeps
    // the 31st unchanged.
    for (const Case& c : {Case{2026, 4, {2026, 4, 30}}, Case{2026, 2, {2026, 2, 28}}, Case{2028, 2, {2028, 2, 29}}, Case{2026, 3, {2026, 3, 31}}}) {
        const Expense expense = Service::registrationFor(fixed, c.year, c.month, Instant());
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(expense.date), c.want.startOfDay()) << c.year << "-" << c.month;
        // The template was created without a category, and the registration falls back to this
        // one.
        EXPECT_EQ(expense.categoryId, "other");
    }
}

// Three separate reasons keep a month empty: a skip in the template, a live linked row, and a
// registration that exists but is deleted.
TEST_F(FixedExpenseAutoRegistrationServiceTest, SkippedHandLinkedAndDeletedMonthsAreNotRegistered) {
    savedTemplate(10, {202601});
    // February already holds an expense linked to the template by hand.
    insertRow("Gym", localMs(QDate(2026, 2, 3)), Row{{"fixed_expense_id", "fx-1"}, {"is_fixed_expense", 1}, {"cloud_id", "by-hand"}});
    // Twelve months less the skipped January and the hand-linked February. The linked row's cloud
    // id is not the derived one, so it is the link and the date that count.
    EXPECT_EQ(registerAll().value(), 10);
    EXPECT_FALSE(days().contains("2026-01-10"));
    EXPECT_FALSE(days().contains("2026-02-10"));

    // A registration the user deleted stays deleted, in this run and the next.
    ASSERT_TRUE(expenses->remove(rowOf(2025, 12).value("id").toLongLong()).isSuccess());
    // December has no live row now, but its derived id is still in the table on the deleted row,
    // and that alone keeps it from being registered again.
    EXPECT_EQ(registerAll().value(), 0);
    EXPECT_EQ(registerAll().value(), 0);
    EXPECT_EQ(days(/*deleted=*/true), QStringList{"2025-12-10"});
    EXPECT_FALSE(days().contains("2025-12-10"));
}

// What makes a month not due, and what must not: a start with nothing due
// looks only at the live rows ahead and at the cloud ids of the months left,
// so a row moved out of its month, deleted, linked elsewhere or stored oddly
// must still decide as before. The template's own record of its last
// registered month decides nothing (a new template holds its form's month).
TEST_F(FixedExpenseAutoRegistrationServiceTest, AMonthIsDueUnlessSkippedHeldByALiveRowOrItsRegistrationExists) {
    // Passed as a column value to store NULL for the template link.
    const QVariant null;
    const qint64 december = localMs(QDate(2025, 12, 10));
    // Each case prepares rows in an empty table and names the months that must stay unregistered
    // as a result; an empty list means that all twelve are due.
    struct Case {
        const char* what;
        std::optional<qint64> lastRegisteredMonth;
        std::function<void()> before;
        QStringList notRegistered;  // "yyyy-MM" of the months left out
    };
    // The cases probe one condition at a time. A moved or deleted registration blocks through its
    // cloud id, a live linked row through its date, and rows that are unlinked, linked to another
    // template or deleted without a derived id block nothing.
    const Case cases[] = {
        {"nothing yet, no last registered month", std::nullopt, [] {}, {}},
        {"last registered month this month", 202511, [] {}, {}},
        {"last registered month far ahead", 203012, [] {}, {}},
        {"last registered month long ago", 202001, [] {}, {}},
        {"December's registration moved into October", std::nullopt,
         [&] {
             // The date is outside the window, so only the derived id can hold December back.
             insertRow("Gym", localMs(QDate(2025, 10, 20)),
                       Row{{"fixed_expense_id", "fx-1"}, {"is_fixed_expense", 1}, {"cloud_id", Service::autoRegCloudIdFor("fx-1", 2025, 12)}});
         },
         {"2025-12"}},
        {"January's registration deleted", std::nullopt,
         [&] {
             // The row is deleted and so no longer holds its month by date; again the id decides.
             insertRow("Gym", localMs(QDate(2026, 1, 10)),
                       Row{{"fixed_expense_id", "fx-1"}, {"cloud_id", Service::autoRegCloudIdFor("fx-1", 2026, 1)},
                           {"deleted_at", "2025-11-01T00:00:00.000Z"}});
         },
         {"2026-01"}},
        {"a live row linked by hand in March", std::nullopt,
         [&] { insertRow("Gym", localMs(QDate(2026, 3, 2)), Row{{"fixed_expense_id", "fx-1"}}); }, {"2026-03"}},
        {"a live row on the first month's first instant", std::nullopt,
         [&] { insertRow("Gym", QDate(2025, 11, 1).startOfDay().toMSecsSinceEpoch(), Row{{"fixed_expense_id", "fx-1"}}); },
         {"2025-11"}},
        {"a live row the instant before the first month", std::nullopt,
         [&] { insertRow("Gym", QDate(2025, 11, 1).startOfDay().toMSecsSinceEpoch() - 1, Row{{"fixed_expense_id", "fx-1"}}); }, {}},
        {"a deleted row linked by hand in April", std::nullopt,
         [&] { insertRow("Gym", localMs(QDate(2026, 4, 2)), Row{{"fixed_expense_id", "fx-1"}, {"deleted_at", "2025-11-01T00:00:00.000Z"}}); },
         {}},
        {"another template's row in May", std::nullopt,
         [&] { insertRow("Rent", localMs(QDate(2026, 5, 5)), Row{{"fixed_expense_id", "fx-2"}, {"is_fixed_expense", 1}}); }, {}},
        {"an unlinked fixed expense in June", std::nullopt,
         [&] { insertRow("Gym", localMs(QDate(2026, 6, 10)), Row{{"fixed_expense_id", null}, {"is_fixed_expense", 1}}); }, {}},
        {"a linked row whose date is text", std::nullopt,
         [&] { insertRow("Gym", 0, Row{{"fixed_expense_id", "fx-1"}, {"date", "2026-02-10"}}); }, {}},
        {"a linked row dated as a fraction", std::nullopt,
         [&] { insertRow("Gym", 0, Row{{"fixed_expense_id", "fx-1"}, {"date", double(december) + 0.5}}); }, {"2025-12"}},
    };
    // Both tables are emptied first, since all cases reuse the same template id and leftovers
    // would hold months for the next one.
    for (const Case& c : cases) {
        database->execute("DELETE FROM expenses");
        database->execute("DELETE FROM fixed_expenses");
        FixedExpense fixed = FixedExpense::create(500, QStringLiteral("health"), c.lastRegisteredMonth, QStringLiteral("Gym"), 10);
        fixed.id = QStringLiteral("fx-1");
        ASSERT_TRUE(templates->save(fixed).isSuccess());
        // Runs after the template is saved and before the first registration, so the rows are in
        // place when the run looks for months due.
        c.before();

        // Builds the expected list from the twelve months of the window less the exceptions, in
        // date order, so that it can be compared directly with the sorted query.
        QStringList due;
        for (int offset = 0; offset < 12; ++offset) {
            const QDate month = QDate(2025, 11, 1).addMonths(offset);
            if (!c.notRegistered.contains(month.toString("yyyy-MM"))) due << month.toString("yyyy-MM");
        }
        EXPECT_EQ(registerAll().value(), due.size()) << c.what;
        // A month counted as due twice would show up here.
        EXPECT_EQ(registerAll().value(), 0) << c.what << " (second run)";
        QStringList registered;
        // Rows written by the cases have an amount of 1000 from the insert helper, so the
        // condition on 500 leaves only what the service registered.
        for (const Row& row : database->query("SELECT date FROM expenses WHERE cloud_id IS NOT NULL AND fixed_expense_id = 'fx-1' "
                                              "AND deleted_at IS NULL AND is_fixed_expense = 1 AND amount = 500 ORDER BY date"))
            registered << QDateTime::fromMSecsSinceEpoch(row.value("date").toLongLong()).date().toString("yyyy-MM");
        EXPECT_EQ(registered, due) << c.what;
    }
}

// Without sharing, both calls could find the same twelve months due before either had saved them.
TEST_F(FixedExpenseAutoRegistrationServiceTest, TwoCallsWhileARunIsUnderWayShareIt) {
    savedTemplate();
    // A service of its own with the slow repository, over the same templates and preferences as
    // the fixture's.
    Service slow{templates, std::make_shared<SlowSavingExpenseRepository>(std::make_shared<ExpenseDataSource>(dependencies())), preferences};
    LogCapture log;
    const auto first = startTask(slow.registerMonthlyFixedExpenses());
    const auto second = startTask(slow.registerMonthlyFixedExpenses());
    // Makes sure the premise holds: had the first run finished already, the second call would have
    // nothing to join.
    ASSERT_FALSE(first->done);
    EXPECT_EQ(log.count("[AutoReg] 진행 중인 refill 재사용"), 1);
    // The sleeps end on a timer, so the event loop has to turn before either task can go on.
    ASSERT_TRUE(processEventsUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->value->value(), 12);
    // The second caller gets the shared run's result, not the 0 that a run of its own would give
    // afterwards.
    EXPECT_EQ(second->value->value(), 12);
    EXPECT_EQ(log.count("[AutoReg] refill 완료"), 1);
    EXPECT_EQ(days().size(), 12);
    // Once it is over, the next call runs again.
    EXPECT_EQ(awaitTask(slow.registerMonthlyFixedExpenses()).value(), 0);
}

// One bad row can make a whole batch fail; saving month by month must then still bring in the
// rest.
TEST_F(FixedExpenseAutoRegistrationServiceTest, AFailedBatchFallsBackToSavingEachMonth) {
    savedTemplate();
    const auto repository = std::make_shared<FailingBatchExpenseRepository>(std::make_shared<ExpenseDataSource>(dependencies()));
    Service fallingBack{templates, repository, preferences};
    // The count comes from the single saves, as the batch itself wrote nothing.
    EXPECT_EQ(awaitTask(fallingBack.registerMonthlyFixedExpenses()).value(), 12);
    EXPECT_EQ(repository->batches, 1);
    EXPECT_EQ(days().size(), 12);
    // Nothing is left to register, so no batch is tried.
    EXPECT_EQ(awaitTask(fallingBack.registerMonthlyFixedExpenses()).value(), 0);
    EXPECT_EQ(repository->batches, 1);
}

// An unreadable template table has to surface as a failure with a message, not as a successful run
// with 0 registrations.
TEST_F(FixedExpenseAutoRegistrationServiceTest, ReadingTheTemplatesFailsTheRunAndWritesNothing) {
    savedTemplate();
    // Dropped after the template was saved, so the read inside the run is what fails.
    database->execute("DROP TABLE fixed_expenses");
    const Result<int> result = registerAll();
    ASSERT_TRUE(result.isFailure());
    EXPECT_FALSE(result.message().isEmpty());
    EXPECT_TRUE(days().isEmpty());
}

// The marker records when the template was switched off and the values it had then. The restore
// later compares against these, which is why a second sweep must not overwrite them.
TEST_F(FixedExpenseAutoRegistrationServiceTest, SwitchingOffWithdrawsFromTomorrowAndStoresTheMarkerOnce) {
    FixedExpense fixed = savedTemplate();
    ASSERT_EQ(registerAll().value(), 12);
    fixed.isActive = false;
    storeTemplate(fixed);

    LogCapture log;
    // Eleven rows are withdrawn, yet the result is 0 because it counts new registrations only.
    EXPECT_EQ(registerAll().value(), 0);
    EXPECT_EQ(days(), QStringList{"2025-11-10"});  // today's stays
    // December 2025 to October 2026, marked as deleted and still in the table, so they can be
    // brought back.
    EXPECT_EQ(days(true).size(), 11);
    EXPECT_TRUE(log.contains("[AutoReg] 비활성 sweep: Gym 미래 11건 정리"));
    EXPECT_EQ(marker().value_or(""),
              R"({"at":"2025-11-10T10:00:00.000","store":"Gym","amount":500.0,"categoryId":"health","paymentDay":10})");

    // Later sweeps keep the first values.
    clock.setNow(QDateTime(QDate(2025, 11, 12), QTime(8, 0)));
    // Changed while the template is off; a marker rewritten by the next sweep would hold 900 and
    // lose the values the withdrawn rows were made with.
    fixed.amount = 900;
    storeTemplate(fixed);
    sweep();
    EXPECT_TRUE(marker()->contains("\"amount\":500.0"));
}

// An active template that still has a marker is restored by the ordinary run, before that run
// looks for months due.
TEST_F(FixedExpenseAutoRegistrationServiceTest, SwitchingOnRestoresUneditedValuesAndSkipsTheMonthsThatPassed) {
    FixedExpense fixed = savedTemplate();
    ASSERT_EQ(registerAll().value(), 12);
    // The user renamed March's registration before the switch-off.
    database->execute("UPDATE expenses SET store = 'My gym' WHERE id = ?", {rowOf(2026, 3).value("id")});
    fixed.isActive = false;
    storeTemplate(fixed);
    sweep();

    // Back on in January, with a new amount and payment day.
    clock.setNow(QDateTime(QDate(2026, 1, 20), QTime(9, 0)));
    // The edits reach the stored template before the run, which reads it from there.
    fixed.isActive = true;
    fixed.amount = 700;
    fixed.paymentDay = 15;
    storeTemplate(fixed);
    LogCapture log;
    // One run does both jobs: it restores nine rows, February to October, and then registers the
    // months still missing.
    const Result<int> run = registerAll();
    ASSERT_TRUE(run.isSuccess());
    EXPECT_TRUE(log.contains("[AutoReg] self-heal: Gym 잔존 OFF 마커 → 복원"));
    EXPECT_TRUE(log.contains("[AutoReg] 토글 ON 복원: Gym 9건, 경과 회차 2건 소급 제외"));

    // December and January fell before today: skipped, not restored.
    EXPECT_EQ(storedTemplate().skippedMonths, (QList<qint64>{202512, 202601}));
    EXPECT_FALSE(rowOf(2025, 12).value("deleted_at").isNull());
    // Its values equalled those in the marker, so the row follows the template to the new amount
    // and day.
    const Row february = rowOf(2026, 2);
    EXPECT_TRUE(february.value("deleted_at").isNull());
    EXPECT_EQ(february.value("amount").toDouble(), 700.0);
    EXPECT_EQ(february.value("store").toString(), "Gym");
    EXPECT_EQ(february.value("date").toLongLong(), QDate(2026, 2, 15).startOfDay().toMSecsSinceEpoch());
    // The name differs from the marker's and is kept as the user's edit, while the amount still
    // matched at 500 and moves to 700. The decision is made for each field, not for the whole row.
    EXPECT_EQ(rowOf(2026, 3).value("store").toString(), "My gym");
    EXPECT_EQ(rowOf(2026, 3).value("amount").toDouble(), 700.0);
    // November and December 2026 are new.
    EXPECT_EQ(run.value(), 2);
    // November 2025, which was never withdrawn, the nine restored rows and the two new ones.
    EXPECT_EQ(days().size(), 1 + 9 + 2);
    // Removed once used; if it stayed, the next run would take the template for one still waiting
    // to be restored.
    EXPECT_FALSE(marker().has_value());
}

// Only rows deleted at or after the switch-off belong to it. Earlier deletions were made for
// another reason and must stay.
TEST_F(FixedExpenseAutoRegistrationServiceTest, TheRestoreComparesDeletionMomentsAsInstants) {
    FixedExpense fixed = savedTemplate();
    ASSERT_EQ(registerAll().value(), 12);
    fixed.isActive = false;
    storeTemplate(fixed);
    sweep();  // the marker's moment: 2025-11-10T10:00 in Seoul, 01:00 UTC
    // Rows another device deleted, in its own forms: after the switch-off in
    // UTC with six digits (its text sorts lower), and before it in a zone
    // ahead of Seoul (its text sorts higher).
    database->execute("UPDATE expenses SET deleted_at = '2025-11-10T01:30:00.123456Z' WHERE id = ?", {rowOf(2026, 4).value("id")});
    // Noon at +14:00 is 22:00 UTC on 9 November, three hours before the marker's moment.
    database->execute("UPDATE expenses SET deleted_at = '2025-11-10T12:00:00+14:00' WHERE id = ?", {rowOf(2026, 5).value("id")});

    fixed.isActive = true;
    storeTemplate(fixed);
    // Called directly, without a run, so no new registrations mix with the restored rows.
    ASSERT_TRUE(service.restoreFutureRegistrations(fixed).isSuccess());
    EXPECT_TRUE(rowOf(2026, 4).value("deleted_at").isNull());
    EXPECT_FALSE(rowOf(2026, 5).value("deleted_at").isNull());
    // Today's row and ten of the eleven withdrawn ones; May stays deleted.
    EXPECT_EQ(days().size(), 11);
}

// A marker can also be a bare moment without stored values. Edited and unedited fields then cannot
// be told apart, so the rows return as they were.
TEST_F(FixedExpenseAutoRegistrationServiceTest, AMarkerThatIsNotJsonRestoresWithoutASnapshot) {
    FixedExpense fixed = savedTemplate();
    ASSERT_EQ(registerAll().value(), 12);
    fixed.isActive = false;
    storeTemplate(fixed);
    sweep();
    // Replaces the marker the sweep has just stored, with a moment one hour before the switch-off.
    preferences->setString("fixed_expense_deactivated_at.fx-1", "2025-11-10T09:00:00.000");

    fixed.isActive = true;
    fixed.amount = 700;
    storeTemplate(fixed);
    ASSERT_TRUE(service.restoreFutureRegistrations(fixed).isSuccess());
    EXPECT_EQ(days().size(), 12);
    EXPECT_EQ(rowOf(2026, 2).value("amount").toDouble(), 500.0);  // every value kept
    EXPECT_FALSE(marker().has_value());
}

// With no marker there is no switch-off moment to compare with, so the search for deleted
// registrations is bounded by date instead.
TEST_F(FixedExpenseAutoRegistrationServiceTest, WithoutAMarkerTheRestoreReachesBackThirteenMonths) {
    clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // Payment on the 1st puts each row exactly on a month's first instant, where an error at the
    // boundary would show.
    const FixedExpense fixed = savedTemplate(1);
    const Row deleted{{"fixed_expense_id", "fx-1"}, {"is_fixed_expense", 1}, {"deleted_at", "2025-06-01T00:00:00.000"}};
    auto withId = [&](int year, int month) {
        Row row = deleted;
        row.set("cloud_id", Service::autoRegCloudIdFor("fx-1", year, month));
        return row;
    };
    // One month before the floor, on the floor, and ahead of today: the three positions that must
    // be treated differently.
    insertRow("Gym", QDate(2025, 1, 1).startOfDay().toMSecsSinceEpoch(), withId(2025, 1));
    insertRow("Gym", QDate(2025, 2, 1).startOfDay().toMSecsSinceEpoch(), withId(2025, 2));
    insertRow("Gym", QDate(2026, 4, 1).startOfDay().toMSecsSinceEpoch(), withId(2026, 4));

    const Result<FixedExpense> restored = service.restoreFutureRegistrations(fixed);
    ASSERT_TRUE(restored.isSuccess());
    // The floor is 2025-02-01: January 2025 is not even looked at.
    EXPECT_EQ(restored.value().skippedMonths, QList<qint64>{202502});
    EXPECT_EQ(days(), QStringList{"2026-04-01"});
}

}  // namespace
}  // namespace quillet::test
