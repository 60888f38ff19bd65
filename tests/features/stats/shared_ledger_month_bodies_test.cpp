// The statistics bodies of a shared month in the application's own
// container: the shared-ledger data installed as at start-up, the real
// sources over the development backend, the partner writing from the phone,
// the product clock standing on Friday 15 March 2024, noon.
#include "features/shared_ledger/shared_income_fixture.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "core/shell/shell_providers.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/account/data/auth_repository.h"
#include "features/share_card/presentation/widgets/share_card_sheet.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/income_cycle_sections.h"
#include "features/stats/presentation/desktop/income_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_summary_header.h"
#include "features/stats/presentation/desktop/monthly_report_content.h"
#include "features/stats/presentation/desktop/monthly_report_sections.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/category_pie_chart.h"
#include "features/stats/presentation/widgets/category_pie_compare_toggle_chip.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "features/stats/presentation/widgets/income_weekly_report.h"
#include "features/stats/presentation/widgets/ledger_summary_card.h"
#include "features/stats/presentation/widgets/other_categories_sheet.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "support/log_capture.h"
#include "support/recorded_analytics.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "support/painted_texts.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

// Built in the machine's local time zone; without an hour it is midnight, the start of the day.
QDateTime localTime(int year, int month, int day, int hour = 0) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// Notes, at each push, whether an "Other categories" sheet was still open.
class SheetWatchingNavigator : public RecordingNavigator {
public:
    // Gets one entry per push, in the order of the pushes.
    QList<bool> sheetOpenAtPush;
    void push(const QString& location, const QVariant& extra) override {
        bool open = false;
        // Visibility is checked besides the name, because a closed sheet can stay among the
        // top-level widgets until it is deleted. The scan runs before the push is passed on, so it
        // shows the state at the moment of navigation.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("other_categories_sheet") && top->isVisible()) open = true;
        sheetOpenAtPush << open;
        RecordingNavigator::push(location, extra);
    }
};

// Seeds one shared group with categories, expenses and incomes around the fixed date, then builds
// the application container over that backend. The tests open a statistics body with open(), wait
// until its sections show, and compare them with the seeded rows. Changing a seeded amount or date
// therefore changes sums, slice counts and heatmap days in several tests at once.
class SharedLedgerMonthBodiesTest : public SharedIncomeFixture {
protected:
    void SetUp() override {
        // The base goes first, since the backend, the group and the partner used below come from
        // it.
        SharedIncomeFixture::SetUp();
        const char* const categories[][2] = {{"food", "식비"}, {"cafe", "카페"}, {"bus", "교통"}, {"shop", "쇼핑"}, {"gift", "선물"}};
        // Counts up in the order of the array, giving food 0 and gift 4.
        int order = 0;
        for (const auto& [id, name] : categories) {
            backend().writeRow(QStringLiteral("sync_shared_categories"),
                               Json{{"group_id", toStd(group)}, {"cloud_id", id}, {"name", name}, {"emoji", "restaurant"},
                                    {"sort_order", order++}, {"deleted_at", nullptr}});
        }
        // Salary is the group's single income category, so incomes with any other id, or with
        // none, end up in the unknown slice.
        backend().writeRow(QStringLiteral("sync_shared_income_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", "salary"}, {"name", "급여"}, {"icon_name", "payments"},
                                {"sort_order", 0}, {"is_seed", 0}, {"deleted_at", nullptr}});
        // March: five categories, so the fifth joins "Other"; February four; January none.
        expense(at(2024, 3, 2), 42000, "food");
        // Up to the 15th March holds 42000 + 9000 + 3000 + 18000 + 2500 = 74500. By size the order
        // is food, shop, cafe, bus, gift, which makes gift the one that gets grouped.
        expense(at(2024, 3, 4), 9000, "cafe");
        expense(at(2024, 3, 8), 3000, "bus");
        expense(at(2024, 3, 12), 18000, "shop");
        expense(at(2024, 3, 14), 2500, "gift");
        expense(at(2024, 3, 20), 99000, "food");  // after today
        expense(at(2024, 2, 5), 30000, "food");
        expense(at(2024, 2, 9), 7000, "cafe");
        expense(at(2024, 2, 12), 2000, "bus");
        expense(at(2024, 2, 20), 12000, "shop");
        income(at(2024, 3, 10, 9), 2500000, "salary");
        // The fractions show when rounding happens: 1000.4 + 2000.4 = 3000.8 gives 3001 if the day
        // is summed first, but 3000 if each income were rounded by itself.
        income(at(2024, 3, 12, 9), 1000.4, "");
        income(at(2024, 3, 12, 18), 2000.4, "gone");  // a category that is not the group's
        income(at(2024, 3, 20, 9), 500000, "salary");  // after today
        // This and the next income add up to zero, a month that has entries but nothing to draw in
        // a donut.
        income(at(2024, 2, 5, 9), 1000, "salary");
        income(at(2024, 2, 5, 10), -1000, "salary");

