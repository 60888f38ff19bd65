/*
 * Switches one ledger month between a progress view, an error view and its sections as the
 * loader's state changes. The loader's changed signal leads to render(), which reads that state
 * anew and works through showState() and ensureSections(). Positions in the column matter: the
 * header anchors the state view and the trailing stretch anchors the sections. Taps in the
 * sections come back through hooks and end as a search location pushed on the navigator.
 * Coroutines that touch members after a wait hold a QPointer, since the widget can be deleted
 * meanwhile.
 */
#include "features/stats/presentation/desktop/monthly_report_content.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/text/uri_component.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/desktop/ledger_body_parts.h"
#include "features/stats/presentation/desktop/monthly_report_sections.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/other_categories_sheet.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Shared by the progress and error views, so that going from one to the other keeps the same
// minimum height.
constexpr int kMonthlyReportStateHeight = 320;

}  // namespace

MonthlyReportContent::MonthlyReportContent(ProviderContainer& container, QDateTime month, LedgerRef ledger, StatsPeriodRange range,
                                           QWidget* header, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _ledger(ledger), _range(std::move(range)), _navigator(navigator) {
    // Key events reach a widget that has focus, so the F5 handling below depends on this policy.
    setFocusPolicy(Qt::StrongFocus);
    _column = addStatsScrollColumn(this, QStringLiteral("monthly_report_scroll"));
    _column->addWidget(ledgerBodyRefreshRow(QStringLiteral("monthly_report_refresh"), this, &_refreshButton));
    connect(_refreshButton, &QToolButton::clicked, this, [this] { fireAndForget(refresh(), QStringLiteral("StatsTab")); });
    // An empty widget stands in for a missing header, because showState() finds its insert
    // position from the header and setMonth() replaces it in place.
    _header = header ? header : new QWidget(this);
    _column->addWidget(_header);
    // The stretch must stay the last item: ensureSections() inserts just before it.
    _column->addStretch(1);

    _loader = new MonthlyReportLoader(_container, month, std::move(ledger), this);
    // Connected before start(), so a change signalled during the start is not missed. The render()
    // after it draws the first state even if no signal came.
    connect(_loader, &MonthlyReportLoader::changed, this, [this] { render(); });
    _loader->start();
    render();
}

void MonthlyReportContent::setMonth(const QDateTime& month, const StatsPeriodRange& range, QWidget* header) {
    // The range is stored before the loader changes month, because a render that follows may build
    // new sections from it.
    _range = range;
    if (header && header != _header) {
        _column->replaceWidget(_header, header);
        _header->hide();
        _header->deleteLater();
        _header = header;
    }
    _loader->setMonth(month);
}

// Null until a month has loaded once. While a state view is up it still returns the hidden
// sections' tabs.
WeeklyReportTabs* MonthlyReportContent::weeklyReport() const { return _sections ? _sections->weeklyReport() : nullptr; }

void MonthlyReportContent::render() {
    // Loading is tested first below, so it wins over an earlier error. A loader that is idle with
    // neither an error nor a review falls through to the error view.
    const bool loaded = !_loader->isLoading() && !_loader->errorText() && _loader->review();
    _refreshButton->setVisible(loaded);
    if (_loader->isLoading()) {
        showState(makeProgressView());
        return;
    }
    if (!loaded) {
        showState(makeErrorView());
        return;
    }
    showState(nullptr);
    ensureSections();
    _sections->showAnalysis(*_loader->review());
    // Needed after a visible load, since showState() hid the sections then and ensureSections()
    // may have kept them.
    _sections->show();
    logSectionView();
}

// Swaps the view that stands in for the sections; null removes it. The sections are hidden rather
// than deleted, so a reload of the same month can show them again.
void MonthlyReportContent::showState(QWidget* stateView) {
    if (_stateView) {
        _stateView->hide();
        _stateView->deleteLater();  // its Retry button may be the sender
    }
    _stateView = stateView;
    if (_sections && stateView) _sections->hide();
    // Directly below the header, and so ahead of any hidden sections.
    if (_stateView) _column->insertWidget(_column->indexOf(_header) + 1, _stateView);
}

QWidget* MonthlyReportContent::makeProgressView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("monthly_report_progress"));
    view->setMinimumHeight(kMonthlyReportStateHeight);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(new ProgressSpinner(32, view), 0, Qt::AlignCenter);
    return view;
}

