/*
 * Builds the desktop statistics widgets on a real ledger and checks what they display, how they
 * lay out and how often they load. The fixture seeds known months, fixes the clock and makes a
 * ProviderContainer; a case adds its own spending, creates a widget on that container and pumps
 * events until loading ends. Load counters separate a true reload from a mere resize or repeated
 * setting. Widgets hold on to the container they were built with, so they must be gone before it
 * is replaced or torn down.
 */
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/domain/monthly_expense_rows.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "features/stats/presentation/stats_kpi_figures.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "features/stats/presentation/widgets/desktop_income_category_row.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"
#include "features/stats/presentation/widgets/stats_responsive_row.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/statement_log.h"
#include "theme/icon_font.h"

#include <QCheckBox>
#include <QLayout>
#include <QLabel>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <set>

namespace quillet::test {
namespace {

// The real review, except for the cycles that start on one of `failing`.
class PartlyFailingReviewService : public MonthlyReviewService {
public:
    // Failures are keyed by the date a cycle starts on, so a calendar month is named by its first
    // day.
    PartlyFailingReviewService(std::shared_ptr<ExpenseRepository> expenses, std::set<QDate> failing)
        : MonthlyReviewService(std::move(expenses)), _failing(std::move(failing)) {}

    QCoro::Task<Result<MonthlyReviewEntity>> getMonthlyReviewForCycle(BudgetCycle cycle) override {
        ++calls;
        // The failure returns before the real service is asked, so no read takes place for such a
        // cycle.
        if (_failing.contains(cycle.start.date())) co_return Failure(QStringLiteral("review failed"));
        co_return co_await MonthlyReviewService::getMonthlyReviewForCycle(cycle);
    }
    // The body's panels ask for both months at once, from one read.
    QCoro::Task<ReviewPair> getMonthlyReviewsOf(MonthlyExpenseRows rows, std::optional<HeldMonthReview> held) override {
        ++calls;
        // The real pair is computed first and only the failing half is replaced. With 1 April 2024
        // failing, a request for May keeps its own review and loses just the month before. The
        // rows are passed as a copy because their cycles are still needed afterwards; held is not,
        // so it is moved.
        ReviewPair reviews = co_await MonthlyReviewService::getMonthlyReviewsOf(rows, std::move(held));
        if (_failing.contains(rows.cycle.start.date())) reviews.first = Failure(QStringLiteral("review failed"));
        if (_failing.contains(rows.previousCycle.start.date())) reviews.second = Failure(QStringLiteral("review failed"));
        co_return reviews;
    }

    int calls = 0;

private:
    std::set<QDate> _failing;
};

// The personal bodies on a real ledger file with two years of expenses
// (May 2023 to April 2025, three a month) beside the months a case writes
// itself; the clock stands on Wednesday 16 April 2025.
class PersonalStatsBodiesTest : public StatsContainerTest {
protected:
    // Seeds 24 months less the nine in owned. Each seeded month totals 8000 + 4000 + 1500 = 13,500
    // over three days and three categories, and many expected figures below rest on these numbers.
    void SetUp() override {
        StatsContainerTest::SetUp();
        // Awaited here so that the categories are loaded before any case builds a widget.
        awaitTask(CategoryService::getInstance());
        for (QDate month(2023, 5, 1); month <= QDate(2025, 4, 1); month = month.addMonths(1)) {
            // An owned month that a case leaves unfilled stays empty, and some cases rely on that,
            // as with January 2024.
            if (owned.contains(month)) continue;
            addSpends({{8000, at(month.year(), month.month(), 3, 12)},
                       {4000, at(month.year(), month.month(), 10, 12), "transport"},
                       {1500, at(month.year(), month.month(), 11, 9), "shopping"}});
        }
        makeContainer({});
    }
    // The body was built with a reference to the container, so it is destroyed before the base
    // class tears down what lies beneath it.
    void TearDown() override {
        body.reset();
        StatsContainerTest::TearDown();
    }
    // Replaces the container that SetUp made. A case that needs other providers calls this first,
    // and no widget built on the earlier container may still be alive.
    void makeContainer(std::vector<Override> extra) {
        // The currency is fixed because the cases compare formatted amounts such as "13,500원"
        // literally.
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))};
        for (Override& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(overrides);
    }
    // The months the two years leave empty, for the cases to fill.
    const std::set<QDate> owned{QDate(2024, 1, 1),  QDate(2024, 2, 1),  QDate(2024, 5, 1),  QDate(2024, 6, 1),
                                QDate(2024, 8, 1),  QDate(2024, 9, 1),  QDate(2024, 10, 1), QDate(2024, 11, 1),
                                QDate(2025, 4, 1)};

