#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/domain/budget_report_source.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"
#include "features/shared_ledger/domain/shared_daily_budget_service.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include "shared_budget_test_env.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The report's own reads of one cycle, until the shared report source is
// built; today's figures come from the group's daily budget.
class OneCycleReportSource : public BudgetReportSource {
public:
    explicit OneCycleReportSource(BudgetCycle cycle) : _cycle(std::move(cycle)) {}
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override { co_return Success<QList<BudgetCycle>>{{_cycle}}; }
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle) override {
        MonthlyReviewEntity review;
        review.year = 2025;
        review.month = 4;
        review.totalBudget = 300000;
        review.totalSpent = 26200;
        co_return Success<MonthlyReviewEntity>{review};
    }
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle) override {
        co_return Success<std::optional<QSet<QString>>>{std::nullopt};
    }
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return Success<QList<Category>>{{}}; }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle) override {
        co_return Success<QList<CategoryBudgetEntity>>{{}};
    }
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override { co_return Success<QList<CustomBudgetEntity>>{{}}; }
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString, std::optional<QDateTime>) override {
        co_return Success<std::optional<CustomBudgetStatusEntity>>{std::nullopt};
    }
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList, QDateTime, QDateTime) override {
        co_return Success<CustomBudgetPeriodSpending>{{}};
    }
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString) override {
        co_return Success<QList<CustomBudgetRolloverEntry>>{{}};
    }

private:
    BudgetCycle _cycle;
};

class SharedBudgetReportRouteTest : public test::SharedBudgetTestBase {};

TEST_F(SharedBudgetReportRouteTest, TheSharedReportRouteShowsTheGroupsDailyFiguresInEveryLanguage) {
    test::ScopedTimeZone zone("Asia/Seoul");
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_budget_report"));
    ASSERT_TRUE(QDir().mkpath(shots));
    // A rolling daily budget of 10,000 a day in April; 25,000 spent yesterday, 1,200 today.
    ASSERT_TRUE(await(budgets->saveDailyBudget(group, 10000, true, 1, false, std::nullopt)).isSuccess());
    putRemote(remoteRow(QStringLiteral("e-yesterday"), QDateTime(QDate(2025, 4, 9), QTime(19, 0)).toMSecsSinceEpoch(),
                        QStringLiteral("Mart"), 25000));
    putRemote(remoteRow(QStringLiteral("e-today"), QDateTime(QDate(2025, 4, 10), QTime(8, 0)).toMSecsSinceEpoch(),
                        QStringLiteral("Cafe"), 1200));
    const BudgetCycle cycle = SharedDailyBudgetService::cycleFor(await(budgets->getBudget(group)).value(), clock.now().toLocalTime());
    test::TempDir folder;
    const char* currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        ProviderContainer container{std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<Preferences>(folder.file(QStringLiteral("prefs_%1.json").arg(QString::fromLatin1(code))))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currencies[index++]))),
            sharedBudgetRepositoryProvider.overrideWithValue(std::shared_ptr<SharedBudgetRepository>(budgets)),
            sharedExpenseRepositoryProvider.overrideWithValue(
                std::shared_ptr<SharedExpenseRepository>(repository.get(), [](auto*) {})),
            sharedBudgetReportSourceFactoryProvider.overrideWithValue(SharedBudgetReportSourceFactory(
                [cycle](ProviderContainer&, const QString&) { return std::make_shared<OneCycleReportSource>(cycle); })),
        }};
        const ScreenFactory registry = DesktopScreenRegistry().factory();
        DesktopNavigator navigator(container, [&registry](const PageContext& context) -> QWidget* {
            if (context.page.screen == QStringLiteral("SharedBudgetReportScreen")) return registry(context);
            return new QWidget;
        });
        navigator.resize(1000, 1400);
        navigator.show();
        navigator.go(QStringLiteral("/"));
        navigator.push(QStringLiteral("/shared/budget/report?groupId=") + group);
        BudgetReportScreen* screen = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] { return (screen = dynamic_cast<BudgetReportScreen*>(navigator.topScreen())); }))
            << code;
        const auto valueOf = [&](const char* name) {
            auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("_value"));
            return label ? label->text() : QString();
        };
        // Ten days allotted (100,000) less 25,000 spent before today, less today's 1,200.
        ASSERT_TRUE(test::processEventsUntil([&] { return valueOf("budget_calc_available_today").contains(QStringLiteral("73,800")); }))
            << code << ": " << valueOf("budget_calc_available_today").toStdString();
        EXPECT_TRUE(valueOf("budget_calc_spent_today").contains(QStringLiteral("1,200"))) << code;
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("budget_calc_fallback")));
        test::processEventsUntil([] { return false; }, 450);  // the page's 300 ms slide has ended
        const QString file = QStringLiteral("%1/shared_budget_report_%2.png").arg(shots, QString::fromLatin1(code));
        ASSERT_TRUE(navigator.grab().toImage().save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace quillet
