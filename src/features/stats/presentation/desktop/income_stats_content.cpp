/*
 * Shows one calendar month of a ledger's incomes and keeps it in step with the providers it
 * listens to. watch subscribes to the values of the current month, a change calls render, and
 * render reads the values afresh and decides which of progress row, message, sections and year
 * chart is visible. Sections and chart are made when first needed, the sections again for a new
 * month. setMonth moves the page to another month; refresh only invalidates providers, so new data
 * arrives through the same subscriptions. The chart's year is separate state that follows the
 * month only when the year changes.
 */
#include "features/stats/presentation/desktop/income_stats_content.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/compare_toggle_notifier.h"
#include "core/time/calendar.h"
#include "features/income/domain/income_search_nav.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/desktop/income_cycle_sections.h"
#include "features/stats/presentation/desktop/ledger_body_parts.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/ledger_summary_providers.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/income_weekly_report.h"
#include "features/stats/presentation/widgets/other_categories_sheet.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "widgets/progress_spinner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

IncomeStatsContent::IncomeStatsContent(ProviderContainer& container, QDateTime month, QWidget* header, LedgerRef ledger,
                                       Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _month(std::move(month)), _ledger(std::move(ledger)), _navigator(navigator) {
    // Lets the widget take keyboard focus, which keyPressEvent needs to get F5.
    setFocusPolicy(Qt::StrongFocus);
    _selectedYear = _month.date().year();
    AnalyticsService::instance().logStatsSectionViewed(QStringLiteral("income_monthly"));
    _column = addStatsScrollColumn(this, QStringLiteral("income_stats_scroll"));
    _column->addWidget(ledgerBodyRefreshRow(QStringLiteral("income_stats_refresh"), this, &_refreshButton));
    connect(_refreshButton, &QToolButton::clicked, this, [this] { refresh(); });
    // A null header becomes an empty widget, so setMonth has something in the column to swap out.
    _header = header ? header : new QWidget(this);
    _column->addWidget(_header);

    _progress = new QWidget(this);
    _progress->setObjectName(QStringLiteral("income_stats_progress"));
    _progress->setMinimumHeight(160);
    (new QVBoxLayout(_progress))->addWidget(new ProgressSpinner(32, _progress), 0, Qt::AlignCenter);
    _column->addWidget(_progress);
    auto* messageRow = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(messageRow);
    messageLayout->setContentsMargins(16, 0, 16, 0);
    _message = ledgerMessageCard(QString(), QStringLiteral("income_stats_message"), messageRow);
    messageLayout->addWidget(_message);
    _column->addWidget(messageRow);
    _message->hide();
    _column->addStretch(1);

    connect(_container.read(compareToggleProvider).get(), &CompareToggleNotifier::stateChanged, this, [this](bool) { render(); });
    // Depends on the ledger alone, which stays the same here, so this subscription is made once
    // and not in watch.
    _categoriesSubscription = _container.listen(
        ledgerIncomeCategoriesProvider(_ledger), this, [this](const auto&) { render(); }, /*fireImmediately=*/false);
    // Has to come last: it renders at once and needs the column, the progress row and the message
    // to exist.
    watch();
}

BudgetCycle IncomeStatsContent::cycle() const { return calendarMonthCycle(_month.date().year(), _month.date().month()); }

StatsDateRange IncomeStatsContent::queryRange() const { return resolveLedgerRangeForCycle(cycle(), Clock::current().now()); }

// The header is swapped even when the month stays the same, and the old one is deleted here. Null
// or the current header leaves it in place.
void IncomeStatsContent::setMonth(const QDateTime& month, QWidget* header) {
    if (header && header != _header) {
        _column->replaceWidget(_header, header);
        _header->hide();
        _header->deleteLater();
        _header = header;
    }
    if (month.date() == _month.date()) return;
    const bool yearChanged = month.date().year() != _month.date().year();
    _month = month;
    // From March to April 2025 a chart turned to 2023 stays on 2023; going on to January 2026 sets
    // it to 2026.
    if (yearChanged) {
        _selectedYear = month.date().year();
        applyYear();
    }
    watch();
}

// Every value the build reads is listened to; each change builds again from the current values.
void IncomeStatsContent::watch() {
    const BudgetCycle month = cycle();
    const StatsDateRange range = queryRange();
    const QDate first = _month.date();
    const auto again = [this](const auto&) { render(); };
    // The month left lets go of its values (a subscription is not cancelled by being replaced).
    _incomesSubscription.cancel();
    _settledSubscription.cancel();
    _previousSubscription.cancel();
    // None of the three listeners fires at the start; the single render at the end covers them
    // all.
    _incomesSubscription = _container.listen(ledgerCycleIncomesProvider(LedgerCycleKey{month, _ledger}), this, again, false);
    _settledSubscription = _container.listen(ledgerCardSettledProvider(LedgerRangeKey{range.end, _ledger, range.start}), this, again, false);
    _previousSubscription = _container.listen(
        ledgerPreviousCalendarMonthIncomeAmountsProvider(LedgerYearMonthKey{_ledger, first.month(), first.year()}), this, again, false);
    render();
}

QWidget* IncomeStatsContent::weeklyTitle() const { return _sections ? _sections->weeklyTitle() : nullptr; }

IncomeWeeklyReport* IncomeStatsContent::weeklyReport() const { return _sections ? _sections->weeklyReport() : nullptr; }

// The limit is the earlier of the month's end and the end of today, and an income exactly on it is
// kept. With a month ending on 31 May and now 10 May 15:00, an income at 20:00 on the 10th stays
// and one on the 11th is dropped; seen in June, all of May counts.
QList<Income> IncomeStatsContent::incomesUpToToday(const QList<Income>& incomes, const QDateTime& monthEnd, const QDateTime& now) {
    const QDateTime limit = std::min(monthEnd, calendar::endOfDay(now.date()));
    QList<Income> kept;
    for (const Income& income : incomes) {
        if (income.date <= limit.toMSecsSinceEpoch()) kept.append(income);
    }
    return kept;
}

// Goes through the cases in order and stops at the first that applies: card not settled, no
// incomes value, nothing up to today, and last the filled sections. Each path sets the visibility
// itself, because an earlier call may have left other widgets shown.
void IncomeStatsContent::render() {
    const BudgetCycle month = cycle();
    const StatsDateRange range = queryRange();
    const bool settled = isLedgerCardSettled(_container, range, _ledger);
    if (!settled) {
        _progress->show();
        _message->hide();
        if (_sections) _sections->hide();
        if (_yearChart) _yearChart->hide();
        return;
    }
    ensureYearChart();
    _yearChart->show();
    const AsyncValue<QList<Income>> incomes = _container.read(ledgerCycleIncomesProvider(LedgerCycleKey{month, _ledger}));
    // A held value wins over an error, so incomes that carry both are still drawn. Without a
    // value, an error shows the message and anything else the progress row.
    if (!incomes.hasValue()) {
        _progress->setVisible(!incomes.hasError());
        if (_sections) _sections->hide();
        if (incomes.hasError()) {
            showMessage(tr3(QStringLiteral("데이터 로드 실패"), QStringLiteral("データの読み込みに失敗しました"), QStringLiteral("Failed to load data")));
        } else {
            _message->hide();
        }
        return;
    }
    _progress->hide();
    const QList<Income> kept = incomesUpToToday(*incomes, month.end, Clock::current().now());
    if (kept.isEmpty()) {
        if (_sections) _sections->hide();
        showMessage(tr3(QStringLiteral("이 기간 수입 내역이 없어요"), QStringLiteral("この期間の収入はありません"), QStringLiteral("No income in this period")));
        return;
    }
    _message->hide();
    ensureSections();
    const AsyncValue<QList<IncomeCategory>> categories = _container.read(ledgerIncomeCategoriesProvider(_ledger));
    const QDate first = _month.date();
    const AsyncValue<QMap<QString, qint64>> previous =
        _container.read(ledgerPreviousCalendarMonthIncomeAmountsProvider(LedgerYearMonthKey{_ledger, first.month(), first.year()}));
    IncomeCycleSections::Inputs inputs;
    inputs.incomes = kept;
    // The donut does not wait for these two. Without a value, or with an error, the field keeps
    // its empty default, and the listeners render again when something changes.
    if (categories.hasValue() && !categories.hasError()) inputs.categories = *categories;
    if (previous.hasValue() && !previous.hasError()) inputs.previousAmounts = *previous;
    inputs.compare = _container.read(compareToggleProvider)->state();
    _sections->setInputs(inputs);
    _sections->show();
}

void IncomeStatsContent::showMessage(const QString& text) {
    _message->setText(text);
    _message->show();
}

// Sections belong to one cycle, told apart by its start, so renders within a month reuse them and
// only another month builds new ones. The old ones are hidden at once because deleteLater waits
// for the event loop.
void IncomeStatsContent::ensureSections() {
    const BudgetCycle month = cycle();
    if (_sections && _sections->cycle().start == month.start) return;
    IncomeCycleSections::Hooks hooks;
    hooks.onCategoryTap = [this](const CategorySpending& category) { openCategory(category.categoryId); };
    hooks.onOtherTap = [this](const QList<CategorySpending>& rest) { fireAndForget(showOtherCategoriesSheet(rest), QStringLiteral("StatsTab")); };
    auto* sections = new IncomeCycleSections(_container, month, _ledger, std::move(hooks), _navigator, this);
    sections->setContentsMargins(16, 0, 16, 0);
    if (_sections) {
        _column->replaceWidget(_sections, sections);
        _sections->hide();
        _sections->deleteLater();
    } else {
        // The message row keeps its place even while the message is hidden, so it marks where the
        // sections go. The year chart, already made by render, moves down below them.
        _column->insertWidget(_column->indexOf(_message->parentWidget()) + 1, sections);
    }
    _sections = sections;
}

void IncomeStatsContent::ensureYearChart() {
    if (_yearChart) return;
    YearlyChartParams params;
    params.axis = StatsChartAxis::month;
    params.ledger = _ledger;
    params.selectedYear = _selectedYear;
    params.anchor = QDate(_selectedYear, 1, 1).startOfDay();
    // The chart reports the picked year and gets it back through applyYear, which keeps its params
    // equal to _selectedYear.
    params.onYearChanged = [this](int year) {
        _selectedYear = year;
        applyYear();
    };
    auto* row = new QWidget(this);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    _yearChart = new IncomeBarChart(_container, params, row);
    layout->addWidget(_yearChart);
    // Goes just before the stretch the constructor added last, so the spare space stays at the
    // bottom.
    _column->insertWidget(_column->count() - 1, row);
}

void IncomeStatsContent::applyYear() {
    // Without a chart there is nothing to update; ensureYearChart takes _selectedYear when it
    // makes one.
    if (!_yearChart) return;
    YearlyChartParams params = _yearChart->params();
    params.selectedYear = _selectedYear;
    params.anchor = QDate(_selectedYear, 1, 1).startOfDay();
    _yearChart->setParams(params);
}

QString IncomeStatsContent::categorySearchUrl(const QString& categoryId) const {
    const BudgetCycle month = cycle();
    const std::optional<QStringList> ids =
        categoryId == kIncomeUnknownCategoryKey ? std::nullopt : std::optional(QStringList{categoryId});
    return IncomeSearchNav::rangeUrl(month.start, month.end, ids, _ledger);
}

void IncomeStatsContent::openCategory(const QString& categoryId) {
    // The navigator given to the constructor comes first, then the one found from this widget;
    // with neither, the tap does nothing.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(categorySearchUrl(categoryId));
}

// The widget can be deleted while the sheet is open, so after the co_await its members may be used
// only if self is still set. The categories are taken by value because the coroutine outlives the
// caller's reference. A sheet closed without a pick opens nothing.
QCoro::Task<void> IncomeStatsContent::showOtherCategoriesSheet(QList<CategorySpending> categories) {
    QPointer<IncomeStatsContent> self(this);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const std::optional<CategorySpending> picked = co_await OtherCategoriesSheet::pick(this, *formatter, std::move(categories), true);
    if (self && picked) openCategory(picked->categoryId);
}

// The reloads run on their own; the earlier incomes stay shown meanwhile.
// The categories and the has-any-income flag are kept.
void IncomeStatsContent::refresh() {
    _container.invalidate(ledgerStatsSourceProvider(_ledger));
    const StatsDateRange range = queryRange();
    _container.invalidate(ledgerCycleIncomesProvider(LedgerCycleKey{cycle(), _ledger}));
    // These two are named without a key, so the reload is not limited to the month shown, unlike
    // the keyed calls around them.
    _container.invalidate(ledgerIncomeStatsChartDataProvider);
    _container.invalidate(ledgerPreviousCalendarMonthIncomeAmountsProvider);
    _container.invalidate(ledgerPeriodSummaryProvider(LedgerRangeKey{range.end, _ledger, range.start}));
}

void IncomeStatsContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        // Returning without the base call keeps the event accepted; other keys go to the base
        // class, which ignores them so that the parent widget gets them.
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