    // Resolved against the fixture's clock, so a period that contains 16 April 2025 counts as
    // elapsed only up to that day.
    StatsPeriodRange period(StatsPeriodMode mode, const QDateTime& anchor) const {
        return StatsPeriodService::resolve(mode, anchor, clock.now());
    }
    // Reads the text from the tile widgets themselves, so a grid that took new contents without
    // updating its tiles would be noticed.
    static QStringList values(StatsKpiTileGrid* grid) {
        QStringList texts;
        for (DesktopKpiTile* tile : grid->tiles()) texts << tile->valueText();
        return texts;
    }
    static QStringList labels(StatsKpiTileGrid* grid) {
        QStringList texts;
        for (DesktopKpiTile* tile : grid->tiles()) texts << tile->labelText();
        return texts;
    }
    // Returns once the analysis is shown, but the no-spend tile may still read "-일" because its
    // figure loads separately. A case that needs the number waits for it.
    std::unique_ptr<DesktopPeriodStatsContent> periodBody(const StatsPeriodRange& range, int width = 1280) {
        auto made = std::make_unique<DesktopPeriodStatsContent>(*container, range, 0, &navigator);
        made->resize(width, 900);
        made->show();
        EXPECT_TRUE(processEventsUntil([&] { return made->tiles() && !made->isLoading(); }));
        // One more pass delivers posted layout events, so widths and positions can be checked
        // right away.
        QCoreApplication::processEvents();
        return made;
    }

    RecordingNavigator navigator;
    // The expected labels are Korean, so the language is held for as long as the fixture lives.
    ScopedLanguage korean{AppLanguage::Korean};
    std::unique_ptr<QWidget> body;
};

// The fourth figure has three forms: a percentage, a plain amount when the month before has no
// spending to divide by, and a category count when that month cannot be read.
TEST_P(PersonalStatsBodiesTest, TheFourthTileComparesWithTheMonthBeforeOrCountsCategoriesWhenItsReviewFails) {
    // The changes work out as (45000 - 40000) / 40000 = +12.5% and (97000 - 100000) / 100000 =
    // -3.0%. May's 12000 + 8000 equals June's 20000.
    addSpends({{30000, at(2024, 2, 7, 12)},                                             // January empty
               {12000, at(2024, 5, 2, 12)}, {8000, at(2024, 5, 20, 12), "transport"},  // May and June equal
               {20000, at(2024, 6, 9, 12)},
               {40000, at(2024, 8, 5, 12)}, {45000, at(2024, 9, 5, 12)},    // +12.5%
               {100000, at(2024, 10, 5, 12)}, {97000, at(2024, 11, 5, 12)}});  // -3.0%
    // The review of April 2024 fails: May's month before.
    makeContainer({monthlyReviewServiceFutureProvider.overrideWith([](Ref& ref) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
        // Only April 2024 fails, so May's own review still loads. Its two categories, one from
        // each expense, give "2개".
        std::shared_ptr<MonthlyReviewService> service = std::make_shared<PartlyFailingReviewService>(
            ref.watch(expenseRepositoryProvider), std::set<QDate>{QDate(2024, 4, 1)});
        co_return service;
    })});
    struct Case {
        const char* name;
        int year;
        int month;
        QString fourthLabel;
        QString fourthValue;
        QString icon;
        StatsKpiTone tone;
    };
    const Case cases[] = {
        {"month before without spending", 2024, 2, "전월 대비", "+30,000원", "trending_up", StatsKpiTone::rising},
        {"same spending", 2024, 6, "전월 대비", "+0.0%", "trending_flat", StatsKpiTone::flat},
        {"more", 2024, 9, "전월 대비", "+12.5%", "trending_up", StatsKpiTone::rising},
        {"less", 2024, 11, "전월 대비", "-3.0%", "trending_down", StatsKpiTone::falling},
        {"month before failing", 2024, 5, "카테고리", "2개", "category", StatsKpiTone::categories},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case starts its load counter at zero, which lets the check below
        // demand exactly one load.
        DesktopKpiTileRow row(*container, c.year, c.month, 0);
        row.resize(1000, 100);
        row.show();
        ASSERT_TRUE(processEventsUntil([&] { return !row.isLoading(); }));
        EXPECT_EQ(row.loadStarts(), 1);
        // An ASSERT, because the index 2 below needs all three tiles.
        ASSERT_EQ(row.grid()->contents().size(), 3);
        const StatsKpiTileContent& fourth = row.grid()->contents().at(2);
        EXPECT_EQ(fourth.label, c.fourthLabel);
        EXPECT_EQ(fourth.value, c.fourthValue);
        EXPECT_EQ(fourth.iconName, c.icon);
        EXPECT_EQ(fourth.tone, c.tone);
        // The content's tone has to reach the painted tile, so the widget's colour is compared
        // with the one the grid assigns to that tone.
        EXPECT_EQ(row.grid()->tiles().at(2)->colour(), StatsKpiTileGrid::toneColour(c.tone));
        EXPECT_EQ(labels(row.grid()).mid(0, 2), QStringList({"총 지출", "무지출일"}));
        // Every tile's icon is a glyph the icon font draws.
        for (const StatsKpiTileContent& tile : row.grid()->contents()) EXPECT_TRUE(IconFont::hasCodePoint(tile.iconName)) << tile.iconName.toStdString();
    }
}