        // Built last, when the rows are already on the backend, so the first load of a test finds
        // the full seed.
        container = makeContainer(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("KRW"));
    }
    // Adds the locale and the currency to the signed-in overrides. Containers built within one
    // test are given the same preferences path, so a stored switch can carry over from one to the
    // next.
    std::unique_ptr<ProviderContainer> makeContainer(const QLocale& locale, const QString& currency) {
        std::vector<Override> overrides = signedInAppOverrides(prefsDir.path() + QStringLiteral("/prefs.json"));
        overrides.push_back(appLocaleProvider.overrideWithValue(locale));
        overrides.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(currency)));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void TearDown() override {
        // Lets queued events run while the container still exists; handlers that use it would
        // otherwise come too late.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        container.reset();
    }

    // Writes as the partner, not through the container under test, so the app learns of the row
    // only by reading the backend. It waits for the write to end, so the row is there when the
    // call returns.
    void expense(qint64 date, double amount, const char* category) {
        Json row = Json::object();
        row["shared_category_id"] = category;
        row["store"] = "Mart";
        row["amount"] = amount;
        row["date"] = date;
        row["items"] = "[]";
        await(partner->writeSharedRow(QStringLiteral("sync_shared_expenses"), group, row));
    }
    void income(qint64 date, double amount, const char* category) {
        Json row = Json::object();
        row["amount"] = amount;
        row["date"] = date;
        row["source"] = "Work";
        row["is_fixed_income"] = 0;
        // An empty string leaves the key out of the row altogether, which differs from an id such
        // as "gone" that names no category of the group.
        if (*category) row["shared_income_category_id"] = category;
        await(partner->writeSharedRow(QStringLiteral("sync_shared_incomes"), group, row));
    }
    // Resolved against the fake clock: with the clock on 15 March, March runs for 15 days so far
    // and February for its full 29. Ranges made before the clock is moved keep their old end.
    StatsPeriodRange month(int year, int number) const {
        return StatsPeriodService::resolve(StatsPeriodMode::monthly, localTime(year, number, 1), clock.now());
    }
    LedgerRef ledger() const { return LedgerRef::shared(group); }
    // The caller owns the content. The navigator is passed as a plain pointer and has to outlive
    // it, which is why the tests declare the navigator first. Without a ledger argument the seeded
    // group is opened.
    std::unique_ptr<LedgerStatsContent> open(StatsEntryType type, const StatsPeriodRange& range, Navigator* navigator,
                                             std::optional<LedgerRef> on = std::nullopt) {
        auto content = std::make_unique<LedgerStatsContent>(*container, on.value_or(ledger()), range, StatsPeriodMode::monthly, type,
                                                            navigator);
        content->resize(720, 1400);
        content->show();
        return content;
    }
    static bool sectionsShown(MonthlyReportContent* expense) {
        // The sections may not exist yet, so the null check has to come first. The loader is asked
        // too, because existing sections alone don't prove that the load for the wanted month has
        // ended.
        return expense->sections() && expense->sections()->isVisible() && !expense->loader()->isLoading();
    }
    // Unlike the expense version this says nothing about loading; a test that needs the final
    // figures must also wait for those, such as for two categories.
    static bool incomeSectionsShown(IncomeStatsContent* income) { return income->sections() && income->sections()->isVisible(); }
    // Several rounds, since handling one event can post another. It doesn't wait for a set time,
    // so slow replies and timers may still be outstanding afterwards.
    void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    ScopedLanguage korean{AppLanguage::Korean};
    FakeClock clock{localTime(2024, 3, 15, 12)};
    TempDir prefsDir;
    // Declared last and therefore destroyed first, before the clock, the language and the
    // preferences folder.
    std::unique_ptr<ProviderContainer> container;
};

