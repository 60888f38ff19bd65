/*
 * Checks the monthly budget recommendation against a real database and a preferences file, with
 * the clock set so that "last month" is February 2025 unless a test moves it. The tests of the
 * whole path record expenses, set a budget or preferences, ask for a recommendation and then look
 * both at the answer and at whether the day was marked as checked. That mark lasts from one table
 * case to the next, so the loops clear it before each case.
 */
#include "features/budget/domain/smart_budget_recommendation_service.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/prefs/preferences.h"

#include "budget_test_env.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test::at;
using Key = SmartBudgetRecommendationService;

class RecommendationTest : public test::BudgetDatabaseTest {
public:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        clock.setNow(at(2025, 3, 15));
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        repository = std::make_shared<BudgetRepositoryImpl>();
        service = std::make_unique<SmartBudgetRecommendationService>(preferences, std::make_shared<ExpenseRepositoryImpl>(), repository);
    }
    // Expenses on both sides of February, so February counts as recorded.
    void recordAroundFebruary() {
        addExpense(1000, at(2025, 1, 10));
        addExpense(1000, at(2025, 3, 2));
    }
    void setBudget(std::optional<qint64> amount) {
        // A stored budget is updated and a missing one created, so table cases can call this in a
        // row. A nullopt amount still leaves a budget row, only without an amount.
        const auto current = repository->getCurrent().value();
        if (current) ASSERT_TRUE(repository->update(current->withMonthlyBudget(amount)).isSuccess());
        else ASSERT_TRUE(repository->save(BudgetEntity{.monthlyBudget = amount}).isSuccess());
    }
    std::optional<BudgetRecommendation> recommendation() {
        const auto answer = service->getRecommendation();
        EXPECT_TRUE(answer.isSuccess()) << answer.message().toStdString();
        return answer.isSuccess() ? answer.value() : std::nullopt;
    }
    // The key shows that a mark was written, and shouldShowRecommendation() that it holds back the
    // current day.
    bool markedToday() const { return preferences->contains(Key::kLastCheckedKey) && !service->shouldShowRecommendation(); }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::unique_ptr<SmartBudgetRecommendationService> service;
};

TEST_F(RecommendationTest, TheAmountRoundsUpToAStepOfTheCurrency) {
    struct Case { const char* currency; qint64 spent; qint64 want; };
    // The expected values are the spending plus 10 %, rounded to a whole number and then raised to
    // a step: 1,234,567 gives 1,358,024, then 1,360,000 with steps of 10,000 and 1,359,000 with
    // steps of 1,000. The USD rows fit steps of 100: 1,234 gives 1,357, then 1,400, while 2,000
    // gives 2,200, already on a step.
    const Case cases[] = {
        {"KRW", 1234567, 1360000}, {"KRW", 100, 10000}, {"KRW", 9091, 10000},  // round(10,000.1) is one step exactly
        {"JPY", 1234567, 1359000}, {"JPY", 90909, 100000},
        {"USD", 1234, 1400}, {"USD", 2000, 2200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.spent));
        // No expense repository is passed, since recommendedAmount() is given the spending
        // directly.
        SmartBudgetRecommendationService forCurrency(preferences, nullptr, repository,
                                                     Key::roundingStepFor(QString::fromLatin1(c.currency)));
        EXPECT_EQ(forCurrency.recommendedAmount(c.spent), c.want);
    }
}

