/*
 * Draws one month's spending as a line with a legend and lets two chips switch it between daily
 * amounts and a running total. The base card loads the month and hands its data to buildChart, or
 * to refreshChart when the widgets already there can take new figures. A chip only asks _mode for
 * a change; the signal from _mode then runs applyMode, which sets both chips and redraws the
 * loaded days. _canvas and _legend point into the box made by buildChart, so they must be
 * forgotten whenever that box goes.
 */
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/daily_trend_display_mode.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/chip_toggle.h"
#include "features/stats/presentation/widgets/daily_trend_line_canvas.h"
#include "features/stats/presentation/widgets/legend_dot.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The clamp bounds only the English array lookup: month 3 reads index 2, "Mar", while 0 would read
// "Jan" and 13 "Dec". The other two texts print the number as it was given.
QString dailyTrendMonthText(int month) {
    static const char* const englishMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return tr3(QString::number(month) + QStringLiteral("월"), QString::number(month) + QStringLiteral("月"),
               QString::fromLatin1(englishMonths[std::clamp(month, 1, 12) - 1]));
}

}  // namespace

DailyTrendLineChart::DailyTrendLineChart(ProviderContainer& container, int year, int month, int seed, Navigator* navigator,
                                         QWidget* parent)
    : MonthlyChartCard(container,
                       tr3(QStringLiteral("일별 지출 추이"), QStringLiteral("日別支出推移"), QStringLiteral("Daily Spending Trend")),
                       QStringLiteral("show_chart"), navigator, parent),
      _mode(new DailyTrendDisplayMode(container.read(sharedPreferencesProvider), this)) {
    setObjectName(QStringLiteral("daily_trend_line_chart"));
    auto* chips = new QWidget(this);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The first chip starts selected and the second does not, to match the daily amounts of the
    // first frame. Neither callback touches the chips' look; that waits for applyMode.
    _dailyChip = new ChipToggle(tr3(QStringLiteral("일별"), QStringLiteral("日別"), QStringLiteral("Daily")), true,
                                [this] { toggleCumulative(false); }, chips);
    _dailyChip->setObjectName(QStringLiteral("daily_trend_chip_daily"));
    _cumulativeChip = new ChipToggle(tr3(QStringLiteral("누적"), QStringLiteral("累計"), QStringLiteral("Cumulative")), false,
                                     [this] { toggleCumulative(true); }, chips);
    _cumulativeChip->setObjectName(QStringLiteral("daily_trend_chip_cumulative"));
    row->addWidget(_dailyChip);
    row->addWidget(_cumulativeChip);
    setTrailing(chips);
    // Connected before the restore is asked for, so a change it brings reaches the chips and the
    // lines.
    connect(_mode, &DailyTrendDisplayMode::modeChanged, this, [this](bool) { applyMode(); });
    // The first frame shows daily amounts; a stored choice follows on the next turn.
    _mode->restoreLater();
    // Called in this constructor's body, where virtual calls already reach buildChart and
    // refreshChart of this class; from the base constructor they would not. It stands last because
    // both of those read _mode.
    setPeriod(year, month, seed);
}

DailyTrendLineChart::~DailyTrendLineChart() = default;

bool DailyTrendLineChart::cumulative() const { return _mode->cumulative(); }

void DailyTrendLineChart::toggleCumulative(bool cumulative) { _mode->toggleCumulative(cumulative); }

// Both chips are set from the one stored mode, so exactly one of them is selected. In a state
// other than ready there is no chart to redraw, and the next one built reads the mode itself.
void DailyTrendLineChart::applyMode() {
    _dailyChip->setSelected(!_mode->cumulative());
    _cumulativeChip->setSelected(_mode->cumulative());
    // The loaded days drawn again; nothing is read.
    if (load().shownState() == MonthlyTrendLoad::State::ready) showLoaded();
}

// The names follow the loaded month, not one that was merely asked for, so they match the figures
// drawn. March with earlier days gives "Mar" and "Feb"; January gives "Jan" and "Dec", since month
// 1 wraps to 12.
QList<std::pair<QColor, QString>> DailyTrendLineChart::legendEntries(const MonthlyTrendEntity& trend) const {
    const int month = load().loadedMonth();
    QList<std::pair<QColor, QString>> entries{{AppColors::primary, dailyTrendMonthText(month)}};
    if (!trend.previousDaily.isEmpty())
        entries.append({row_painting::withAlpha(AppColors::of(this).labelMuted, 0.5), dailyTrendMonthText(month == 1 ? 12 : month - 1)});
    return entries;
}

QWidget* DailyTrendLineChart::buildChart(const MonthlyTrendEntity& trend) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The tap handler looks up _canvas when it runs rather than capturing the days, so after
    // refreshChart has set other days an index still refers to those on screen.
    _canvas = new DailyTrendLineCanvas(trend.currentDaily, trend.previousDaily, _mode->cumulative(), container().read(currencyFormatterProvider),
                                       [this](int index) {
                                           // The canvas calls only with an index of the days it draws.
                                           const QDate day = _canvas->currentDays()[index].date.date();
                                           // Month and day go in without padding: 5 March 2024
                                           // ends in year=2024&month=3&day=5.
                                           openRoute(QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3")
                                                         .arg(day.year())
                                                         .arg(day.month())
                                                         .arg(day.day()));
                                       },
                                       box);
    layout->addWidget(_canvas, 1);

    auto* legendRow = new QHBoxLayout;
    legendRow->setSpacing(16);
    legendRow->addStretch(1);
    // This drops only the pointers; the dots themselves are children of their box and go with it.
    _legend.clear();
    const QList<std::pair<QColor, QString>> entries = legendEntries(trend);
    // The flag is true for the month before only, which is the second entry when there is one.
    for (int i = 0; i < entries.size(); ++i) _legend << new LegendDot(entries[i].first, entries[i].second, i > 0, box);
    for (LegendDot* dot : _legend) legendRow->addWidget(dot);
    legendRow->addStretch(1);
    layout->addLayout(legendRow);
    return box;
}

// The check comes before any change, so a false leaves the chart as it was. Going from two legend
// entries to one, for example, needs a new box.
bool DailyTrendLineChart::refreshChart(const MonthlyTrendEntity& trend) {
    const QList<std::pair<QColor, QString>> entries = legendEntries(trend);
    // A month with a line before it and one without have legends of their own.
    if (!_canvas || _legend.size() != entries.size()) return false;
    // The formatter is read again here, so a refresh also brings in a changed currency.
    _canvas->setDays(trend.currentDaily, trend.previousDaily, _mode->cumulative(), container().read(currencyFormatterProvider));
    for (int i = 0; i < entries.size(); ++i) _legend[i]->setEntry(entries[i].first, entries[i].second);
    return true;
}

}  // namespace quillet