// The links are read straight after opening, without waiting for a load, so they have to follow
// from the range and the ledger alone. The fixed id g1 takes the place of the seeded group so that
// the expected addresses can be written out in full.
TEST_F(SharedLedgerMonthBodiesTest, LinksOpenTheSearchOfTheMonthExactly) {
    RecordingNavigator navigator;
    const LedgerRef g1 = LedgerRef::shared(QStringLiteral("g1"));
    const auto march = open(StatsEntryType::expense, month(2024, 3), &navigator, g1);
    const auto february = open(StatsEntryType::expense, month(2024, 2), &navigator, g1);
    const auto marchIncome = open(StatsEntryType::income, month(2024, 3), &navigator, g1);
    // The texts are compared whole, so the order of the parameters and the encoding count too: a
    // space becomes %20 and a colon %3A. In the running month the expense links stop at today, the
    // 15th, while the income links go on to the 31st. The key for unknown income categories yields
    // a link without categoryIds.
    struct Case {
        QString got;
        QString expected;
    } cases[] = {
        {march->expenseContent()->cycleSearchUrl(QStringLiteral("food")),
         QStringLiteral("/expense/search?categoryIds=food&autoFocus=false&groupId=g1&cycleStart=2024-03-01T00%3A00%3A00.000"
                        "&cycleEnd=2024-03-15T23%3A59%3A59.999")},
        {february->expenseContent()->cycleSearchUrl(QStringLiteral("food")),
         QStringLiteral("/expense/search?categoryIds=food&autoFocus=false&groupId=g1&cycleStart=2024-02-01T00%3A00%3A00.000"
                        "&cycleEnd=2024-02-29T23%3A59%3A59.999")},
        {march->expenseContent()->cycleSearchUrl(QStringLiteral("eating out")),
         QStringLiteral("/expense/search?categoryIds=eating%20out&autoFocus=false&groupId=g1&cycleStart=2024-03-01T00%3A00%3A00.000"
                        "&cycleEnd=2024-03-15T23%3A59%3A59.999")},
        {marchIncome->incomeContent()->categorySearchUrl(QStringLiteral("salary")),
         QStringLiteral("/expense/search?autoFocus=false&mode=income&cycleStart=2024-03-01T00%3A00%3A00.000"
                        "&cycleEnd=2024-03-31T23%3A59%3A59.999&groupId=g1&categoryIds=salary")},
        {marchIncome->incomeContent()->categorySearchUrl(kIncomeUnknownCategoryKey),
         QStringLiteral("/expense/search?autoFocus=false&mode=income&cycleStart=2024-03-01T00%3A00%3A00.000"
                        "&cycleEnd=2024-03-31T23%3A59%3A59.999&groupId=g1")},
    };
    for (const Case& link : cases) EXPECT_EQ(link.got, link.expected);
    // Runs the events that opening three contents has queued, before they are destroyed.
    settle();
}

// Walks one content through March, February and January. The later steps build on the earlier
// ones: the analytics counts and the list of pushes run on through the whole test.
TEST_F(SharedLedgerMonthBodiesTest, TheExpenseMonthShowsItsSectionsInOrderAndItsTapsLeadToTheSearch) {
    RecordedAnalytics analytics;
    SheetWatchingNavigator navigator;
    const auto content = open(StatsEntryType::expense, month(2024, 3), &navigator);
    MonthlyReportContent* expense = content->expenseContent();
    EXPECT_NE(expense->findChild<QWidget*>(QStringLiteral("monthly_report_progress")), nullptr);  // the first frame
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense); }, 10000));
    settle();
    EXPECT_EQ(analytics.count(QStringLiteral("stats_section_viewed")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_section_viewed"))[0]["section"]), "monthly");

    MonthlyReportSections* sections = expense->sections();
    CategoryPieChart* pie = sections->pieChart();
    // The chart is handed all five categories and folds the surplus itself: four rows stand alone
    // and rest() holds the fifth.
    ASSERT_EQ(pie->options().categories.size(), 5);
    EXPECT_EQ(pie->options().categories.first().categoryId, QStringLiteral("food"));
    EXPECT_EQ(pie->options().categories.first().amount, 42000);  // the 20th is after today
    ASSERT_EQ(pie->rest().size(), 1);
    // The cycle spans the whole month although the amounts stop at today: 31 March plus a day less
    // a millisecond is 31 March, 23:59:59.999.
    EXPECT_EQ(sections->heatmap()->options().cycle.end, localTime(2024, 3, 31).addDays(1).addMSecs(-1));
    EXPECT_TRUE(sections->heatmap()->options().highlightOverspend);
    EXPECT_EQ(sections->paymentMethods()->scopeKey(), paymentMethodScopeFor(ledger()));
    EXPECT_EQ(sections->yearChart()->params().selectedYear, 2024);

    // A legend row, then the grouped remainder's sheet and its row.
    QTest::mouseClick(pie, Qt::LeftButton, {}, pie->rowRect(0).center());
    // Rows count from 0, so row 4 is the grouped one. It opens a sheet and pushes nothing by
    // itself.
    QTest::mouseClick(pie, Qt::LeftButton, {}, pie->rowRect(4).center());
    OtherCategoriesSheet* sheet = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The cast writes to the outer pointer at every widget, and a widget of another type would
        // set it back to null; returning at the first visible match keeps it valid.
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((sheet = dynamic_cast<OtherCategoriesSheet*>(top)) && sheet->isVisible()) return true;
        return false;
    }));
    sheet->findChild<QPushButton*>(OtherCategoriesSheet::rowKey(0))->click();
    // One push comes from the legend row, the other from the sheet's row.
    ASSERT_TRUE(processEventsUntil([&] { return navigator.pushed.size() == 2; }));
    EXPECT_EQ(navigator.pushed[0], expense->cycleSearchUrl(QStringLiteral("food")));
    EXPECT_EQ(navigator.pushed[1], expense->cycleSearchUrl(QStringLiteral("gift")));
    // False for both: the sheet has to be gone before the search opens, or it would lie over the
    // new page.
    EXPECT_EQ(navigator.sheetOpenAtPush, (QList<bool>{false, false}));
    const std::vector<Json> taps = analytics.named(QStringLiteral("stats_category_tapped"));
    ASSERT_EQ(taps.size(), 2u);
    // The event carries the name shown to the user, not the id, and its source tells the legend
    // from the sheet.
    EXPECT_EQ(jsonString(taps[0]["category_name"]), "식비");
    EXPECT_EQ(jsonString(taps[0]["source"]), "pie_chart");
    EXPECT_EQ(jsonString(taps[1]["category_name"]), "선물");
    EXPECT_EQ(jsonString(taps[1]["source"]), "category_list");

    // February (the month before) gives the compare data; the switch is the stored one.
    ASSERT_TRUE(processEventsUntil([&] { return pie->isCompareAvailable(); }));
    const std::shared_ptr<Preferences> preferences = container->read(sharedPreferencesProvider);
    // A switch that was never stored counts as off.
    EXPECT_FALSE(preferences->getBool(CompareToggleNotifier::kPreferenceKey).value_or(false));
    pie->options().onCompareToggle(false);  // the value the chart passes is ignored
    // Off before and called with false, the switch still ends up on: the handler flips the stored
    // value and the chart follows it.
    ASSERT_TRUE(processEventsUntil([&] { return preferences->getBool(CompareToggleNotifier::kPreferenceKey).value_or(false); }));
    EXPECT_TRUE(pie->isShowingCompare());

    // February has four categories: no grouped slice. January has none: no donut, the heatmap first.
    content->setRange(month(2024, 2));
    // The month check tells February's sections from March's, which may still be there right after
    // the change.
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense) && expense->sections()->month().date().month() == 2; }, 10000));
    EXPECT_EQ(expense->sections()->pieChart()->options().categories.size(), 4);
    EXPECT_TRUE(expense->sections()->pieChart()->rest().isEmpty());
    content->setRange(month(2024, 1));
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense) && expense->sections()->month().date().month() == 1; }, 10000));
    // Asks isHidden() because that reports the pie's own hidden state, where isVisible() would
    // also be false for a hidden parent.
    EXPECT_TRUE(expense->sections()->pieChart()->isHidden());
    settle();
    EXPECT_EQ(analytics.count(QStringLiteral("stats_section_viewed")), 3);  // once per month shown
}