TEST_F(RecommendationTest, LastMonthAgainstTheCurrentBudget) {
    recordAroundFebruary();
    addExpense(1234567, at(2025, 2, 14));
    addExpense(500000, at(2025, 2, 15), QStringLiteral("food"), /*excluded=*/true);
    ASSERT_EQ(service->getMonthlySpent(2025, 2).value(), 1234567);

    struct Case { const char* label; std::optional<qint64> budget; std::optional<BudgetRecommendation> want; };
    // Spending of 1,234,567 is about 5 % under 1,300,000, where nothing is recommended, and about
    // 23 % over 1,000,000, where something is. The flag is true when a budget amount is set, even
    // 0.
    const Case cases[] = {
        {"no budget", std::nullopt, BudgetRecommendation{false}},
        {"within 10 % of 1,300,000", 1300000, std::nullopt},
        {"far from 1,000,000", 1000000, BudgetRecommendation{true}},
        {"a budget of 0 never suppresses", 0, BudgetRecommendation{true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removing the mark stands in for a new day; without it, the cases after the first would
        // get no recommendation.
        preferences->remove(Key::kLastCheckedKey);
        setBudget(c.budget);
        EXPECT_EQ(recommendation(), c.want);
        // A budget that is close enough still uses up the day's check, though nothing is
        // recommended.
        EXPECT_TRUE(markedToday());
        EXPECT_EQ(recommendation(), std::nullopt);  // once a day
    }
}

TEST_F(RecommendationTest, GatesBeforeAnyRecommendation) {
    struct Case {
        const char* label;
        std::function<void()> arrange;
        bool wantRecommendation;
        bool wantMarked;
    };
    // A closed gate leaves no mark, so the check is not used up for that day. The forced case
    // leaves none either, although it recommends.
    const Case cases[] = {
        {"switched off", [this] { preferences->setBool(Key::kEnabledKey, false); }, false, false},
        {"shown later", [this] { preferences->setString(Key::kShowAfterKey, QStringLiteral("2025-03-20T00:00:00.000")); }, false, false},
        {"a show-after that is no time is ignored", [this] { preferences->setString(Key::kShowAfterKey, QStringLiteral("soon")); }, true, true},
        {"nothing before February: not complete", [this] { db->execute(QStringLiteral("DELETE FROM expenses WHERE date < ?"), {at(2025, 2, 1, 0).toMSecsSinceEpoch()}); }, false, false},
        {"nothing since March: not complete", [this] { db->execute(QStringLiteral("DELETE FROM expenses WHERE date >= ?"), {at(2025, 3, 1, 0).toMSecsSinceEpoch()}); }, false, false},
        {"nothing counted in February", [this] { db->execute(QStringLiteral("UPDATE expenses SET is_excluded_from_budget = 1 WHERE date BETWEEN ? AND ?"), {at(2025, 2, 1, 0).toMSecsSinceEpoch(), at(2025, 2, 28, 23).toMSecsSinceEpoch()}); }, false, false},
        {"forced with nothing recorded", [this] { db->execute(QStringLiteral("DELETE FROM expenses")); preferences->setBool(Key::kForceShowKey, true); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the same preferences and expenses. arrange() runs last because
        // several cases delete or change the rows recorded just before it.
        db->execute(QStringLiteral("DELETE FROM expenses"));
        for (const QString& key : {Key::kEnabledKey, Key::kShowAfterKey, Key::kLastCheckedKey, Key::kForceShowKey}) preferences->remove(key);
        recordAroundFebruary();
        addExpense(300000, at(2025, 2, 14));
        c.arrange();
        EXPECT_EQ(recommendation().has_value(), c.wantRecommendation);
        EXPECT_EQ(preferences->contains(Key::kLastCheckedKey), c.wantMarked);
    }
}

TEST_F(RecommendationTest, InJanuaryLastMonthIsDecemberOfTheYearBefore) {
    clock.setNow(at(2025, 1, 20));
    addExpense(1000, at(2024, 11, 30));
    // The last hour of December and the first hour of January test the month's edges across the
    // change of year. The expenses in November and January are what make December count as
    // complete.
    addExpense(200000, at(2024, 12, 31, 23));
    addExpense(1000, at(2025, 1, 1, 0));
    EXPECT_TRUE(service->isLastMonthComplete().value());
    EXPECT_EQ(recommendation(), BudgetRecommendation{false});
}

}  // namespace
}  // namespace quillet
