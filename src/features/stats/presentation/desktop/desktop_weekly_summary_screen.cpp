/*
 * Draws one week's spending as a page whose body is rebuilt in full from the view model's state
 * each time that state or the currency changes. Control runs in a loop: the header buttons, the
 * chart and the error view's retry send events to the view model, whose stateChanged signal leads
 * back to a new render. The view model has to be adopted before anything is rendered, because the
 * builders and handlers use it unchecked. The chart, step button and week label pointers belong to
 * the current body, so they are set only while a loaded week is shown. Opening a day's expenses
 * runs as a coroutine beside this loop, with a flag that keeps it to one sheet at a time.
 */
#include "features/stats/presentation/desktop/desktop_weekly_summary_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"
#include "features/stats/presentation/week_navigation_label.h"
#include "features/stats/presentation/weekly_summary_providers.h"
#include "features/stats/presentation/weekly_summary_view_model.h"
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"
#include "features/stats/presentation/widgets/top_categories_card.h"
#include "features/stats/presentation/widgets/week_comparison_card.h"
#include "features/stats/presentation/widgets/weekly_bar_chart.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kWeeklySummaryColumnWidth = 960;

// The icon gets its own pixmap for the disabled mode; with only a normal one, Qt would derive the
// greyed look itself instead of using the theme's hint colour. The tooltip doubles as the
// accessible name because the button carries no text.
QToolButton* weekStepButton(const QString& iconName, const QString& tooltip, const QString& objectName, QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    QIcon icon;
    icon.addPixmap(IconFont::icon(iconName, colours.textPrimary, 28).pixmap(28, 28), QIcon::Normal);
    icon.addPixmap(IconFont::icon(iconName, colours.textHint, 28).pixmap(28, 28), QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(28, 28));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

DesktopWeeklySummaryScreen::DesktopWeeklySummaryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("DesktopWeeklySummaryScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new PageHeader(tr3(QStringLiteral("주간 요약"), QStringLiteral("週間サマリー"), QStringLiteral("Weekly Summary")), this));
    // A rebuilt statistics source brings a new view model at the current week.
    container.listen(weeklySummaryViewModelProvider, this,
                     [this](const std::shared_ptr<WeeklySummaryViewModel>& viewModel) { adopt(viewModel); });
    // A currency change alters only how amounts and dates are written, so the same state is drawn
    // again. Calling render rather than onStateChanged means this path never opens the day sheet.
    container.listen(currencyConfigProvider, this, [this](const std::shared_ptr<const CurrencyConfig>&) { render(); });
    // Gives the page its first body. If the listener hands over the same object again, adopt
    // ignores it.
    adopt(container.read(weeklySummaryViewModelProvider));
}

DesktopWeeklySummaryScreen::~DesktopWeeklySummaryScreen() = default;

// Null and the view model already held are both ignored, so a repeated report causes neither a
// second connection nor a needless rebuild.
void DesktopWeeklySummaryScreen::adopt(std::shared_ptr<WeeklySummaryViewModel> viewModel) {
    if (!viewModel || viewModel == _viewModel) return;
    // The old view model can outlive this swap, since the chart and the day sheet callbacks hold
    // shared pointers to it. Cutting its connections keeps its later signals from redrawing a page
    // that now shows another one.
    if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
    _viewModel = std::move(viewModel);
    connect(_viewModel.get(), &WeeklySummaryViewModel::stateChanged, this, &DesktopWeeklySummaryScreen::onStateChanged);
    // The new view model already has a state and may not signal again soon, so it is shown at
    // once.
    onStateChanged();
}

// The body is drawn first, then the sheet opens if the state asks for it and carries both the day
// index and its expenses. For example, a state with index 2, its expenses and the flag set opens
// the sheet for entry 2; further states arriving while it is open only redraw the page behind it.
void DesktopWeeklySummaryScreen::onStateChanged() {
    render();
    const auto* loaded = std::get_if<WeeklySummaryLoaded>(&_viewModel->state());
    if (loaded && loaded->showDailyBottomSheet && loaded->selectedDayIndex && loaded->selectedDayExpenses && !_daySheetOpen)
        fireAndForget(showDailyBottomSheet(*loaded), QStringLiteral("WeeklySummary"));
}

void DesktopWeeklySummaryScreen::render() {
    // These point into the body about to be replaced. Only the loaded branch fills them again, so
    // they stay null while loading or after an error.
    _chart = nullptr;
    _previous = _next = nullptr;
    _weekLabel = nullptr;
    const WeeklySummaryUiState& state = _viewModel->state();
    QWidget* next = nullptr;
    if (const auto* loaded = std::get_if<WeeklySummaryLoaded>(&state)) {
        next = buildLoaded(*loaded);
    } else if (const auto* error = std::get_if<WeeklySummaryError>(&state)) {
        next = desktopCategoryErrorView(error->message, [this] { _viewModel->send(LoadWeeklySummary{}); }, this);
        next->setObjectName(QStringLiteral("weekly_summary_error"));
        // The error view is shared, so its retry button is found by the shared object name and
        // then given this page's own name and icon.
        if (auto* retry = next->findChild<QPushButton*>(QStringLiteral("category_screen_retry"))) {
            retry->setObjectName(QStringLiteral("weekly_summary_retry"));
            retry->setIcon(IconFont::icon(QStringLiteral("refresh"), Qt::white, 18));
        }
    } else {
        // Any state that is neither loaded nor an error is shown as loading.
        next = desktopCategoryLoadingView(this);
        next->setObjectName(QStringLiteral("weekly_summary_loading"));
    }
    desktopCategoryReplaceBody(this, _body, next);
}

QWidget* DesktopWeeklySummaryScreen::buildLoaded(const WeeklySummaryLoaded& loaded) {
    const std::shared_ptr<const CurrencyConfig> currency = _container.read(currencyConfigProvider);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const WeeklySummaryEntity& summary = loaded.summary;
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("weekly_summary_loaded"));
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = addCentredScrollColumn(viewLayout, kWeeklySummaryColumnWidth, QMargins(24, 16, 24, 24),
                                                 QStringLiteral("weekly_summary_column"));
    QWidget* content = column->parentWidget();

    column->addWidget(buildWeekHeader(loaded, content));
    column->addSpacing(24);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    auto* comparison = new WeekComparisonCard(summary.totalAmount, summary.changePercentage, summary.weekStart, summary.weekEnd,
                                              formatter->symbol(), currency->locale(), content);
    comparison->setMinimumWidth(280);
    comparison->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With stretch 0 against the chart's 1, the card keeps its preferred width and the chart takes
    // the rest. In a row of 900 pixels with the card at 280 and 16 of spacing, the chart gets 604.
    figures->addWidget(comparison, 0);
    const std::shared_ptr<WeeklySummaryViewModel> viewModel = _viewModel;
    // A new chart is made on each render, so the highlighted day has to come from the state. The
    // callback holds the view model that supplied this data, so a tap's index is always sent to
    // the one it belongs to.
    _chart = new WeeklyBarChart(
        summary.dailyData,
        [viewModel](int dayIndex, const QDateTime& date) { viewModel->send(TapDailyBar{dayIndex, date}); },
        loaded.selectedDayIndex, currency->symbol(), currency->locale(), content);
    figures->addWidget(_chart, 1);
    column->addLayout(figures);
    column->addSpacing(24);

    column->addWidget(new TopCategoriesCard(summary.topCategories, currency->symbol(), currency->locale(), content));
    column->addSpacing(24);
    column->addWidget(buildHint(content));
    column->addStretch(1);
    return view;
}