// Follows the loader through a quiet reload, a year change, a failed reload and a replaced load.
// loadGeneration() goes up by one for each load started, so every stage first stores the number
// and then compares the difference.
TEST_F(SharedLedgerMonthBodiesTest, ReloadsAreQuietKeepTheContentAndDropWhatANewerLoadReplaced) {
    RecordingNavigator navigator;
    const auto content = open(StatsEntryType::expense, month(2024, 3), &navigator);
    MonthlyReportContent* expense = content->expenseContent();
    MonthlyReportLoader* loader = expense->loader();
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense); }, 10000));
    settle();

    // A data change: one quiet analysis, the sections stay the same widgets
    // throughout, and the month's window up to today is pulled once for it
    // and the summary together.
    const QString window = QStringLiteral("date=gte.%1&date=lt.%2").arg(at(2024, 3, 1, 0)).arg(at(2024, 3, 16, 0));
    // The window runs from 1 March up to but not including 16 March, which takes in the whole of
    // the 15th. A request counts when both its path and this part of its query match; adding the
    // boolean adds 1 or 0.
    const auto windowPulls = [&] {
        int pulls = 0;
        for (const auto& request : backend().requestLog().entries())
            pulls += request.path == QStringLiteral("/rest/v1/sync_shared_expenses") && request.query.contains(window);
        return pulls;
    };
    EXPECT_EQ(windowPulls(), 1);
    MonthlyReportSections* shown = expense->sections();
    int generation = loader->loadGeneration();
    notifyExpenseDataChanged(*container);
    // Checked before any event runs: a quiet reload must not bring up the progress view even for a
    // moment.
    EXPECT_FALSE(loader->isLoading());
    // The data change moves the version on, so the reload is done once the loader has caught up
    // with it.
    ASSERT_TRUE(processEventsUntil([&] { return loader->loadedVersion() == container->read(expenseDataVersionProvider); }, 10000));
    settle();
    EXPECT_EQ(loader->loadGeneration(), generation + 1);
    // Compares pointers: the same widget must live on, not an equal one built anew.
    EXPECT_EQ(expense->sections(), shown);
    // One pull from opening the month and one from the reload; a second reader pulling on its own
    // would make it 3.
    EXPECT_EQ(windowPulls(), 2);

    // Another year in the chart reloads nothing else.
    generation = loader->loadGeneration();
    // Calls what the chart itself calls when the user picks another year.
    shown->yearChart()->params().onYearChanged(2023);
    settle();
    EXPECT_EQ(shown->yearChart()->params().selectedYear, 2023);
    EXPECT_EQ(loader->loadGeneration(), generation);
    EXPECT_EQ(expense->sections(), shown);
    EXPECT_EQ(loader->month().date(), QDate(2024, 3, 1));

    // A failed quiet reload keeps the content, logs, and retries once a second later.
    LogCapture log;
    const int failing = backend().faults().inject(
        FaultRule{.kind = FaultKind::errorCode, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_shared_expenses"), .status = 503,
                  .code = QStringLiteral("PGRST000")});
    // The failure rule has no repeat limit, so it holds until it is removed by the id kept above.
    generation = loader->loadGeneration();
    notifyExpenseDataChanged(*container);
    ASSERT_TRUE(processEventsUntil([&] { return loader->isRetryScheduled(); }, 10000));
    EXPECT_TRUE(log.contains(QStringLiteral("[StatsTab] silent reload failed: ")));
    EXPECT_TRUE(expense->sections()->isVisible());
    // The failed attempt counts as a load, which makes the retry below the second one.
    EXPECT_EQ(loader->loadGeneration(), generation + 1);
    // Has to go before the clock moves on, or the retry would meet the same failure.
    backend().faults().remove(failing);
    // The retry is timed by the fake clock, so real waiting would not start it; moving on by 1000
    // ms does.
    clock.advance(1000);
    ASSERT_TRUE(processEventsUntil([&] { return !loader->isRetryScheduled(); }, 10000));
    EXPECT_EQ(loader->loadGeneration(), generation + 2);
    EXPECT_TRUE(expense->sections()->isVisible());

    // A data change while the progress view shows: no catch-up after the
    // visible load, and the late answer of the month left is dropped.
    backend().faults().inject(FaultRule{.kind = FaultKind::delay, .method = "GET",
                                        .pathPrefix = QStringLiteral("/rest/v1/sync_shared_expenses"), .delayMs = 600, .times = 2});
    // The delay covers the next two expense reads, so February's answer is still on its way when
    // the month changes again.
    content->setRange(month(2024, 2));
    // A change of month is a visible load, unlike the quiet reloads before.
    ASSERT_TRUE(loader->isLoading());
    // Stored after February's load has begun, so that load is not part of the difference checked
    // at the end.
    generation = loader->loadGeneration();
    notifyExpenseDataChanged(*container);
    content->setRange(month(2024, 3));
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense); }, 10000));
    // Real time, longer than the 600 ms delay, so that the late February answer has had its chance
    // to overwrite March.
    QTest::qWait(800);
    settle();
    EXPECT_EQ(loader->month().date(), QDate(2024, 3, 1));
    // The loader's data and the widgets are checked apart: either could have taken over the late
    // answer alone.
    EXPECT_EQ(loader->review()->startDate.date(), QDate(2024, 3, 1));
    EXPECT_EQ(expense->sections()->month().date(), QDate(2024, 3, 1));
    EXPECT_EQ(loader->loadGeneration(), generation + 2);  // the listener's and March's, no catch-up
}

