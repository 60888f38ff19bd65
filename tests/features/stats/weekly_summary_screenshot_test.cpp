/*
 * Paints the weekly summary widgets and saves them as PNG files for people to look at; no image is
 * compared with a stored one. The first test builds the chart and the day sheet from fixed data,
 * in each language and theme. The second puts expenses in the ledger and walks the whole page from
 * a loaded week to its day sheet and back to an empty week. What can fail is the saving, the
 * waiting for a state, or Korean text left in another language. Both fill the shared category
 * cache first and reset it at the end.
 */
#include "stats_test_env.h"
#include "held_weekly_source.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "features/stats/presentation/desktop/desktop_weekly_summary_screen.h"
#include "features/stats/presentation/weekly_summary_providers.h"
#include "features/stats/presentation/weekly_summary_view_model.h"
#include "support/scratch_preferences.h"
#include "widgets/sheet_frame.h"
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"
#include "features/stats/presentation/widgets/weekly_bar_chart.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QToolButton>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Places an expense on 15 April 2025 at twenty past the given hour, local time. Store names are
// decoded as UTF-8 because some are Korean, while category ids are plain ASCII.
Expense screenshotExpense(const char* store, double amount, const char* category, int hour, bool excluded = false) {
    Expense expense;
    expense.store = QString::fromUtf8(store);
    expense.amount = amount;
    expense.categoryId = QString::fromLatin1(category);
    expense.date = QDateTime(QDate(2025, 4, 15), QTime(hour, 20)).toMSecsSinceEpoch();
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// Renders the weekly bar chart (a selected day, today, no-spend days and a
// tooltip) and the day sheet (with rows and empty) in the three languages and
// both themes under screenshots/weekly_summary, each language with its own
// currency. Nothing of the Japanese or English forms may stay Korean.
TEST(WeeklySummaryScreenshotTest, RendersTheChartAndTheDaySheetInEveryLanguage) {
    // The folder is relative to the working directory of the test run, and mkpath also succeeds
    // when it already exists.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/weekly_summary"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Wednesday 16 April lies inside the charted week, so one of the seven bars is today's.
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                   Category{.id = "cafe", .name = "Café", .emoji = "local_cafe"},
                                   Category{.id = "other", .name = "기타", .emoji = "more_horiz"}});
    // Category and store names belong to the user and stay Korean in every language, so the search
    // for leftover Korean has to pass over them.
    const QStringList userData{QStringLiteral("식비"), QStringLiteral("기타"), QStringLiteral("김밥천국"), QStringLiteral("스타벅스")};
    const struct {
        const char* code;
        const char* currency;
    } currencies[] = {{"ko", "KRW"}, {"ja", "JPY"}, {"en", "USD"}};
    for (const auto& [language, code] : kScreenshotLanguages) {
        // The currency is looked up by language code, and a language without an entry in the table
        // falls back to won.
        const char* currencyCode = "KRW";
        for (const auto& entry : currencies)
            if (QString::fromLatin1(entry.code) == QString::fromLatin1(code)) currencyCode = entry.currency;
        const std::shared_ptr<const CurrencyConfig> currency = CurrencyConfig::fromCode(QString::fromLatin1(currencyCode));
        for (const bool dark : {false, true}) {
            // Language and theme are set before any widget is built, so that texts and colours
            // picked up in a constructor are already the right ones.
            ScopedLanguage scoped(language);
            AppTheme::apply(*qApp, dark);
            ProviderContainer container{{currencyConfigProvider.overrideWithValue(currency)}};
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            // ASSERT_TRUE returns from this lambda only, which is why it has no return value;
            // after a failed save the test goes on with the next picture.
            const auto save = [&](QWidget& widget, const QString& name) {
                // Lets pending layout and paint events run, so the grab shows the finished widget.
                QApplication::processEvents();
                ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
                // In the Korean run Korean text is expected everywhere, so there is nothing to
                // search for.
                if (language != AppLanguage::Korean)
                    EXPECT_EQ(koreanOutsideUserData(widget, userData), QStringList()) << name.toStdString() << " " << code;
            };

            QList<DailyExpenseData> week;
            const qint64 amounts[] = {12300, 45800, 8000, 0, 0, 0, 0};
            const int counts[] = {3, 5, 1, 0, 0, 0, 0};
            // Both arrays run from Monday 14 April, and index 3 to 6 are the days without
            // spending.
            for (int i = 0; i < 7; ++i) week.append({QDate(2025, 4, 14 + i).startOfDay(), amounts[i], counts[i]});
            QWidget host;
            host.setObjectName(QStringLiteral("desktopPageHost"));
            auto* layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 16, 0, 16);
            // The chart is a child of the host on the stack and is deleted together with it, so
            // the bare pointer needs no delete.
            auto* chart = new WeeklyBarChart(week, {}, 1, currency->symbol(), currency->locale(), &host);
            layout->addWidget(chart);
            // The extra 32 makes up for the layout's top and bottom margins of 16 each, so the
            // chart gets its full hinted height.
            host.resize(640, chart->sizeHint().height() + 32);
            host.show();
            // The bar areas are only reliable after the host has been shown and laid out, and the
            // hover position below is read from them.
            QApplication::processEvents();
            QMouseEvent hover(QEvent::MouseMove, chart->barTouchArea(0).center(), chart->mapToGlobal(chart->barTouchArea(0).center()),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            // Delivers the move straight to the chart, so the tooltip does not depend on where the
            // real pointer is. sendEvent returns after handling, so an event on the stack is
            // enough.
            QApplication::sendEvent(chart, &hover);
            // Without this check a picture lacking its tooltip would still be saved and pass.
            ASSERT_EQ(chart->tooltipDay(), 0);
            save(host, QStringLiteral("weekly_bar_chart"));

            // The rows differ on purpose: a fractional amount, a category id missing from the
            // cache, and an expense excluded from the budget.
            const QList<Expense> day{screenshotExpense("김밥천국", 8500, "food", 12),
                                     screenshotExpense("스타벅스", 5600.5, "cafe", 15),
                                     screenshotExpense("Bookshop", 31700, "gone", 19, /*excluded=*/true)};
            DailyExpenseBottomSheet sheet(container, QDate(2025, 4, 15).startOfDay(), day, [] {});
            sheet.setScreenHeight(800);
            sheet.resize(560, sheet.sizeHint().height());
            sheet.show();
            save(sheet, QStringLiteral("daily_expense_sheet"));
            DailyExpenseBottomSheet empty(container, QDate(2025, 4, 17).startOfDay(), {}, [] {});
            empty.resize(560, empty.sizeHint().height());
            empty.show();
            save(empty, QStringLiteral("daily_expense_sheet_empty"));
        }
    }
    // Cache and theme outlive the test. The loop ends on the dark theme, so the light one has to
    // be put back for whatever runs next in this process.
    CategoryService::resetCacheForTesting();
    AppTheme::apply(*qApp, false);
}