QWidget* DesktopWeeklySummaryScreen::buildWeekHeader(const WeeklySummaryLoaded& loaded, QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    const std::shared_ptr<const CurrencyConfig> currency = _container.read(currencyConfigProvider);
    // One reading of the clock serves both the current-week test and the distance text, so the two
    // cannot disagree.
    const QDateTime now = Clock::current().now();
    const QDateTime& weekStart = loaded.summary.weekStart;
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("weekly_summary_week_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addStretch(1);

    _previous = weekStepButton(QStringLiteral("chevron_left"), tr3(QStringLiteral("이전 주"), QStringLiteral("前週"), QStringLiteral("Previous week")),
                               QStringLiteral("weekly_summary_previous_week"), header);
    // The member is read when the click comes, so the event goes to the view model held at that
    // moment.
    connect(_previous, &QToolButton::clicked, this, [this] { _viewModel->send(NavigateToPreviousWeek{}); });
    row->addWidget(_previous);

    // The label takes you back to the current week.
    auto* label = new QPushButton(header);
    label->setObjectName(QStringLiteral("weekly_summary_week_label"));
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 4px 12px; }"));
    auto* texts = new QVBoxLayout(label);
    texts->setContentsMargins(12, 4, 12, 4);
    texts->setSpacing(2);
    // The month is that of the week's first day: a week from 30 June to 6 July is headed by June.
    QLabel* month = colouredLine(currency->formatMonthYear(weekStart.date()), QStringLiteral("weekly_summary_month"), label, 18,
                                 QFont::Bold, colours.textPrimary);
    month->setAlignment(Qt::AlignCenter);
    texts->addWidget(month);
    const bool current = WeekNavigationLabel::isCurrentWeek(weekStart, now);
    QLabel* distance = colouredLine(current ? tr3(QStringLiteral("이번 주"), QStringLiteral("今週"), QStringLiteral("This week"))
                                            : WeekNavigationLabel::label(weekStart, now),
                                    QStringLiteral("weekly_summary_week_distance"), label, 13,
                                    current ? QFont::DemiBold : QFont::Normal, current ? AppColors::primary : colours.textSecondary);
    distance->setAlignment(Qt::AlignCenter);
    texts->addWidget(distance);
    // Both lines are child widgets lying over the button; letting the mouse through leaves presses
    // and hovering to the button itself.
    for (QLabel* text : {month, distance}) text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself from its own text and icon, of which it has none here, so the
    // size must come from the inner layout. Only the width has a floor: a hint of 120 by 50
    // becomes 160 by 50, while 200 by 50 stays.
    label->setMinimumSize(texts->sizeHint().expandedTo(QSize(160, 0)));
    label->setAccessibleName(month->text() + QLatin1Char(' ') + distance->text());
    // The clock is read again on the click, so a page left open into a new week still goes to the
    // week that is current then.
    connect(label, &QPushButton::clicked, this, [this] { _viewModel->send(NavigateToWeek{Clock::current().now()}); });
    row->addWidget(label);
    _weekLabel = label;

    _next = weekStepButton(QStringLiteral("chevron_right"), tr3(QStringLiteral("다음 주"), QStringLiteral("翌週"), QStringLiteral("Next week")),
                           QStringLiteral("weekly_summary_next_week"), header);
    _next->setEnabled(loaded.canNavigateToNext);
    connect(_next, &QToolButton::clicked, this, [this] { _viewModel->send(NavigateToNextWeek{}); });
    row->addWidget(_next);
    row->addStretch(1);
    return header;
}