// The refresh button and F5 stand for pulling the content down: what the
// partner wrote since comes in while the shown content stays.
TEST_F(SharedLedgerMonthBodiesTest, RefreshReadsTheBackendAgainWhileTheContentStays) {
    RecordingNavigator navigator;
    const auto expenses = open(StatsEntryType::expense, month(2024, 3), &navigator);
    MonthlyReportContent* body = expenses->expenseContent();
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(body); }, 10000));
    settle();
    MonthlyReportSections* shown = body->sections();
    // Written after the load has finished, so it can show up only through a fresh read. Food then
    // becomes 42000 + 7000 = 49000.
    expense(at(2024, 3, 13), 7000, "food");
    QTest::mouseClick(body->refreshButton(), Qt::LeftButton);
    EXPECT_FALSE(body->refreshButton()->isEnabled());  // until the quiet reload ends
    bool progressSeen = false;
    ASSERT_TRUE(processEventsUntil([&] {
        // Sampled at every pass of the wait, because a short flash of the progress view would be
        // over by the time the wait ends.
        progressSeen = progressSeen || body->loader()->isLoading();
        return shown->pieChart()->options().categories.first().amount == 49000;
    }, 10000));
    EXPECT_FALSE(progressSeen);
    EXPECT_EQ(body->sections(), shown);
    ASSERT_TRUE(processEventsUntil([&] { return body->refreshButton()->isEnabled(); }));

    const auto incomes = open(StatsEntryType::income, month(2024, 3), &navigator);
    IncomeStatsContent* incomeBody = incomes->incomeContent();
    // The two days are the 10th and the 12th; waiting for them makes sure the later change comes
    // from the refresh.
    ASSERT_TRUE(processEventsUntil([&] { return incomeSectionsShown(incomeBody) && incomeBody->sections()->heatmap()->days().size() == 2; }, 10000));
    IncomeCycleSections* incomeSections = incomeBody->sections();
    income(at(2024, 3, 12, 20), 1000, "salary");
    QTest::keyClick(incomeBody, Qt::Key_F5);
    bool emptied = false;
    ASSERT_TRUE(processEventsUntil([&] {
        // Remembers whether the sections were hidden at any pass, as progressSeen does for the
        // expenses.
        emptied = emptied || !incomeSections->isVisible();
        // Index 1 is the 12th: 1000.4 + 2000.4 + 1000 = 4000.8, rounded to 4001. value() returns a
        // default when the list is shorter, so an early pass is harmless.
        return incomeSections->heatmap()->days().value(1).amount == 4001;
    }, 10000));
    EXPECT_FALSE(emptied);
    EXPECT_EQ(incomeBody->sections(), incomeSections);
}

