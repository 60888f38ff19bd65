// The statistics tab on 100,000 expenses and 10,000 incomes, at 1280 × 860:
// from one saved expense (the row and the data-version rise a save makes)
// until every visible section of the monthly expense body is settled, the
// same for the monthly income body after a saved income, and one step back
// a month until every visible section of the expense body is settled. Each
// against the sum of bare reads of the same figures: the rows of the month
// and of the month before (all that the key figures, the trend, the
// category panel, the heatmap and the weekday chart show), plus the year's
// month sums when the year chart is in view; for the income body its two
// months' incomes and the year's incomes. The statements each path issues
// are counted (`--statements` lists them) and their time is set beside the
// bare reads too, since the whole path also paints the settled frame.
//
// Settled, as the goal judges it: from the data-version rise that follows
// the save's row (from the step for the step back) until every visible
// section holds its new figures, with painting held back, against the bare
// reads taken in turn with it (medians). The frame is then painted whole and
// timed apart: the bare side paints nothing, and a full frame of the page
// costs several bare reads by itself.
// `--expenses N` makes a smaller ledger.
#include "core/shell/shell_providers.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/stats/presentation/desktop/desktop_income_category_panel.h"
#include "features/stats/presentation/desktop/desktop_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"

#include "await_blocking.h"
#include "bench_support.h"
#include "statement_counter.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// Turns of the event loop until `done`. Widgets let go with deleteLater are
// deleted on the way, as the application's own loop does (a bare
// processEvents outside exec() never deletes them).
void untilTrue(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A few more turns, so that the page has its final layout (a widget added
// to a shown layout is shown on the next turn) before what is in view is judged.
void settleLayout() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool inView(const QWidget* widget) { return widget && widget->isVisible() && !widget->visibleRegion().isEmpty(); }

struct Section {
    const char* name;
    const QWidget* widget;
    std::function<bool()> settled;
};

// The monthly expense body's sections, each settled once it shows the
// figures of the page's month and refresh seed.
std::vector<Section> expenseSections(DesktopPersonalStatsContent* body, int seed) {
    const auto chart = [seed](MonthlyChartCard* card) {
        return [card, seed] { return card->load().loadedSeed() == seed && card->load().state() != MonthlyTrendLoad::State::loading; };
    };
    return {
        {"key figures", body->kpiRow(), [row = body->kpiRow()] { return !row->isPending() && !row->isLoading(); }},
        {"trend", body->trendChart(), chart(body->trendChart())},
        {"category panel", body->categoryPanel(),
         [panel = body->categoryPanel()] { return !panel->isPending() && panel->content() != nullptr; }},
        {"heatmap", body->heatmap(), chart(body->heatmap())},
        {"weekday", body->weekdayChart(), chart(body->weekdayChart())},
        {"payment methods", body->paymentMethods(), [] { return true; }},
        {"year chart", body->yearCard(), [chart = body->yearChart()] { return !chart->isReading(); }},
    };
}

std::vector<Section> visibleOf(std::vector<Section> sections) {
    std::vector<Section> visible;
    for (Section& section : sections)
        if (inView(section.widget)) visible.push_back(std::move(section));
    return visible;
}

bool allSettled(const std::vector<Section>& sections) {
    for (const Section& section : sections)
        if (!section.settled()) return false;
    return true;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs of a path with painting held back, each beside one run of its bare
// reads, and the whole frame painted after each.
struct HeldPaintTimes {
    std::vector<double> settled;
    std::vector<double> paint;
    std::vector<double> bare;
    void print(const char* path) const {
        std::printf("%-28s settled %8.1f us, bare reads %8.1f us (%.2fx); full-frame paint %8.1f us\n", path, medianOf(settled),
                    medianOf(bare), medianOf(settled) / medianOf(bare), medianOf(paint));
    }
};

constexpr int kHeldPaintRounds = 15;

// `before` runs untimed (the save's own row), then `path` is timed until it
// returns, with the page's painting held; then the frame is painted whole.
void heldPaintRound(QWidget& page, HeldPaintTimes& times, const std::function<void()>& before,
                    const std::function<void()>& path, const std::function<double()>& bareOnce) {
    page.setUpdatesEnabled(false);
    before();
    QElapsedTimer timer;
    timer.start();
    path();
    times.settled.push_back(double(timer.nsecsElapsed()) / 1000.0);
    page.setUpdatesEnabled(true);
    timer.restart();
    page.repaint();
    times.paint.push_back(double(timer.nsecsElapsed()) / 1000.0);
    times.bare.push_back(bareOnce());
}

QString names(const std::vector<Section>& sections) {
    QStringList list;
    for (const Section& section : sections) list << QString::fromLatin1(section.name);
    return list.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);
    const bool listStatements = flagOption(argc, argv, "--statements");

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    insertSpreadIncomes(*db, 10000, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses and 10000 incomes over 8 years\n\n", expenseCount);

    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.path() + QStringLiteral("/preferences.json")))}};
    DesktopStatsWrapper page(container);
    page.resize(1280, 860);
    page.show();
    auto counter = std::make_unique<StatementCounter>(*db);
    const QDate today = now.date();
    const QDate first(today.year(), today.month(), 1);
    qint64 checksum = 0;

    auto expenseBody = [&] { return static_cast<DesktopPersonalStatsContent*>(page.body()); };
    auto expenseVisible = [&] { return visibleOf(expenseSections(expenseBody(), page.refreshSeed())); };
    untilTrue([&] { return allSettled(expenseVisible()); });
    settleLayout();
    const std::vector<Section> shownOnSave = expenseVisible();
    std::printf("out of view and paused: year chart %s, payment methods %s\n", expenseBody()->yearChart()->isPaused() ? "yes" : "no",
                expenseBody()->paymentMethods()->isPaused() ? "yes" : "no");
    // The statements of the saves themselves (the insert and its text index)
    // are not the page's: they are kept apart from its SQL time and count.
    double ownSqlMicros = 0;
    int ownStatements = 0;
    const auto ownStatement = [&](const std::function<void()>& write) {
        if (!counter) return write();
        const double sqlBefore = counter->sqlMicros();
        const int statementsBefore = counter->statements();
        write();
        ownSqlMicros += counter->sqlMicros() - sqlBefore;
        ownStatements += counter->statements() - statementsBefore;
    };
    const auto pageSql = [&](int runs) { return (counter->sqlMicros() - ownSqlMicros) / runs; };
    const auto pageStatements = [&](int runs) { return (counter->statements() - ownStatements) / runs; };
    // The held-paint runs go untraced, as the bare reads do.
    const auto untraced = [&](const std::function<void()>& work) {
        counter.reset();
        work();
        counter = std::make_unique<StatementCounter>(*db);
    };
    const auto restartCounter = [&] {
        counter->restart();
        ownSqlMicros = 0;
        ownStatements = 0;
    };
    const auto saveRow = [&] {
        ownStatement([&] {
            db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Store")}, {"amount", 1200.0}, {"categoryId", QStringLiteral("food")},
                                                       {"date", now.toMSecsSinceEpoch()}, {"is_excluded_from_budget", 0}});
        });
    };
    const auto raiseVersion = [&] { container.setState(expenseDataVersionProvider, container.read(expenseDataVersionProvider) + 1); };
    auto save = [&] {
        saveRow();
        raiseVersion();
    };
    const auto settleVisibleExpense = [&] {
        // Every section in view, and the page's own reads (the data span) done.
        untilTrue([&] { return allSettled(expenseVisible()) && !container.read(statsDataDateRangeProvider).isLoading; });
    };

    // The bare reads: the rows of two months, the year's month sums.
    Statement monthRows = db->prepare(
        QStringLiteral("SELECT id, amount, categoryId, date, is_excluded_from_budget, payment_method_id FROM expenses "
                       "WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    const auto readMonths = [&](const QDate& month) {
        monthRows.bindAll({month.addMonths(-1).startOfDay().toMSecsSinceEpoch(), month.addMonths(1).startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(monthRows);
        monthRows.reset();
    };
    // The year's budget-counted rows, read (the month sums are a loop over them).
    Statement yearSums = db->prepare(
        QStringLiteral("SELECT amount, categoryId, date FROM expenses "
                       "WHERE deleted_at IS NULL AND is_excluded_from_budget = 0 AND date >= ? AND date < ?"));
    const auto readYear = [&](int year) {
        yearSums.bindAll({QDate(year, 1, 1).startOfDay().toMSecsSinceEpoch(), QDate(year + 1, 1, 1).startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(yearSums);
        yearSums.reset();
    };
    const auto readFiguresOf = [&](const std::vector<Section>& visible, const QDate& month) {
        readMonths(month);
        for (const Section& section : visible)
            if (QByteArray(section.name) == "year chart") readYear(month.year());
    };
    const auto bareOf = [&](const std::vector<Section>& visible, const QDate& month) {
        return microsPerRun(5, [&] { readFiguresOf(visible, month); });
    };
    const auto bareOnceOf = [&](const std::vector<Section>& visible, const QDate& month) {
        QElapsedTimer timer;
        timer.start();
        readFiguresOf(visible, month);
        return double(timer.nsecsElapsed()) / 1000.0;
    };

    // One save until every visible section of the monthly expense body is settled.
    restartCounter();
    const double expenseSave = microsPerRun(5, [&] {
        const int seed = page.refreshSeed();
        save();
        untilTrue([&] { return page.refreshSeed() > seed; });
        settleVisibleExpense();
    });
    const int expenseStatements = pageStatements(25);
    const double expenseSql = pageSql(25);
    if (listStatements) {
        std::printf("statements of 25 saves on the expense tab:\n");
        counter->printByText();
    }
    const double expenseBare = bareOf(shownOnSave, first);
    HeldPaintTimes expenseHeld;
    untraced([&] {
        for (int round = 0; round < kHeldPaintRounds; ++round) {
            const int seed = page.refreshSeed();
            heldPaintRound(
                page, expenseHeld, saveRow,
                [&] {
                    raiseVersion();
                    untilTrue([&] { return page.refreshSeed() > seed; });
                    settleVisibleExpense();
                },
                [&] { return bareOnceOf(shownOnSave, first); });
        }
    });
    // One step back a month until every visible section is settled.
    const StatsPeriodRange before = *page.range();
    restartCounter();
    int steps = 0;
    const double stepBack = microsPerRun(1, [&] {
        page.navigatePeriod(false);
        ++steps;
        settleVisibleExpense();
    });
    const int stepStatements = pageStatements(steps);
    const double stepSql = pageSql(steps);
    if (listStatements) {
        std::printf("statements of %d steps back:\n", steps);
        counter->printByText();
    }
    settleLayout();
    const std::vector<Section> shownOnStep = expenseVisible();
    const QDate stepMonth = page.range()->start().date();
    double stepBare = 0;
    for (int i = 1; i <= steps; ++i) stepBare += bareOf(shownOnStep, first.addMonths(-i));
    stepBare /= steps;
    HeldPaintTimes stepHeld;
    untraced([&] {
        for (int round = 0; round < kHeldPaintRounds; ++round) {
            heldPaintRound(
                page, stepHeld, [] {},
                [&] {
                    page.navigatePeriod(false);
                    settleVisibleExpense();
                },
                [&] { return bareOnceOf(shownOnStep, page.range()->start().date()); });
        }
    });
    page.resetToCurrentPeriod();
    untilTrue([&] { return page.range()->start() == before.start(); });

    // One saved income until every visible section of the monthly income body is settled.
    page.changeEntryType(true);
    auto incomeLayout = [&] { return static_cast<DesktopIncomeStatsContent*>(page.body())->layoutView(); };
    auto incomeChart = [&]() -> IncomeBarChart* {
        // By cast: the chart has no meta-object of its own for findChild.
        QWidget* card = incomeLayout()->chartCard();
        if (!card) return nullptr;
        for (QWidget* child : card->findChildren<QWidget*>())
            if (auto* chart = dynamic_cast<IncomeBarChart*>(child)) return chart;
        return nullptr;
    };
    untilTrue([&] { return !incomeLayout()->isLoading() && !incomeLayout()->tiles().isEmpty() && incomeChart() && !incomeChart()->isReading(); });
    settleLayout();
    const bool incomeChartShown = inView(incomeLayout()->chartCard());
    Statement incomeRows = db->prepare(QStringLiteral("SELECT amount, category_id, date FROM incomes WHERE date >= ? AND date < ?"));
    restartCounter();
    int incomeIds = 0;
    const auto saveIncomeRow = [&] {
        ownStatement([&] {
            db->insert(QStringLiteral("incomes"), Row{{"id", QStringLiteral("bench-%1").arg(++incomeIds)}, {"amount", 1000.0},
                                                      {"category_id", QStringLiteral("salary")}, {"date", now.toMSecsSinceEpoch()}});
        });
    };
    const auto settleIncome = [&](const QString& shown) {
        untilTrue([&] {
            DesktopIncomeStatsLayout* layout = incomeLayout();
            return !layout->isLoading() && !layout->tiles().isEmpty() && layout->tiles().first()->value()->text() != shown &&
                   (!incomeChartShown || (incomeChart() && !incomeChart()->isReading())) &&
                   !container.read(statsDataDateRangeProvider).isLoading;
        });
    };
    const double incomeSave = microsPerRun(5, [&] {
        const QString shown = incomeLayout()->tiles().first()->value()->text();
        saveIncomeRow();
        raiseVersion();
        settleIncome(shown);
    });
    const int incomeStatements = pageStatements(25);
    const double incomeSql = pageSql(25);
    if (listStatements) {
        std::printf("statements of 25 saves on the income tab:\n");
        counter->printByText();
    }
    const auto readIncomes = [&](const QDate& from, const QDate& until) {
        incomeRows.bindAll({from.startOfDay().toMSecsSinceEpoch(), until.startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(incomeRows);
        incomeRows.reset();
    };
    const auto readIncomeFigures = [&] {
        readIncomes(first.addMonths(-1), first.addMonths(1));
        if (incomeChartShown) readIncomes(QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1));
    };
    const double incomeBare = microsPerRun(5, readIncomeFigures);
    HeldPaintTimes incomeHeld;
    untraced([&] {
        for (int round = 0; round < kHeldPaintRounds; ++round) {
            const QString shown = incomeLayout()->tiles().first()->value()->text();
            heldPaintRound(
                page, incomeHeld, saveIncomeRow,
                [&] {
                    raiseVersion();
                    settleIncome(shown);
                },
                [&] {
                    QElapsedTimer timer;
                    timer.start();
                    readIncomeFigures();
                    return double(timer.nsecsElapsed()) / 1000.0;
                });
        }
    });
    counter.reset();

    std::printf("in view on the expense tab: %s\n", qPrintable(names(shownOnSave)));
    std::printf("in view on the income tab: key figures, category panel%s\n\n", incomeChartShown ? ", year chart" : "");
    std::printf("save -> monthly expense tab  %10.1f us, page SQL %8.1f us (%d statements), bare reads %8.1f us\n", expenseSave,
                expenseSql, expenseStatements, expenseBare);
    std::printf("save -> monthly income tab   %10.1f us, page SQL %8.1f us (%d statements), bare reads %8.1f us\n", incomeSave,
                incomeSql, incomeStatements, incomeBare);
    std::printf("one month back (to %s)   %10.1f us, page SQL %8.1f us (%d statements), bare reads %8.1f us\n",
                qPrintable(stepMonth.toString("yyyy-MM")), stepBack, stepSql, stepStatements, stepBare);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    std::printf("The bare side reads the figures only. The whole path also holds the save's own insert, the page's\n"
                "widgets and layout, and the paint of the settled frame. Page SQL is the counter's time of the page's\n"
                "statements (the save's insert left out); it also counts the idle time of a statement reset only at its\n"
                "next use, so it is an upper bound (`--statements` lists each).\n");
    std::printf("\nSettled with painting held back, from the data-version rise (the step), medians of %d runs taken in\n"
                "turn with the bare reads; the goal is judged on these. Then the whole frame painted, apart:\n",
                kHeldPaintRounds);
    expenseHeld.print("save -> monthly expense tab");
    incomeHeld.print("save -> monthly income tab");
    stepHeld.print("one month back");
    std::printf("\n");
    ratios().add("save until the monthly expense tab is settled, paint held / bare figures (goal <= 2)", medianOf(expenseHeld.settled),
                 medianOf(expenseHeld.bare));
    ratios().add("save until the monthly income tab is settled, paint held / bare figures (goal <= 2)", medianOf(incomeHeld.settled),
                 medianOf(incomeHeld.bare));
    ratios().add("one month back until settled, paint held / bare figures (goal <= 2)", medianOf(stepHeld.settled),
                 medianOf(stepHeld.bare));
    ratios().add("save until the monthly expense tab is settled, whole path / bare figures (goal <= 2)", expenseSave, expenseBare);
    ratios().add("save until the monthly income tab is settled, whole path / bare figures (goal <= 2)", incomeSave, incomeBare);
    ratios().add("one month back until settled, whole path / bare figures (goal <= 2)", stepBack, stepBare);
    ratios().print();
    return 0;
}