// Compares the displayed total with a review fetched separately through the service, then counts
// loads as period and seed change.
TEST_P(PersonalStatsBodiesTest, TheTotalIsEveryCategorysSumAndTheRowLoadsOncePerMonthAndSeed) {
    addSpends({{12000, at(2025, 4, 2, 12)}, {3000, at(2025, 4, 3, 12), "transport"}, {999, at(2025, 4, 15, 12), "shopping", true}});
    DesktopKpiTileRow row(*container, 2025, 4, 0);
    row.resize(1000, 100);
    row.show();
    ASSERT_TRUE(processEventsUntil([&] { return !row.isLoading(); }));
    const QStringList shown = values(row.grid());
    // Two awaits: the inner one yields the service from its provider and the outer one the review
    // of April.
    const MonthlyReviewEntity review = awaitTask(awaitTask(container->future(monthlyReviewServiceFutureProvider))
                                                     ->getMonthlyReviewForCycle(monthCycle(2025, 4)))
                                           .value();
    EXPECT_EQ(shown.value(0), container->read(currencyFormatterProvider)->format(statsPureSpent(review)));
    EXPECT_EQ(shown.value(1), QStringLiteral("%1일").arg(review.noSpendDays));

    // Setting the same month and seed again and then resizing must not load. A new seed or a new
    // month each starts one load.
    row.setPeriod(2025, 4, 0);
    row.resize(600, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(row.loadStarts(), 1);
    row.setPeriod(2025, 4, 1);
    EXPECT_EQ(row.loadStarts(), 2);
    row.setPeriod(2025, 3, 1);
    EXPECT_EQ(row.loadStarts(), 3);
    ASSERT_TRUE(processEventsUntil([&] { return !row.isLoading(); }));
    // March is a plain seeded month: 8000 + 4000 + 1500.
    EXPECT_EQ(values(row.grid()).value(0), "13,500원");
}

// From 900 pixels the tiles share one row whatever the per-line setting; below that they wrap.
// Both sides of the limit are tried, one pixel apart.
TEST_P(PersonalStatsBodiesTest, TilesWrapThreeOrTwoToALineBelow900AndShareOneRowFrom900) {
    const QList<StatsKpiTileContent> four{{"a", "1", "star", StatsKpiTone::total},
                                       {"b", "2", "star", StatsKpiTone::total},
                                       {"c", "3", "star", StatsKpiTone::total},
                                       {"d", "4", "star", StatsKpiTone::total}};
    struct Case {
        int perLine;
        int width;
        int tileWidth;
        int lines;
    };
    // The gaps are 12 pixels. At 899 with three to a line, two gaps leave 875 / 3 = 291 in whole
    // pixels; with two to a line, one gap leaves 887 / 2 = 443. At 900, three gaps leave 864 / 4 =
    // 216.
    for (const Case& c : {Case{3, 899, (899 - 24) / 3, 2}, Case{3, 900, (900 - 36) / 4, 1}, Case{2, 899, (899 - 12) / 2, 2},
                          Case{2, 900, (900 - 36) / 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.perLine << " at " << c.width);
        StatsKpiTileGrid grid(c.perLine);
        grid.setTiles(four);
        grid.resize(c.width, 10);
        grid.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.inOneRow(), c.lines == 1);
        // Tiles on the same line share a y, so the number of distinct tops is the number of lines.
        std::set<int> tops;
        for (DesktopKpiTile* tile : grid.tiles()) {
            EXPECT_EQ(tile->width(), c.tileWidth);
            tops.insert(tile->y());
        }
        EXPECT_EQ(int(tops.size()), c.lines);
        // In one row the last tile starts at 3 × (216 + 12) = 684. When wrapped, the first tile of
        // the second line starts at the left edge.
        EXPECT_EQ(grid.tiles().at(c.lines == 1 ? 3 : c.perLine)->x(), c.lines == 1 ? 3 * (c.tileWidth + 12) : 0);
    }

    // The cards: stacked at 899, side by side in equal widths at 900.
    for (int width : {899, 900}) {
        StatsResponsiveRow row;
        QWidget* cards[] = {new QWidget, new QWidget, new QWidget};
        for (QWidget* card : cards) {
            // An empty QWidget asks for no height of its own; the minimum makes stacked cards
            // differ clearly in y.
            card->setMinimumHeight(50);
            row.addCard(card);
        }
        row.resize(width, 400);
        row.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(row.sideBySide(), width == 900);
        if (width == 900) {
            EXPECT_EQ(cards[0]->y(), cards[2]->y());
            // The width left for three cards need not divide evenly, so one pixel of difference is
            // allowed.
            EXPECT_LE(std::abs(cards[0]->width() - cards[2]->width()), 1);
        } else {
            EXPECT_LT(cards[0]->y(), cards[1]->y());
            EXPECT_EQ(cards[0]->width(), width);
        }
    }
}

// Follows a single body through a resize, a change of month and a change of seed, and counts the
// loads of its panels at each step.
TEST_P(PersonalStatsBodiesTest, TheMonthlyBodyHoldsItsPanelsInOrderAndFollowsTheMonthsWithOneLoadEach) {
    addSpends({{12000, at(2025, 4, 2, 12)}, {5000, at(2025, 4, 8, 12), "transport"}});
    const StatsPeriodRange april = period(StatsPeriodMode::monthly, at(2025, 4, 1));
    // The fixture's body owns the widget as a plain QWidget; this pointer only keeps its real type
    // for the accessors and must not be deleted.
    auto* monthly = new DesktopPersonalStatsContent(*container, april, 0, &navigator);
    body.reset(monthly);
    body->resize(1400, 900);
    body->show();
    // The key figures and the category panel load separately, so both have to be ready.
    ASSERT_TRUE(processEventsUntil([&] { return !monthly->kpiRow()->isLoading() && monthly->categoryPanel()->body(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(monthly->panelRow()->sideBySide());
    const QList<QWidget*> panels{monthly->categoryPanel(), monthly->heatmap(), monthly->weekdayChart()};
    EXPECT_EQ(monthly->panelRow()->cards(), panels);
    // Top to bottom: key figures, trend, panels, payment methods, year.
    const QList<QWidget*> order{monthly->kpiRow(), monthly->trendChart(), monthly->panelRow(),
                                monthly->paymentMethods(), monthly->yearCard()};
    // Comparing positions in the shared column checks only the order and leaves room for other
    // items between the panels.
    auto* column = monthly->kpiRow()->parentWidget()->layout();
    for (int i = 1; i < order.size(); ++i) EXPECT_LT(column->indexOf(order[i - 1]), column->indexOf(order[i])) << i;
    EXPECT_EQ(monthly->yearCard()->title()->text(), "2025년 월별 지출 추이");
    const YearlyChartParams& params = monthly->yearChart()->params();
    EXPECT_EQ(params.axis, StatsChartAxis::month);
    EXPECT_EQ(params.selectedYear, 2025);
    // The embedded chart gets neither an anchor nor a callback for changing the year, so its year
    // comes from the body's period.
    EXPECT_FALSE(params.anchor.has_value());
    EXPECT_FALSE(bool(params.onYearChanged));
    EXPECT_TRUE(params.embedded);
    EXPECT_FALSE(params.ledger.isShared());

    // Narrow, the panels stack; neither resize loads anything again.
    body->resize(800, 900);
    // Lets the new width reach the panel row before its layout is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(monthly->panelRow()->sideBySide());
    EXPECT_EQ(monthly->kpiRow()->loadStarts(), 1);
    EXPECT_EQ(monthly->categoryPanel()->reviewStarts(), 1);
    EXPECT_EQ(monthly->trendChart()->loadStarts(), 1);

    // The year before's December: every panel moves, the year card with it.
    const StatsPeriodRange december = period(StatsPeriodMode::monthly, at(2024, 12, 1));
    // The counters are read straight after the call with no events in between, so each load has to
    // start within setPeriod itself.
    monthly->setPeriod(december, 0);
    EXPECT_EQ(monthly->kpiRow()->loadStarts(), 2);
    EXPECT_EQ(monthly->categoryPanel()->reviewStarts(), 2);
    EXPECT_EQ(monthly->heatmap()->loadStarts(), 2);
    EXPECT_EQ(monthly->yearCard()->title()->text(), "2024년 월별 지출 추이");
    EXPECT_EQ(monthly->yearChart()->params().selectedYear, 2024);
    // The month is unchanged and only the seed rises, which alone must start the third load.
    monthly->setPeriod(december, 1);
    EXPECT_EQ(monthly->weekdayChart()->loadStarts(), 3);
}

// Checks which expenses the payment section counts, that the month is read from the store once,
// and that a later save reaches the section without a new seed.
TEST_P(PersonalStatsBodiesTest, TheMonthlyPaymentMethodsShowTheMonthsRowsReadOnceAndFollowASave) {
    for (const char* method : {"card-a", "card-b"})
        db->insert(QStringLiteral("payment_methods"), Row{{"id", method}, {"name", method}, {"type", "card"}, {"sort_order", 0},
                                                          {"created_at", "2025-01-01T00:00:00.000"}});
    // The expense is saved first and its returned id is then used to attach the payment method
    // with a direct UPDATE.
    const auto spendWith = [this](double amount, const QDateTime& when, const char* method) {
        const qint64 id = addExpense(amount, when);
        db->execute(QStringLiteral("UPDATE expenses SET payment_method_id = ? WHERE id = ?"), {QString::fromLatin1(method), id});
    };
    // Only the first two count: 12,000 and 6,000 of 18,000 are 67% and 33%. March belongs to
    // another month, and 20 April lies after the clock's 16 April.
    spendWith(12000, at(2025, 4, 2, 12), "card-a");
    spendWith(6000, at(2025, 4, 8, 12), "card-b");
    spendWith(7000, at(2025, 3, 8, 12), "card-b");   // the month before
    spendWith(5000, at(2025, 4, 20, 12), "card-a");  // after today
    // Created after the seeding and before the body, so that it covers the statements the body
    // causes.
    StatementLog log(*db);
    auto* monthly = new DesktopPersonalStatsContent(*container, period(StatsPeriodMode::monthly, at(2025, 4, 1)), 0, &navigator);
    body.reset(monthly);
    body->resize(1400, 2400);
    body->show();
    const QStringList april{"card-a|12,000원|67%", "card-b|6,000원|33%"};
    ASSERT_TRUE(processEventsUntil([&] { return monthly->paymentMethods()->rowTexts() == april; }))
        << monthly->paymentMethods()->rowTexts().join(' ').toStdString();
    // The whole body may issue this wide SELECT only once, which fails if a panel reads the
    // month's rows for itself.
    EXPECT_EQ(log.startingWith(QStringLiteral("SELECT store, amount, date, categoryId, is_excluded_from_budget, payment_method_id")).size(), 1);

    // A save with the same refresh seed: the section reads the store again.
    spendWith(9000, at(2025, 4, 9, 12), "card-b");
    // Nothing but this notification tells the section to read again. Card-b now has 6,000 + 9,000
    // = 15,000 of 27,000, or 56%, and moves ahead of card-a.
    notifyExpenseDataChanged(*container);
    const QStringList saved{"card-b|15,000원|56%", "card-a|12,000원|44%"};
    ASSERT_TRUE(processEventsUntil([&] { return monthly->paymentMethods()->rowTexts() == saved; }))
        << monthly->paymentMethods()->rowTexts().join(' ').toStdString();
}

TEST_P(PersonalStatsBodiesTest, CategoryRowsShowSharesWithoutAMonthBeforeAndTheFrameReportsAFailedService) {
    // April 2025 is a case month and March was seeded: the switch shows.
    addSpends({{12000, at(2025, 4, 2, 12)}});
    {
        // The braces end the panel's life before makeContainer replaces the container it was built
        // on.
        DesktopCategoryAnalysisPanel panel(*container, 2025, 4, 0, &navigator);
        // The panel is never shown, so isVisible() would be false for its children in any case;
        // isHidden() tells whether the switch itself was hidden.
        ASSERT_TRUE(processEventsUntil([&] { return panel.body() && !panel.compareSwitch()->isHidden(); }));
        EXPECT_EQ(panel.compareSwitch()->text(), "전월비교");
    }
    // February 2024 follows the empty January: no switch, the shares stay.
    addSpends({{30000, at(2024, 2, 7, 12)}});
    {
        DesktopCategoryAnalysisPanel panel(*container, 2024, 2, 0, &navigator);
        ASSERT_TRUE(processEventsUntil([&] { return panel.body() != nullptr; }));
        // A further pass gives a switch that appears late the chance to do so before its absence
        // is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel.compareSwitch()->isHidden());
        ASSERT_EQ(panel.body()->rows().size(), 1);
        EXPECT_FALSE(panel.body()->rows()[0]->showsBadge());
        // The month has one category, so its 30,000 is the entire spending.
        EXPECT_EQ(panel.body()->rows()[0]->shareLabel()->text(), "100.0%");
    }
    // The review service cannot be made: "로드 실패" in the card.
    makeContainer({monthlyReviewServiceFutureProvider.overrideWith([](Ref&) -> QCoro::Task<std::shared_ptr<MonthlyReviewService>> {
        // Because the lambda is a coroutine, the exception is kept in its task and reaches whoever
        // awaits it, instead of escaping from the call that creates the provider's value.
        throw std::runtime_error("no service");
        // Never reached, but without a co_return the lambda would not be a coroutine and the throw
        // would happen during the call.
        co_return std::shared_ptr<MonthlyReviewService>();
    })});
    DesktopCategoryAnalysisPanel panel(*container, 2025, 4, 0, &navigator);
    ASSERT_TRUE(processEventsUntil([&] { return panel.content() && panel.content()->findChild<QLabel*>(); }));
    QLabel* message = panel.content()->findChild<QLabel*>();
    EXPECT_EQ(message->text(), "로드 실패");
    // The service itself failed, so no review was ever requested.
    EXPECT_EQ(panel.reviewStarts(), 0);
    // The key figures take no room then.
    DesktopKpiTileRow row(*container, 2025, 4, 0);
    ASSERT_TRUE(processEventsUntil([&] { return !row.isLoading(); }));
    EXPECT_TRUE(row.grid()->isHidden());
}

TEST_P(PersonalStatsBodiesTest, AnIncomeRowWithoutACategoryHasNoActionAndAnArrowPointer) {
    const std::shared_ptr<const CurrencyFormatter> formatter = container->read(currencyFormatterProvider);
    int taps = 0;
    // No callback and no previous amount: the row cannot be clicked, and its side label falls back
    // to the share, 0.25 as "25.0%".
    DesktopIncomeCategoryRow plain(QStringLiteral("미분류"), 5000, 0.25, formatter, nullptr, std::nullopt);
    // With 10,000 the month before, 15,000 shows a difference of +5,000. The callback is what
    // makes the row a link with the hand pointer.
    DesktopIncomeCategoryRow linked(QStringLiteral("월급"), 15000, 0.75, formatter, [&] { ++taps; }, 10000);
    EXPECT_FALSE(plain.isClickable());
    EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(plain.sideLabel()->text(), "25.0%");
    EXPECT_EQ(linked.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(linked.sideLabel()->text(), "전월 +5,000원");
    EXPECT_EQ(linked.amountLabel()->text(), "+15,000원");
    // Compare off: the same row fades back to its share.
    linked.setPreviousAmount(std::nullopt);
    EXPECT_FALSE(linked.showsBadge());
    EXPECT_EQ(linked.sideLabel()->text(), "75.0%");
    // An equal previous amount still counts as a comparison: the label keeps its prefix and shows
    // a dash, not a zero and not the share.
    linked.setPreviousAmount(15000);
    EXPECT_EQ(linked.sideLabel()->text(), "전월 -");
}

// Checks the four tiles of a week, a leap year and a plain year against figures that can be worked
// out from the seeded months.
TEST_P(PersonalStatsBodiesTest, PeriodTilesAverageOverTheElapsedDays) {
    // Monday 14 to Wednesday 16 April: 3 days.
    addSpends({{6000, at(2025, 4, 14, 12)}, {4000, at(2025, 4, 16, 9), "transport"}, {777, at(2025, 4, 15, 9), "food", true}});
    // The average drops its fraction: 10,000 / 3 gives 3,333, 54,000 / 366 gives 147 and 108,000 /
    // 365 gives 295. Each seeded month has three spending days, so 366 - 4 × 3 = 354 and 365 - 8 ×
    // 3 = 341 days without spending. In the week only the 15th is left, holding nothing but the
    // excluded expense.
    struct Case {
        const char* name;
        StatsPeriodRange range;
        int elapsed;
        QStringList tiles;
        QString chartTitle;
    };
    // The budget-excluded 777 counts nowhere; 2024 has March, April, July and
    // December seeded (4 × 13,500), 2023 May to December (8 × 13,500).
    const Case cases[] = {
        {"this week", period(StatsPeriodMode::weekly, at(2025, 4, 16)), 3, {"10,000원", "3,333원", "1일", "2개"}, "2025년 주별 지출 추이"},
        {"leap year", period(StatsPeriodMode::yearly, at(2024, 6, 1)), 366, {"54,000원", "147원", "354일", "3개"}, "연도별 지출 추이"},
        {"plain year", period(StatsPeriodMode::yearly, at(2023, 6, 1)), 365, {"108,000원", "295원", "341일", "3개"}, "연도별 지출 추이"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.range.elapsedDays(), c.elapsed);
        auto made = periodBody(c.range);
        // The no-spend figure arrives after the others, so the placeholder has to go before all
        // four tiles are compared.
        ASSERT_TRUE(processEventsUntil([&] { return values(made->tiles()).value(2) != "-일"; }));
        EXPECT_EQ(labels(made->tiles()), QStringList({"총 지출", "일평균", "무지출일", "카테고리"}));
        EXPECT_EQ(values(made->tiles()), c.tiles);
        EXPECT_EQ(made->chartCard()->title()->text(), c.chartTitle);
    }
    auto plainYear = periodBody(period(StatsPeriodMode::yearly, at(2023, 6, 1)));
    // The cast is unchecked and holds because a yearly period puts a YearlyExpenseBarChart into
    // this card.
    const YearlyChartParams& params =
        static_cast<YearlyExpenseBarChart*>(plainYear->chartCard()->content())->params();
    EXPECT_EQ(params.axis, StatsChartAxis::year);
    // The period was asked for with 1 June, yet the chart is anchored at the start of that year.
    EXPECT_EQ(params.anchor, at(2023, 1, 1));
    EXPECT_EQ(params.selectedYear, 2023);
    EXPECT_TRUE(params.embedded);
}

TEST_P(PersonalStatsBodiesTest, ACustomRangeHasNoChartAndTheWidthDecidesTheLayout) {
    // A custom period takes its bounds from the explicit range; the end is the last moment of 20
    // March, so that day belongs to it.
    const StatsPeriodRange custom =
        StatsPeriodService::resolve(StatsPeriodMode::custom, at(2025, 3, 3), clock.now(),
                                    StatsDateRange{at(2025, 3, 3), calendar::endOfDay(QDate(2025, 3, 20))});
    auto made = periodBody(custom, 1280);
    // A custom range makes no chart card at all, so chartCard() can be null and code that uses it
    // has to check.
    EXPECT_EQ(made->chartCard(), nullptr);
    EXPECT_EQ(made->categoryBlock()->cards(), QList<QWidget*>{made->panel()});
    // The panel is the only card in its block and takes the full width.
    EXPECT_EQ(made->panel()->width(), made->categoryBlock()->width());

    auto week = periodBody(period(StatsPeriodMode::weekly, at(2025, 4, 16)), 1280);
    EXPECT_TRUE(week->categoryBlock()->sideBySide());
    EXPECT_TRUE(week->tiles()->inOneRow());
    // Crosses the 900-pixel limit downwards. Both the cards and the tiles change layout, while the
    // analysis count stays at one.
    week->resize(700, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(week->categoryBlock()->sideBySide());
    EXPECT_FALSE(week->tiles()->inOneRow());
    EXPECT_EQ(week->analysisStarts(), 1);
}

// Holds the summary back to show that the body does not wait for it, then checks that only a
// higher counter reloads the same period.
TEST_P(PersonalStatsBodiesTest, TheNoSpendDaysFillInWithoutAReloadAndASeedRiseReloadsTheSamePeriod) {
    addSpends({{6000, at(2025, 4, 14, 12)}});
    // The summary waits until the test lets it go.
    auto gate = std::make_shared<bool>(false);
    // The flag is shared between the test and the suspended coroutine, so it stays alive for
    // whichever needs it longer. Sleeping between looks returns control to the event loop, which
    // lets the body finish its analysis meanwhile.
    makeContainer({periodLedgerSummaryProvider.overrideWith([gate](Ref&, const StatsDateRange&) {
        // The gate goes in as an argument: a coroutine lambda's captures die with the lambda.
        return [](std::shared_ptr<bool> open) -> QCoro::Task<PeriodLedgerSummary> {
            while (!*open) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            // A fixed number unrelated to the stored expenses, so "2일" can only come from this
            // summary.
            co_return PeriodLedgerSummary{.noSpendDays = 2};
        }(gate);
    })});
    const StatsPeriodRange week = period(StatsPeriodMode::weekly, at(2025, 4, 16));
    auto made = periodBody(week);
    // The analysis is complete while the summary is still held, so the tile shows its placeholder.
    EXPECT_EQ(values(made->tiles()).value(2), "-일");
    EXPECT_EQ(made->analysisStarts(), 1);
    *gate = true;
    ASSERT_TRUE(processEventsUntil([&] { return values(made->tiles()).value(2) == "2일"; })) << values(made->tiles()).join(",").toStdString();
    // The late figure goes into the existing tiles: no second analysis runs and the total stays as
    // it was.
    EXPECT_EQ(made->analysisStarts(), 1);
    EXPECT_EQ(values(made->tiles()).value(0), "6,000원");

    // The key joins the mode with the start and the effective end in milliseconds, so two periods
    // share a key only when all three agree.
    EXPECT_EQ(DesktopPeriodStatsContent::periodKey(week),
              QStringLiteral("weekly|%1|%2").arg(week.start().toMSecsSinceEpoch()).arg(week.effectiveEnd().toMSecsSinceEpoch()));
    addExpense(1000, at(2025, 4, 15, 12));
    // The store has changed, but the body was built with counter 0 and no notification is sent, so
    // setting 0 again does nothing.
    made->setReloadCounter(0);
    EXPECT_EQ(made->analysisStarts(), 1);
    made->setReloadCounter(1);
    EXPECT_EQ(made->analysisStarts(), 2);
    // The new expense joins the old one, 6,000 + 1,000, and the single reload started above is
    // enough to show it.
    ASSERT_TRUE(processEventsUntil([&] { return made->tiles() && values(made->tiles()).value(0) == "7,000원"; }));
    EXPECT_EQ(made->analysisStarts(), 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, PersonalStatsBodiesTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
