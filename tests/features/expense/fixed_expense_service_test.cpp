/*
 * Runs the fixed expense service over real repositories and data sources on the test database,
 * with a set clock and a push target that records what it is sent. Tests act through the service,
 * then read the stored rows with SQL and look at the recorded pushes, so the returned value, the
 * row and the push are checked separately. New templates start out excluded from the budget, so
 * tests about amounts first switch that flag off. One test leaves the service aside and compares
 * two ways of reading the same stored row.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "models/row_values.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::test {
namespace {

// Members are built in declaration order, so the repositories must stay above the service that
// takes them. The push lambdas capture the fixture and take the address of push when they are
// called.
class FixedExpenseServiceTest : public ExpenseStoreTest {
protected:
    ExpenseStoreContext context() { return ExpenseStoreContext{.pushTarget = [this] { return &push; }}; }

    // Adds through the service with 202603 as the last registered month and 5 as the payment day.
    // It checks with EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    FixedExpense added(qint64 amount, QString name = QStringLiteral("Gym"), std::optional<QString> category = QStringLiteral("food")) {
        Result<FixedExpense> result = service.addFixedExpense(amount, category, 202603, name, 5);
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        return result.value();
    }
    // The service creates templates as excluded from the budget, so the flag is cleared with a
    // second write straight through the repository. The returned copy carries the cleared flag.
    FixedExpense countedInBudget(qint64 amount, std::optional<QString> category = QStringLiteral("food")) {
        FixedExpense fixed = added(amount, QStringLiteral("Rent"), category);
        fixed.isExcludedFromBudget = false;
        EXPECT_TRUE(repository->update(fixed).isSuccess());
        return fixed;
    }
    // Reads the raw row with no filter on deleted_at, so soft-deleted templates are found too. The
    // id must exist, since the result is dereferenced at once.
    Row storedTemplate(const QString& id) { return *database->queryFirst("SELECT * FROM fixed_expenses WHERE id = ?", {id}); }

    // Nothing here receives the clock as an argument, yet the updated_at expected below is exactly
    // this time, and the deletion test takes 15 January as today.
    FakeClock clock{QDateTime(QDate(2026, 1, 15), QTime(10, 0))};
    RecordingPushTarget push;
    std::shared_ptr<FixedExpenseRepositoryImpl> repository =
        std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>(context()));
    std::shared_ptr<ExpenseRepositoryImpl> expenses = std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    FixedExpenseService service{repository, expenses};
};

TEST_F(FixedExpenseServiceTest, AddValidatesInOrderBeforeWriting) {
    struct Case {
        QString name;
        qint64 amount;
        int day;
        QString message;
    };
    // The first case is wrong in both name and amount and must report the name, which fixes the
    // order of those two checks. A name of two spaces counts as empty, and days 0 and 32 sit just
    // outside the accepted range of 1 to 31.
    for (const Case& c : {Case{"  ", 0, 5, "Please enter a fixed expense name"}, Case{"Gym", 0, 5, "Amount must be greater than 0"},
                          Case{"Gym", 100, 0, "Payment day must be between 1 and 31"},
                          Case{"Gym", 100, 32, "Payment day must be between 1 and 31"}}) {
        EXPECT_EQ(service.addFixedExpense(c.amount, std::nullopt, 202601, c.name, c.day).message(), c.message);
    }
    // A refused add leaves no trace: neither a row nor a push.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM fixed_expenses").toInt(), 0);
    EXPECT_TRUE(push.pushes.empty());
}

TEST_F(FixedExpenseServiceTest, AddStoresAnActiveExcludedTemplateDirtyAndPushesIt) {
    // The padded name must come back trimmed to "Gym".
    const FixedExpense fixed = added(50000, QStringLiteral("  Gym  "));
    EXPECT_EQ(fixed.name, "Gym");
    EXPECT_TRUE(fixed.isActive);
    EXPECT_TRUE(fixed.isExcludedFromBudget);
    const Row row = storedTemplate(fixed.id);
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    EXPECT_EQ(row.value("updated_at").toString(), "2026-01-15T10:00:00.000");
    EXPECT_EQ(row.value("last_registered_month").toLongLong(), 202603);
    // This has to be an ASSERT, because the next lines index the first push and would read past
    // the end of an empty list.
    ASSERT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.pushes[0].table, "fixed_expenses");
    EXPECT_EQ(push.pushes[0].row.value("id").toString(), fixed.id);
    EXPECT_EQ(*service.getFixedExpense(fixed.id).value(), fixed);
    // A new template is excluded from the budget, so it counts nowhere yet.
    EXPECT_EQ(service.getEffectiveAmountForMonth(2026, 1).value(), 0);
}

TEST_F(FixedExpenseServiceTest, EffectiveAmountSkipsExcludedFilteredAndSkippedTemplates) {
    const FixedExpense food = countedInBudget(1000, QStringLiteral("food"));
    countedInBudget(200, std::nullopt);
    countedInBudget(30, QStringLiteral("transport"));
    // Only the food template skips February, so the same three templates give different totals for
    // months 1 and 2.
    ASSERT_TRUE(service.skipMonth(food.id, 2026, 2).isSuccess());

    // January counts all three templates: 1000 + 200 + 30 = 1230. February loses the skipped 1000
    // and leaves 230.
    EXPECT_EQ(service.getEffectiveAmountForMonth(2026, 1).value(), 1230);
    EXPECT_EQ(service.getEffectiveAmountForMonth(2026, 2).value(), 230);
    EXPECT_EQ(service.getEffectiveAmountForMonth(2026, 1, QSet<QString>{}).value(), 1230);  // empty: no filter
    // A non-empty filter also drops the template without a category, so 1000 + 30 = 1030 and the
    // 200 is gone.
    EXPECT_EQ(service.getEffectiveAmountForMonth(2026, 1, QSet<QString>{"food", "transport"}).value(), 1030);
}

// The templates are read by column, without a Row: every awkward stored
// value gives the template (or the error) the Row read gives.
TEST_F(FixedExpenseServiceTest, TheColumnReadGivesTheTemplatesOfTheRowRead) {
    const QVariant null;
    // Each pair names one column and the value that overwrites it in an otherwise valid row, so a
    // difference between the two reads points at a single column.
    const std::pair<const char*, QVariant> cases[] = {
        {"category_id", null},          {"category_id", 7},           {"category_id", ""},
        {"last_registered_month", null}, {"last_registered_month", "202601"}, {"last_registered_month", 2026.5},
        {"skipped_months", "[202601,202602]"}, {"skipped_months", "[202601,\"x\"]"}, {"skipped_months", "{not json"},
        {"skipped_months", ""},         {"skipped_months", 202601},   {"is_excluded_from_budget", 2},
        {"is_excluded_from_budget", "1"}, {"is_active", 1},           {"amount", 1200.5},
        {"amount", "many"},             {"name", QByteArray("\x01")}, {"name", ""},
        {"payment_day", "5"},           {"created_at", "2026-01-01"}, {"id", 42},
    };
    // The reference result: whole rows turned into templates by fromMap. A value that fromMap
    // rejects throws out of the loop, so one bad row fails the entire read.
    const auto rowRead = [this] {
        QList<FixedExpense> templates;
        for (const Row& row : database->query("SELECT * FROM fixed_expenses WHERE deleted_at IS NULL ORDER BY created_at DESC"))
            templates.append(FixedExpense::fromMap(row));
        return templates;
    };
    // Turns a read into a comparable pair: the templates with an empty message, or an empty list
    // with the error text. One equality check then covers success and failure alike, including the
    // wording of the error.
    const auto outcome = [](const std::function<QList<FixedExpense>()>& read) -> std::pair<QList<FixedExpense>, QString> {
        try {
            return {read(), {}};
        } catch (const RecordFormatError& error) {
            return {{}, QString::fromUtf8(error.what())};
        }
    };
    for (const auto& [column, value] : cases) {
        SCOPED_TRACE(std::string(column) + " = " + value.toString().toStdString());
        // Starting each case from an empty table keeps exactly one row in it, which the size check
        // at the end relies on.
        database->execute("DELETE FROM fixed_expenses");
        database->execute("INSERT INTO fixed_expenses (id, name, amount, payment_day, category_id, created_at) "
                          "VALUES ('fx', 'Rent', 50000, 25, 'living', 1767225600000)");
        // SQL cannot bind a column name as a parameter, so it is formatted into the text from the
        // fixed list above, while the value is bound and keeps its own type.
        database->execute(QStringLiteral("UPDATE fixed_expenses SET %1 = ?").arg(QString::fromLatin1(column)), {value});
        FixedExpenseDataSource source;
        const auto typed = outcome([&] { return source.getAll(); });
        EXPECT_EQ(typed, outcome(rowRead));
        // Without this, two reads that both returned nothing would pass as equal. Cases that end
        // in an error have no list to count.
        if (typed.second.isEmpty()) EXPECT_EQ(typed.first.size(), 1);
    }
}

TEST_F(FixedExpenseServiceTest, SkipMonthStoresTheMonthOnceAndAMissingTemplateIsNotFound) {
    const FixedExpense fixed = added(1000);
    ASSERT_TRUE(service.skipMonth(fixed.id, 2026, 3).isSuccess());
    // Skipping the same month again succeeds without adding a second entry. Year and month are
    // stored as one number, 2026 and 3 giving 202603.
    const Result<FixedExpense> again = service.skipMonth(fixed.id, 2026, 3);
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value().skippedMonths, QList<qint64>{202603});
    EXPECT_EQ(storedTemplate(fixed.id).value("skipped_months").toString(), "[202603]");
    EXPECT_EQ(service.skipMonth(QStringLiteral("absent"), 2026, 3).message(), "Fixed expense not found");
}

TEST_F(FixedExpenseServiceTest, UpdatesAndDeletesTouchOnlyLiveTemplates) {
    const FixedExpense fixed = added(1000);
    ASSERT_TRUE(service.deleteFixedExpense(fixed.id).isSuccess());
    // Deletion is soft: the row stays in the table with deleted_at set, which is why it can still
    // be read here.
    const Row deleted = storedTemplate(fixed.id);
    EXPECT_FALSE(deleted.value("deleted_at").isNull());
    // Taken after the deletion, so pushes made by the deletion itself do not disturb the later
    // comparison.
    const int pushesBefore = push.rowPushes();

    // A deleted template is neither written back nor pushed back to life.
    FixedExpense edited = fixed;
    // The edit starts from the copy made before the deletion, as a screen still holding old data
    // would.
    edited.amount = 9999;
    EXPECT_EQ(repository->update(edited).message(), "Fixed expense not found for update");
    EXPECT_EQ(storedTemplate(fixed.id).value("amount").toLongLong(), 1000);
    EXPECT_EQ(push.rowPushes(), pushesBefore);
    EXPECT_EQ(repository->remove(fixed.id).message(), "Fixed expense not found for deletion");
    // Looking up a deleted template is a success holding an empty optional, whereas the writes
    // around it report a failure message.
    EXPECT_FALSE(service.getFixedExpense(fixed.id).value().has_value());
    EXPECT_EQ(service.updateBudgetExclusion(fixed.id, false).message(), "Fixed expense not found");
}

TEST_F(FixedExpenseServiceTest, DeleteKeepsTodaysExpensesAsOrdinaryOnesAndRemovesLaterOnes) {
    const FixedExpense fixed = added(1000);
    const Row link{{"fixed_expense_id", fixed.id}, {"is_fixed_expense", 1}};
    // The clock stands at 10:00 on 15 January, so 23:59 is still to come but belongs to today, and
    // midnight is the first moment of tomorrow. The pair shows that the cut is made by calendar
    // day and not by the current time.
    const qint64 today = insertRow("Gym", localMs(QDate(2026, 1, 15), QTime(23, 59)), link);
    const qint64 tomorrow = insertRow("Gym", localMs(QDate(2026, 1, 16), QTime(0, 0)), link);

    ASSERT_TRUE(service.deleteFixedExpense(fixed.id).isSuccess());
    const Row kept = *database->queryFirst("SELECT * FROM expenses WHERE id = ?", {today});
    // The kept expense loses both its link and its fixed flag, so nothing in it refers to the
    // deleted template any more.
    EXPECT_TRUE(kept.value("deleted_at").isNull());
    EXPECT_EQ(kept.value("is_fixed_expense").toInt(), 0);
    EXPECT_TRUE(kept.value("fixed_expense_id").isNull());
    EXPECT_FALSE(database->queryFirst("SELECT * FROM expenses WHERE id = ?", {tomorrow})->value("deleted_at").isNull());
    EXPECT_EQ(push.deletePushes() >= 1, true);
}

TEST_F(FixedExpenseServiceTest, BudgetExclusionReachesTheTemplateAndItsExpenses) {
    const FixedExpense fixed = added(1000);
    const Row link{{"fixed_expense_id", fixed.id}, {"is_fixed_expense", 1}, {"is_excluded_from_budget", 1}};
    // One expense is in the current month and one in the previous year, so the expected count of 2
    // shows that the change reaches past expenses too.
    insertRow("Gym", localMs(QDate(2026, 1, 5)), link);
    insertRow("Gym", localMs(QDate(2025, 12, 5)), link);

    EXPECT_EQ(service.updateBudgetExclusion(fixed.id, false).value(), 2);
    EXPECT_EQ(storedTemplate(fixed.id).value("is_excluded_from_budget").toInt(), 0);
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses WHERE is_excluded_from_budget = 0").toInt(), 2);
    // The expense repository is an optional argument. Without it the call still succeeds, and
    // reports 0 although two linked expenses exist.
    FixedExpenseService withoutExpenses{repository};
    EXPECT_EQ(withoutExpenses.updateBudgetExclusion(fixed.id, true).value(), 0);
}

}  // namespace
}  // namespace quillet::test
