/*
 * Paints the embedded report screen into PNG files, two for each language, from one fixed set of
 * data. The source is shared by all rounds, while language, currency, container and screen are
 * made anew in each. Within a round the main report is saved first, then the same screen is
 * switched to the custom budget and saved again. Besides writing images, the test fails when
 * Korean text appears in a Japanese or English screen outside the listed user names.
 */
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::lastMoment;
using test::ok;

// Renders the main report and a custom budget's report in the three
// languages, so that a person can look at them under the build folder. In
// Japanese and English, with the yen and the dollar, no Korean shows but the
// user's own names.
TEST(BudgetReportScreenshotTest, RendersTheMainAndACustomReportInEveryLanguage) {
    // Relative to the working directory of the test run, so the images land wherever it is
    // started.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/budget_report"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    auto source = std::make_shared<test::DeferredReportSource>();
    const QDate first(2025, 4, 1);
    source->cycles = ok(QList<BudgetCycle>{{QDate(2025, 3, 1).startOfDay(), lastMoment({2025, 3, 31}), 1, false},
                                           {first.startOfDay(), lastMoment({2025, 4, 30}), 1, false}});
    source->review = [](const BudgetCycle&) {
        MonthlyReviewEntity review;
        review.totalBudget = 1000000;
        review.totalSpent = 640000;
        return Result<MonthlyReviewEntity>(ok(review));
    };
    Category food{QStringLiteral("food"), QStringLiteral("식비"), QStringLiteral("restaurant")};
    Category cafe{QStringLiteral("cafe"), QStringLiteral("카페"), QStringLiteral("local_cafe")};
    source->categories = ok(QList<Category>{food, cafe});
    // Food has spent 420000 of 400000 and cafe 40000 of 100000, so the picture has one row over
    // its budget and one under.
    source->categoryBudgets = ok(QList<CategoryBudgetEntity>{
        CategoryBudgetEntity::of(QStringLiteral("food"), QStringLiteral("식비"), QStringLiteral("restaurant"), 400000, 420000),
        CategoryBudgetEntity::of(QStringLiteral("cafe"), QStringLiteral("카페"), QStringLiteral("local_cafe"), 100000, 40000)});
    CustomBudgetPeriodSpending spending;
    // The two amounts add up to the review's 640000, and the shares are 420000 / 640000 and 220000
    // / 640000, rounded.
    spending.categorySpends = {{QStringLiteral("food"), 420000, 0.66}, {QStringLiteral("cafe"), 220000, 0.34}};
    // Covers 1 to 15 April, up to the clock's day. The formula varies the amounts without chance,
    // so every run paints the same: 10000 on day 0, 17919 on day 1, and 13352 on day 8, where the
    // remainder wraps. All stay from 10000 to 69999.
    for (int day = 0; day < 15; ++day)
        spending.dailySpends << CustomBudgetDailySpend{first.addDays(day).startOfDay(), 10000 + (day * 7919) % 60000};
    source->spending = ok(spending);
    CustomBudgetEntity trip;
    trip.id = QStringLiteral("trip");
    trip.name = QStringLiteral("Trip");
    trip.emoji = QStringLiteral("flight");
    source->customBudgets = ok(QList<CustomBudgetEntity>{trip});
    source->status = [](const QString&, const std::optional<QDateTime>&) {
        CustomBudgetStatusEntity status;
        status.periodStart = QDate(2025, 4, 1).startOfDay();
        status.periodEnd = lastMoment({2025, 4, 30});
        status.amount = 500000;
        // The negative carry-over lowers what is available to 470000, of which 90000 is left after
        // the spending.
        status.carryOver = -30000;
        status.usedAmount = 380000;
        return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>(status)));
    };

    // Names the Korean check lets through. A Korean name added to the data above has to be added
    // here too.
    const QStringList userData{QStringLiteral("식비"), QStringLiteral("카페"), QStringLiteral("Trip")};
    // Matched by position with kScreenshotLanguages, so the two must keep the same order and
    // length.
    const char* const currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        const QString currency = QString::fromLatin1(currencies[index++]);
        // Set before the screen is built and declared before it, so the language holds until the
        // screen is destroyed at the end of the round.
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        ProviderContainer container{std::vector<Override>{
            budgetReportSourceProvider.overrideWith(
                [source](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                    std::shared_ptr<BudgetReportSource> held = source;
                    co_return held;
                }),
            dashboardViewModelProvider.overrideWith(
                [](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
            currencyFormatterProvider.overrideWithValue(
                std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(currency))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(currency))}};
        BudgetReportScreen screen(container, nullptr, {.embedded = true});
        // 760 is also the maximum width the desktop wrapper gives this screen.
        screen.resize(760, 2000);
        screen.show();
        const auto save = [&](const QString& name) {
            // One pass is not enough: a released answer can lead to further calls and repaints.
            // Deferred deletes are sent explicitly because processEvents leaves them queued here,
            // and replaced widgets should be gone before the grab.
            for (int i = 0; i < 6; ++i) {
                source->releaseAll();
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // A failed assertion returns from this lambda only, so the remaining images are still
            // attempted.
            ASSERT_TRUE(screen.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            if (language != AppLanguage::Korean) {
                EXPECT_EQ(test::koreanOutsideUserData(screen, userData), QStringList()) << name.toStdString() << code;
            }
        };
        save(QStringLiteral("budget_report_main"));
        // Starts the custom budget's load on the same screen; the releases inside save() bring it
        // to its end.
        screen.selectBudget(QStringLiteral("trip"));
        save(QStringLiteral("budget_report_custom"));
    }
}

}  // namespace
}  // namespace quillet
