/*
 * Swaps the content of a card between a spinner, a message and a chart, following the state of a
 * load object. setPeriod passes on the wanted month, and showLoaded runs when that update returns
 * true and again when the load's finished signal arrives. The subclass supplies the chart through
 * buildChart and may update it in place through refreshChart.
 */
#include "features/stats/presentation/widgets/monthly_chart_card.h"

#include "core/router/navigator.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "l10n/app_language.h"
#include "widgets/progress_spinner.h"

#include <QVBoxLayout>

namespace quillet {

MonthlyChartCard::MonthlyChartCard(ProviderContainer& container, const QString& title, const QString& iconName,
                                   Navigator* navigator, QWidget* parent)
    : DesktopStatsCard(title, iconName, parent),
      _container(container),
      _navigator(navigator),
      _load(new MonthlyTrendLoad(container, this)) {
    // Shows nothing yet: showLoaded reaches the pure virtual buildChart, which cannot be called
    // until the subclass is constructed.
    connect(_load, &MonthlyTrendLoad::finished, this, [this] { showLoaded(); });
}

MonthlyChartCard::~MonthlyChartCard() = default;

int MonthlyChartCard::loadStarts() const { return _load->loadStarts(); }

QString MonthlyChartCard::messageText() const { return _message; }

void MonthlyChartCard::setPeriod(int year, int month, int seed) {
    if (_load->update(year, month, seed)) showLoaded();
}

void MonthlyChartCard::showLoaded() {
    _message.clear();
    const MonthlyTrendLoad::State state = _load->shownState();
    // New days go into the chart shown: no new widgets to build and lay out.
    if (state == MonthlyTrendLoad::State::ready && _chartShown && refreshChart(_load->trend())) return;
    // Comes before setContent, so the subclass lets go of the old chart before it is replaced.
    // _chartShown turns true again only once a new chart is in place, which keeps refreshChart
    // from running against a spinner or a message.
    forgetChart();
    _chartShown = false;
    switch (state) {
        case MonthlyTrendLoad::State::loading: {
            auto* box = new QWidget(this);
            box->setObjectName(QStringLiteral("monthly_chart_progress"));
            box->setMinimumHeight(200);
            auto* layout = new QVBoxLayout(box);
            layout->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
            setContent(box);
            return;
        }
        case MonthlyTrendLoad::State::failed:
            _message = tr3(QStringLiteral("데이터 없음"), QStringLiteral("データなし"), QStringLiteral("No data"));
            break;
        case MonthlyTrendLoad::State::empty: _message = desktopCategoryPanelNoSpendingText(); break;
        case MonthlyTrendLoad::State::ready:
            setContent(buildChart(_load->trend()));
            _chartShown = true;
            return;
    }
    QWidget* message = desktopCategoryPanelMessage(_message, this);
    message->setMinimumHeight(200);
    setContent(message);
}

void MonthlyChartCard::openRoute(const QString& route) {
    // A navigator given at construction wins; otherwise it is looked up on each call, and the
    // route is dropped if none is found.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(route);
}

}  // namespace quillet