// The failure is in place before the content opens and so hits the first, visible load. Its
// message contains a marker word, which shows whether backend text gets through to the screen.
TEST_F(SharedLedgerMonthBodiesTest, AFailedVisibleLoadShowsTheFixedTextAndRetry) {
    backend().faults().inject(FaultRule{.kind = FaultKind::errorCode, .method = "GET", .pathPrefix = QStringLiteral("/rest/v1/sync_shared_expenses"),
                                        .status = 500, .code = QStringLiteral("XX000"), .message = QStringLiteral("secret detail")});
    RecordingNavigator navigator;
    const auto content = open(StatsEntryType::expense, month(2024, 3), &navigator);
    MonthlyReportContent* expense = content->expenseContent();
    QWidget* error = nullptr;
    // The lambda assigns the found widget to the outer pointer and its null test ends the wait.
    ASSERT_TRUE(processEventsUntil([&] { return (error = expense->findChild<QWidget*>(QStringLiteral("monthly_report_error"))); }, 10000));
    EXPECT_EQ(error->findChild<QLabel*>(QStringLiteral("monthly_report_error_text"))->text(), QStringLiteral("가계부 지출을 불러오지 못했어요."));
    for (const QLabel* label : error->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(QStringLiteral("secret")));
    // The error view offers its own retry, and the refresh button stays away until content is
    // back.
    EXPECT_FALSE(expense->refreshButton()->isVisibleTo(expense));
    // Cleared before the click, so the retry can succeed.
    backend().faults().clear();
    error->findChild<QPushButton*>(QStringLiteral("monthly_report_retry"))->click();
    // Retrying is a visible load: the progress state is there as soon as the click returns.
    EXPECT_TRUE(expense->loader()->isLoading());
    ASSERT_TRUE(processEventsUntil([&] { return sectionsShown(expense); }, 10000));
    EXPECT_TRUE(expense->refreshButton()->isVisibleTo(expense));
}

TEST_F(SharedLedgerMonthBodiesTest, TheIncomeMonthCutsAtTodayAndSumsPerDay) {
    RecordedAnalytics analytics;
    RecordingNavigator navigator;
    const auto content = open(StatsEntryType::income, month(2024, 3), &navigator);
    IncomeStatsContent* income = content->incomeContent();
    // Counted directly after opening, so the income body reports its view without waiting for
    // data.
    EXPECT_EQ(analytics.count(QStringLiteral("stats_section_viewed")), 1);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("stats_section_viewed"))[0]["section"]), "income_monthly");
    // Two categories mean that the income categories have arrived as well; until then all incomes
    // sit in one slice.
    ASSERT_TRUE(processEventsUntil([&] {
        return incomeSectionsShown(income) && income->sections()->pieChart()->options().categories.size() == 2;
    }, 10000));
    IncomeCycleSections* sections = income->sections();
    const QList<CategorySpending> categories = sections->pieChart()->options().categories;
    EXPECT_EQ(categories[0].categoryId, QStringLiteral("salary"));
    EXPECT_EQ(categories[0].amount, 2500000);  // the 20th is after today
    // Holds both incomes of the 12th: the one without a category and the one whose id the group
    // doesn't have.
    EXPECT_EQ(categories[1].categoryId, kIncomeUnknownCategoryKey);
    EXPECT_EQ(categories[1].categoryName, QStringLiteral("기타"));
    EXPECT_EQ(sections->pieChart()->options().title, QStringLiteral("카테고리별 수입"));
    // Two incomes on the 12th are one heatmap day, rounded once.
    EXPECT_EQ(sections->heatmap()->days(), (QList<DailyTrendData>{{localTime(2024, 3, 10), 2500000}, {localTime(2024, 3, 12), 3001}}));
    EXPECT_EQ(sections->heatmap()->titleText(), QStringLiteral("주기별 일별 수입"));
    EXPECT_EQ(sections->heatmap()->totalLabelText(), QStringLiteral("주기 총 수입"));
    // The heatmap's header has to lead to the income view, hence the mode in its route.
    EXPECT_TRUE(sections->heatmap()->headerRoute().contains(QStringLiteral("&mode=income")));
    EXPECT_FALSE(sections->weeklyReport()->weeks().isEmpty());
    ASSERT_NE(income->yearChart(), nullptr);

    // Row 1 is the unknown slice, for which there is no id to search by.
    QTest::mouseClick(sections->pieChart(), Qt::LeftButton, {}, sections->pieChart()->rowRect(1).center());
    ASSERT_EQ(navigator.pushed.size(), 1);
    EXPECT_EQ(navigator.pushed[0], income->categorySearchUrl(kIncomeUnknownCategoryKey));
    EXPECT_FALSE(navigator.pushed[0].contains(QStringLiteral("categoryIds")));
    // The link reaches to the end of the month even though the figures above stop at today.
    EXPECT_TRUE(navigator.pushed[0].contains(QStringLiteral("cycleEnd=2024-03-31T23%3A59%3A59.999")));
    // Taps on income categories send no event, in contrast to the expense pie.
    EXPECT_EQ(analytics.count(QStringLiteral("stats_category_tapped")), 0);

    // February's two incomes cancel out: no donut, but the heatmap and the weeks.
    content->setRange(month(2024, 2));
    ASSERT_TRUE(processEventsUntil([&] { return incomeSectionsShown(income) && income->sections()->cycle().start.date().month() == 2; }, 10000));
    // The sections can switch to February before its amounts are in, so the days are awaited
    // separately.
    ASSERT_TRUE(processEventsUntil([&] { return !income->sections()->heatmap()->days().isEmpty(); }, 10000));
    EXPECT_TRUE(income->sections()->pieChart()->isHidden());
    // The 5th remains a heatmap day although its incomes add up to 0.
    EXPECT_FALSE(income->sections()->heatmap()->isHidden());
    EXPECT_FALSE(income->sections()->weeklyReport()->isHidden());
}