// Renders the weekly summary page (a week with spending against the week
// before, then the day sheet of a tapped bar, then a week without spending)
// in the three languages under screenshots/weekly_summary, each language
// with its own currency.
class WeeklySummaryPageScreenshotTest : public StatsLedgerTest {};

TEST_P(WeeklySummaryPageScreenshotTest, RendersThePageInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/weekly_summary"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                   Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"},
                                   Category{.id = "transport", .name = "교통", .emoji = "directions_bus"},
                                   Category{.id = "shopping", .name = "쇼핑", .emoji = "shopping_bag"}});
    // The four rows from 14 to 16 April sum to 71,700 against 32,000 on the 9th, so the page has a
    // rise to show. Tuesday the 15th holds two of them, which gives its day sheet more than one
    // row.
    addSpends({{12300, at(2025, 4, 14, 8), "food"},
               {45800, at(2025, 4, 15, 19), "shopping"},
               {5600, at(2025, 4, 15, 15), "cafe"},
               {8000, at(2025, 4, 16, 9), "transport"},
               {32000, at(2025, 4, 9, 12), "food"}});
    const QStringList userData{QStringLiteral("식비"), QStringLiteral("카페"), QStringLiteral("교통"), QStringLiteral("쇼핑"),
                               QStringLiteral("Mart")};
    const struct {
        AppLanguage language;
        const char* code;
        const char* currency;
    } languages[] = {{AppLanguage::Korean, "ko", "KRW"}, {AppLanguage::Japanese, "ja", "JPY"}, {AppLanguage::English, "en", "USD"}};
    for (const auto& entry : languages) {
        ScopedLanguage scoped(entry.language);
        auto source = std::make_shared<HeldWeeklySource>();
        // Each language gets its own container, source and preferences, so nothing loaded or
        // stored for one carries over to the next.
        ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
                                     currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(entry.currency))),
                                     weeklySummaryServiceProvider.overrideWith(
                                         [source](Ref&) { return std::make_shared<WeeklySummaryService>(source); })}};
        const auto save = [&](QWidget& widget, const QString& name) {
            QApplication::processEvents();
            // These names have no theme part, as in weekly_summary_page_ko.png, because the page
            // is painted in one theme only.
            ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(entry.code))));
            if (entry.language != AppLanguage::Korean)
                EXPECT_EQ(koreanOutsideUserData(widget, userData), QStringList()) << name.toStdString() << " " << entry.code;
        };
        {
            // The screen lives in its own block, so it is gone before the container it refers to.
            DesktopWeeklySummaryScreen screen(container);
            screen.resize(1100, 860);
            screen.show();
            // The chart pointer stays null until the week has loaded, so it serves as the signal
            // that the page is ready.
            ASSERT_TRUE(processEventsUntil([&] { return screen.chart() != nullptr; }));
            save(screen, QStringLiteral("weekly_summary_page"));

            // Sends the intent to the view model instead of clicking. Index 1 and the date have to
            // name the same day, Tuesday of the week that starts on the 14th.
            awaitTask(screen.viewModel().onIntent(TapDailyBar{1, at(2025, 4, 15)}));
            SheetFrame* sheet = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                // The cast is unchecked and relies on the dialog of this name being a SheetFrame.
                // Before the dialog exists the search gives null, which the next line handles.
                sheet = static_cast<SheetFrame*>(screen.window()->findChild<QDialog*>(QStringLiteral("dailyExpenseSheetDialog")));
                return sheet && sheet->isVisible();
            }));
            save(*sheet, QStringLiteral("weekly_summary_day_sheet"));
            // The sheet is closed and its events are handled before the page behind it is used
            // again.
            sheet->reject();
            QApplication::processEvents();

            screen.previousButton()->click();
            ASSERT_TRUE(processEventsUntil([&] { return screen.chart() != nullptr; }));
            // The first step back reaches 7-13 April, which still has the 32,000; only the second,
            // 31 March to 6 April, is without spending. Each click waits for its chart before the
            // next.
            screen.previousButton()->click();
            ASSERT_TRUE(processEventsUntil([&] { return screen.chart() != nullptr; }));
            save(screen, QStringLiteral("weekly_summary_page_empty_week"));
        }
        // Runs events left over from closing the screen while the container and the source are
        // still alive.
        QApplication::processEvents();
    }
    CategoryService::resetCacheForTesting();
}

// One zone is enough here, since the page is made to be looked at and the zone rules have their
// own tests.
INSTANTIATE_TEST_SUITE_P(Seoul, WeeklySummaryPageScreenshotTest, ::testing::Values("Asia/Seoul"));

}  // namespace
}  // namespace quillet::test