QWidget* DesktopWeeklySummaryScreen::buildHint(QWidget* parent) {
    const QColor muted = AppColors::of(this).textHint;
    auto* hint = new QWidget(parent);
    hint->setObjectName(QStringLiteral("weekly_summary_hint"));
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    // The glyph is a character of the icon font, so the label needs that font to show it as an
    // arrow.
    const auto arrow = [&](const QString& name) {
        auto* icon = new QLabel(IconFont::glyph(name), hint);
        icon->setFont(IconFont::font(16));
        icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(muted)));
        return icon;
    };
    row->addWidget(arrow(QStringLiteral("arrow_back")));
    row->addWidget(colouredLine(tr3(QStringLiteral("좌우로 스와이프하여 다른 주 확인"), QStringLiteral("左右にスワイプして他の週を確認"),
                                    QStringLiteral("Swipe left/right to see other weeks")),
                                QStringLiteral("weekly_summary_hint_text"), hint, 12, QFont::Normal, muted));
    row->addWidget(arrow(QStringLiteral("arrow_forward")));
    row->addStretch(1);
    return hint;
}

// The state is taken by value because the coroutine is suspended while the sheet is open, and the
// view model may replace its state meanwhile. The caller must have checked that the day index and
// the expenses are set; both are dereferenced here.
QCoro::Task<void> DesktopWeeklySummaryScreen::showDailyBottomSheet(WeeklySummaryLoaded loaded) {
    if (_daySheetOpen) co_return;
    const int index = *loaded.selectedDayIndex;
    // An index outside the data ends the call before the flag is set, so a later state can still
    // open a sheet. With seven entries, 0 to 6 pass.
    if (index < 0 || index >= loaded.summary.dailyData.size()) co_return;
    _daySheetOpen = true;
    const QPointer<DesktopWeeklySummaryScreen> alive(this);
    // Held for the close callback, so the closing event reaches the view model that asked for the
    // sheet even if another has been adopted since.
    const std::shared_ptr<WeeklySummaryViewModel> viewModel = _viewModel;
    co_await showDailyExpenseBottomSheet(this, _container, loaded.summary.dailyData.at(index).date, *loaded.selectedDayExpenses,
                                         [viewModel] { viewModel->send(CloseDailyBottomSheet{}); });
    // The page may have been destroyed while the sheet was open; the guarded pointer is then null
    // and the member must not be touched.
    if (alive) _daySheetOpen = false;
}

}  // namespace quillet