TEST_F(SharedLedgerMonthBodiesTest, IncomesAllAfterTodayShowTheEmptyMessageAndLoadingCategoriesAreOther) {
    // The first March income is on the 10th, so on the 9th the month has rows on the backend but
    // none that count yet.
    clock.setNow(localTime(2024, 3, 9, 12));
    // Slows one read of the income categories, long enough for the incomes to overtake it further
    // down.
    backend().faults().inject(FaultRule{.kind = FaultKind::delay, .pathPrefix = QStringLiteral("/rest/v1/sync_shared_income_categories"),
                                        .delayMs = 2500, .times = 1});
    RecordingNavigator navigator;
    const auto early = open(StatsEntryType::income, month(2024, 3), &navigator);
    IncomeStatsContent* empty = early->incomeContent();
    ASSERT_TRUE(processEventsUntil([&] { return empty->messageCard()->isVisible(); }, 10000));
    EXPECT_EQ(empty->messageCard()->text(), QStringLiteral("이 기간 수입 내역이 없어요"));
    // With nothing to show the sections are not even built, not merely hidden.
    EXPECT_EQ(empty->sections(), nullptr);

    clock.setNow(localTime(2024, 3, 15, 12));
    // The end of the range depends on the clock, so the new date needs a new range and a new
    // content.
    const auto later = open(StatsEntryType::income, month(2024, 3), &navigator);
    IncomeStatsContent* income = later->incomeContent();
    ASSERT_TRUE(processEventsUntil([&] { return incomeSectionsShown(income); }, 10000));
    // The pooled state can be seen only while the categories are still loading. If they were
    // faster, the test fails openly instead of passing without having looked.
    if (container->read(ledgerIncomeCategoriesProvider(ledger())).isLoading) {
        const QList<CategorySpending> pooled = income->sections()->pieChart()->options().categories;
        ASSERT_EQ(pooled.size(), 1);
        EXPECT_EQ(pooled[0].categoryName, QStringLiteral("기타"));
        // 2500000 + 1000.4 + 2000.4 = 2503000.8, rounded to 2503001.
        EXPECT_EQ(pooled[0].amount, 2503001);
    } else {
        ADD_FAILURE() << "the income categories arrived before the incomes";
    }
    // Once the categories arrive, the same content splits the pooled slice without being opened
    // again.
    ASSERT_TRUE(processEventsUntil([&] { return income->sections()->pieChart()->options().categories.size() == 2; }, 10000));
}