// The fixed message whatever went wrong: the error's own text is no reading for a user.
QWidget* MonthlyReportContent::makeErrorView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("monthly_report_error"));
    view->setMinimumHeight(kMonthlyReportStateHeight);
    auto* layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), view);
    icon->setFont(IconFont::font(40));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(AppColors::danger)));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    // tr3 takes its texts in the order Korean, Japanese, English.
    auto* message = plainLabel(tr3(QStringLiteral("가계부 지출을 불러오지 못했어요."), QStringLiteral("家計簿支出を読み込めませんでした。"),
                                   QStringLiteral("Could not load ledger expenses.")),
                               QStringLiteral("monthly_report_error_text"), view);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("monthly_report_retry"));
    retry->setDefault(true);
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { fireAndForget(_loader->retry(), QStringLiteral("StatsTab")); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

void MonthlyReportContent::ensureSections() {
    // Compares the day and ignores the time: 1 March 00:00 and 1 March 09:00 keep the same
    // sections, while 1 April builds new ones.
    if (_sections && _sections->month().date() == _loader->month().date()) return;
    MonthlyReportSections::Hooks hooks;
    hooks.onCategoryTap = [this](const CategorySpending& category, const QString& source) { tapCategory(category, source); };
    hooks.onOtherTap = [this](const QList<CategorySpending>& rest) { fireAndForget(showOtherCategoriesSheet(rest), QStringLiteral("StatsTab")); };
    hooks.onYearChanged = [this](int year) {
        // The loader keeps the year so that the sections built for another month start with it;
        // the second call moves the chart now on screen.
        _loader->setSelectedYear(year);
        if (_sections) _sections->setSelectedYear(year);
    };
    // The new month's parts watch their state objects before the old ones
    // let go, so a value both need (the year chart's) is not released between.
    auto* sections = new MonthlyReportSections(_container, _loader->month(), *_loader->shownCycle(), _range, _ledger,
                                               _loader->selectedYear(), std::move(hooks), _navigator, this);
    if (_sections) {
        _column->replaceWidget(_sections, sections);
        _sections->hide();
        _sections->deleteLater();
    } else {
        // Inserts before the trailing stretch: with three items in the column, count() - 1 is 2,
        // the index the stretch had.
        _column->insertWidget(_column->count() - 1, sections);
    }
    _sections = sections;
}

void MonthlyReportContent::logSectionView() {
    // Taking the view uses it up, so a render for which the loader grants none sends nothing. The
    // queued call runs from the event loop after the current render, and Qt drops it if this
    // widget is deleted first.
    if (!_loader->takeMonthSectionView()) return;
    QMetaObject::invokeMethod(
        this, [] { AnalyticsService::instance().logStatsSectionViewed(QStringLiteral("monthly")); }, Qt::QueuedConnection);
}

QString MonthlyReportContent::cycleSearchUrl(const QString& categoryId) const {
    // Requires a cycle in the loader, as the value is read without a check.
    const BudgetCycle cycle = *_loader->shownCycle();
    const StatsDateRange span = resolveLedgerRangeForCycle(cycle, Clock::current().now());
    // The id is encoded so that a character such as & cannot end the parameter early. The ledger
    // scope is appended without a separator, while the date span gets its & here.
    return QStringLiteral("/expense/search?categoryIds=") + encodeUriComponent(categoryId) + QStringLiteral("&autoFocus=false") +
           ledgerSearchScopeQuery(_ledger) + QLatin1Char('&') + searchSpanQuery(span.start, span.end);
}

void MonthlyReportContent::tapCategory(const CategorySpending& category, const QString& source) {
    AnalyticsService::instance().logStatsCategoryTapped(category.categoryName, source);
    push(cycleSearchUrl(category.categoryId));
}

QCoro::Task<void> MonthlyReportContent::showOtherCategoriesSheet(QList<CategorySpending> categories) {
    QPointer<MonthlyReportContent> self(this);
    // This local pointer keeps the formatter alive while the sheet is open, because pick()
    // receives a plain reference to it.
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const std::optional<CategorySpending> picked = co_await OtherCategoriesSheet::pick(this, *formatter, std::move(categories), false);
    // Closing the sheet without a choice gives no value, and then nothing is logged or opened.
    if (self && picked) tapCategory(*picked, QStringLiteral("category_list"));
}

void MonthlyReportContent::push(const QString& location) {
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(location);
}

QCoro::Task<void> MonthlyReportContent::refresh() {
    // Disabling the button does not stop F5, so this flag is what keeps a second refresh from
    // starting during the first.
    if (_refreshing) co_return;
    QPointer<MonthlyReportContent> self(this);
    _refreshing = true;
    _refreshButton->setEnabled(false);
    co_await _loader->refresh();
    if (!self) co_return;
    _refreshing = false;
    _refreshButton->setEnabled(true);
}

void MonthlyReportContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        // isVisibleTo() asks whether the button itself is hidden, which render() does unless the
        // month is loaded. F5 is consumed either way and does not travel on to the parent.
        if (_refreshButton->isVisibleTo(this)) fireAndForget(refresh(), QStringLiteral("StatsTab"));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
