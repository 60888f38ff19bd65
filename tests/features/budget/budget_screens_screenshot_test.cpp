/*
 * Builds the budget widgets on in-memory stores and a fixed clock, and saves a picture of each for
 * every entry of kScreenshotLanguages. The stores are made once and shared by all the passes,
 * while the provider container, the language and the widgets are made anew in each pass. Widgets
 * that load their data are waited for before the picture is taken. Beyond the loading checks and
 * the writing of the files nothing is asserted about the look, so a layout change does not fail
 * the test.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/category_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"
#include "features/budget/presentation/desktop/custom_budget_rollover_sheet.h"
#include "features/category/data/category_store_provider.h"
#include "in_memory_ledger_stores.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the category budget screen, the custom budget edit sheet with a
// flagged field, custom budget cards and the carry-over history in the three
// languages, so that a person can look at them under the build folder.
TEST(BudgetScreensScreenshotTest, RendersTheBudgetScreensInEveryLanguage) {
    // Resolved against the working directory of the test process, so the pictures land wherever
    // the test is started from.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/budget"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The date lies inside the budget period of 21 March to 20 April used below and before the 1
    // July start of the last card's budget, so the dates in the pictures stay consistent.
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    using test::ledgerCategory;
    // The rows differ on purpose: one has no number at all and one has a name that must be cut
    // short. The id "cafe" is the one the custom budget below refers to.
    const QList<Category> categories{ledgerCategory("food", "식비", 300000, true, "restaurant"),
                                     ledgerCategory("cafe", "카페", 50000, false, "local_cafe"),
                                     ledgerCategory("pets", "반려동물", std::nullopt, false, "pets"),
                                     ledgerCategory("trip", "A category name far too long for its row", 1200000, false, "flight")};
    auto categoryStore = std::make_shared<test::InMemoryCategoryStore>(categories);
    auto reportSource = std::make_shared<test::InMemoryBudgetReportSource>();
    // Each entry carries its result into the next one: 100000 - 80000 leaves 20000, then 20000 +
    // 100000 - 150000 gives -30000, then -30000 + 100000 - 70000 gives 0. Change one entry and the
    // following ones must change with it. The key "b" must match the id given to the rollover
    // sheet.
    reportSource->histories["b"] = {test::rolloverEntry({2024, 12, 21}, {2025, 1, 20}, 100000, 80000, 0, 20000),
                                    test::rolloverEntry({2025, 1, 21}, {2025, 2, 20}, 100000, 150000, 20000, -30000),
                                    test::rolloverEntry({2025, 2, 21}, {2025, 3, 20}, 100000, 70000, -30000, 0)};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        // Set before any widget is built and kept until the pass ends, so that all texts of one
        // pass are in one language.
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        // Locale and currency stay Korean in every pass, so number formats do not vary with the
        // language under test. Both factories ignore the ledger they are asked for and hand out
        // the shared stores.
        ProviderContainer container{
            {appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
             currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
             sharedCategoryStoreFactoryProvider.overrideWithValue(
                 [categoryStore](ProviderContainer&, const QString&, const QList<DefaultCategory>&)
                     -> std::shared_ptr<CategoryStore> { return categoryStore; }),
             sharedBudgetReportSourceFactoryProvider.overrideWithValue(
                 [reportSource](Ref&, const QString&) -> std::shared_ptr<BudgetReportSource> {
                     return reportSource;
                 })}};
        // Lets pending layout and paint events run before the grab. The assertion leaves only this
        // lambda, so a picture that cannot be written fails the test but the remaining ones are
        // still made.
        const auto save = [&](QWidget& widget, const QString& name) {
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
        };

        {
            CategoryBudgetSettingsBody body(container, LedgerRef::shared("group-1"));
            body.resize(720, 640);
            body.show();
            // Without this wait the picture could show the loading state instead of the
            // categories.
            ASSERT_TRUE(test::processEventsUntil(
                [&] { return std::holds_alternative<CategoryBudgetSettingsLoaded>(body.viewModel()->state()); }));
            save(body, QStringLiteral("category_budget_screen"));
        }
        // The block above has closed, so the body is already destroyed when the container runs its
        // pending disposals.
        container.flushDisposals();

        CustomBudgetEntity budget;
        budget.id = QStringLiteral("b");
        budget.name = QStringLiteral("Allowance");
        budget.emoji = QStringLiteral("savings");
        budget.amount = 100000;
        budget.categoryIds = {QStringLiteral("cafe")};
        budget.startDate = QDateTime(QDate(2025, 3, 21), QTime(0, 0));
        budget.rolloverEnabled = true;
        {
            // No budget is passed, so the sheet opens as for a new one.
            CustomBudgetEditSheet sheet(categories, std::nullopt);
            sheet.resize(560, 760);
            sheet.show();
            // The object names here and below must match those set in the sheet, since findChild
            // returns null for an unknown name and the result is used directly.
            sheet.findChild<QLineEdit*>("custom_budget_name")->setText(QStringLiteral("Allowance"));
            sheet.save();  // no amount: the amount field is flagged
            // Jumps to the 120 ms mark of the shake, so the picture shows the field in movement
            // without a real wait.
            sheet.findChild<QVariantAnimation*>("custom_budget_shake")->setCurrentTime(120);
            save(sheet, QStringLiteral("custom_budget_edit_flagged"));
            sheet.findChild<QVariantAnimation*>("custom_budget_shake")->stop();
        }
        {
            CustomBudgetEditSheet sheet(categories, budget);
            sheet.resize(560, 760);
            sheet.show();
            save(sheet, QStringLiteral("custom_budget_edit_existing"));
        }
        {
            // Declared before the cards' parent and therefore destroyed after it, so the formatter
            // outlives every card that was given it.
            const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
            QWidget cards;
            cards.resize(520, 420);
            auto* layout = new QVBoxLayout(&cards);
            CustomBudgetStatusEntity status;
            status.budget = budget;
            status.periodStart = QDateTime(QDate(2025, 3, 21), QTime(0, 0));
            status.periodEnd = QDateTime(QDate(2025, 4, 20), QTime(23, 59, 59, 999));
            status.amount = 100000;
            // By the sum used in the history, 100000 - 20000 - 90000 = -10000, so this card shows
            // an overspent period. The second card has 100000 + 15000 - 30000 = 85000 left.
            status.carryOver = -20000;
            status.usedAmount = 90000;
            layout->addWidget(new CustomBudgetCard({budget, status}, won, {}, &cards));
            status.carryOver = 15000;
            status.usedAmount = 30000;
            layout->addWidget(new CustomBudgetCard({budget, status}, won, {}, &cards));
            // Starts after the clock's date, so there is no current period and the card gets no
            // status.
            CustomBudgetEntity later = budget;
            later.id = QStringLiteral("later");
            later.name = QStringLiteral("Summer trip");
            later.emoji = QStringLiteral("flight");
            later.startDate = QDateTime(QDate(2025, 7, 1), QTime(0, 0));
            layout->addWidget(new CustomBudgetCard({later, std::nullopt}, won, {}, &cards));
            layout->addStretch(1);
            cards.show();
            save(cards, QStringLiteral("custom_budget_cards"));
        }
        {
            CustomBudgetRolloverSheet sheet(container, QStringLiteral("b"), LedgerRef::shared("group-1"));
            sheet.resize(460, 360);
            sheet.show();
            // The history is loaded after the sheet is shown; the picture waits until that load
            // has ended.
            ASSERT_TRUE(test::processEventsUntil([&] { return sheet.isSettled(); }));
            save(sheet, QStringLiteral("custom_budget_rollover"));
        }
    }
}

}  // namespace
}  // namespace quillet