// The summary is loaded ahead of the header, so the income flag is the one thing left to wait for.
// After that the test turns to sharing from the card.
TEST_F(SharedLedgerMonthBodiesTest, TheHeaderWaitsForTheIncomeFlagAndOpensOneShareSheet) {
    const StatsPeriodRange march = month(2024, 3);
    const LedgerRangeKey key{march.effectiveEnd(), ledger(), march.start()};
    QObject watcher;
    container->listen(ledgerPeriodSummaryProvider(key), &watcher, [](const auto&) {});
    ASSERT_TRUE(processEventsUntil([&] { return container->read(ledgerPeriodSummaryProvider(key)).hasValue(); }, 10000));
    // Set after the summary is complete: the next read of the incomes, the slow one, then belongs
    // to the header's flag.
    backend().faults().inject(FaultRule{.kind = FaultKind::delay, .pathPrefix = QStringLiteral("/rest/v1/sync_shared_incomes"),
                                        .delayMs = 800, .times = 1});
    RecordingNavigator navigator;
    QWidget window;
    window.resize(720, 900);
    auto* header = new LedgerStatsSummaryHeader(*container, ledger(), march, /*showIncome=*/false, &navigator, &window);
    window.show();
    // Runs events without waiting out the 800 ms, so the header is caught in its waiting state.
    settle();
    EXPECT_FALSE(header->isShowingCard());
    EXPECT_FALSE(header->isVisible());  // no space, though the summary is there
    ASSERT_TRUE(processEventsUntil([&] { return header->isShowingCard(); }, 10000));
    EXPECT_TRUE(header->isVisible());
    // Makes 74500, the March expenses up to the 15th; the 99000 of the 20th is left out.
    EXPECT_EQ(header->card()->props().summary.expenseTotal, 42000 + 9000 + 3000 + 18000 + 2500);
    EXPECT_TRUE(header->card()->props().hasAnyIncome);

    const auto shareSheets = [&] {
        QList<ShareCardSheet*> open;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* sheet = dynamic_cast<ShareCardSheet*>(top); sheet && sheet->isVisible()) open << sheet;
        return open;
    };
    header->card()->props().onShareTap();
    // The second tap follows with no event handled in between, so it arrives while the first share
    // is still being prepared and must open nothing.
    header->card()->props().onShareTap();
    ASSERT_TRUE(processEventsUntil([&] { return !shareSheets().isEmpty(); }, 10000));
    settle();
    EXPECT_EQ(shareSheets().size(), 1);
    // The sharing state covers the preparation alone: it is over although the sheet is still open.
    EXPECT_FALSE(header->isSharing());
    // Closes the sheet while the header and the container still exist.
    shareSheets().first()->reject();
    settle();
}

// The source is built by a static function, so no header or load is needed. March counts the 15
// days up to today; February 2024 counts 29, being in a leap year.
TEST_F(SharedLedgerMonthBodiesTest, TheShareSheetOfTheCurrentMonthIsInProgressAndAPastOneIsNot) {
    for (const auto& [number, inProgress] : {std::pair{3, true}, std::pair{2, false}}) {
        const ShareCardSheetSource source = LedgerStatsSummaryHeader::shareSource(month(2024, number), ledger(), PeriodLedgerSummary{}, {});
        EXPECT_EQ(source.inProgress, inProgress) << number;
        EXPECT_EQ(source.entry, QStringLiteral("shared_ledger"));
        EXPECT_EQ(source.periodDays, number == 3 ? 15 : 29);
    }
}

// The seeded month, expenses and incomes, in both themes and the three
// languages, under screenshots/shared_ledger_month_bodies.
TEST_F(SharedLedgerMonthBodiesTest, RendersTheSeededMonthInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_ledger_month_bodies"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Texts that come from the seeded rows. They stay as written in every language and are passed
    // to the Korean check as exceptions.
    const QStringList userData{"식비", "카페", "교통", "쇼핑", "선물", "급여", "Mart", "Work"};
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        const QLocale locale = language == AppLanguage::Korean     ? QLocale(QLocale::Korean, QLocale::SouthKorea)
                               : language == AppLanguage::Japanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                                   : QLocale(QLocale::English, QLocale::UnitedStates);
        const QString currency = language == AppLanguage::Korean ? QStringLiteral("KRW")
                                 : language == AppLanguage::Japanese ? QStringLiteral("JPY") : QStringLiteral("USD");
        // The old container goes before the new one is made, since both are given the same
        // preferences file. No content refers to it any more: those of the previous round ended
        // with their loop.
        container.reset();
        container = makeContainer(locale, currency);
        for (const bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            for (const StatsEntryType type : {StatsEntryType::expense, StatsEntryType::income}) {
                RecordingNavigator navigator;
                const auto content = open(type, month(2024, 3), &navigator);
                content->setObjectName(QStringLiteral("desktopPageHost"));
                content->resize(760, 2500);
                if (type == StatsEntryType::expense) {
                    // These parts fill independently, so each is awaited: the weekly tabs, the
                    // heatmap's body and the compare data. A picture taken earlier could show a
                    // placeholder.
                    ASSERT_TRUE(processEventsUntil([&] {
                        MonthlyReportContent* expense = content->expenseContent();
                        return sectionsShown(expense) && expense->weeklyReport()->shown() == WeeklyReportTabs::Shown::weeks &&
                               expense->sections()->heatmap()->shown() == CycleHeatmapWidget::Shown::body &&
                               expense->sections()->pieChart()->isCompareAvailable();
                    }, 10000));
                } else {
                    ASSERT_TRUE(processEventsUntil([&] {
                        IncomeStatsContent* income = content->incomeContent();
                        return incomeSectionsShown(income) && income->sections()->pieChart()->options().categories.size() == 2;
                    }, 10000));
                }
                QTest::qWait(300);  // the charts' entry animations
                settle();
                const QString name = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(folder, statsEntryTypeName(type), QString::fromLatin1(code),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"));
                EXPECT_TRUE(content->grab().toImage().save(name));
                if (language != AppLanguage::Korean) {
                    EXPECT_EQ(koreanOutsideUserData(*content, userData), QStringList()) << statsEntryTypeName(type).toStdString() << code;
                }
            }
        }
    }
    // The last picture was dark; the tests that follow in this process expect the theme they began
    // with.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet::test
