/*
 * Shows the budget report of one ledger, personal or shared, for the main budget or a selected
 * custom budget. The loader holds the report state and the breakdown the spending per category and
 * day. A change in either, in the formatter, in the followed dashboard or in a shared ledger's
 * daily budget leads to render(), which builds the page anew and swaps it into the scroll area.
 * User actions go the other way, to the loader, the breakdown or openRoute(). Builders therefore
 * read state freely, while callbacks that outlast a build read it again when they run.
 */
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/budget/presentation/budget_heatmap_days.h"
#include "features/budget/presentation/budget_report_breakdown.h"
#include "features/budget/presentation/budget_report_links.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/desktop/budget_share_card_presenter.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "features/budget/presentation/desktop/budget_body_bindings.h"
#include "features/budget/presentation/desktop/budget_report_calc_section.h"
#include "features/budget/presentation/desktop/budget_report_category_sections.h"
#include "features/budget/presentation/desktop/budget_report_custom_sections.h"
#include "features/budget/presentation/desktop/budget_report_widgets.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "features/budget/presentation/desktop/custom_budget_rollover_sheet.h"
#include "features/ai_report/presentation/widgets/ai_report_fab.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/shared_ledger/domain/shared_daily_budget_providers.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"
#include "services/categories_notifier.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_hidden_fade.h"
#include "widgets/scroll_hide_fab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

const QColor kOverRed{0xEF, 0x44, 0x44};
const QColor kLeftGreen{0x22, 0xC5, 0x5E};

// `enabled` is more than looks: the callers connect clicks that step to a neighbouring index, and
// a disabled button is what stops a step past either end.
QToolButton* chevronButton(const QString& name, const QString& glyph, bool enabled, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFont(IconFont::font(22));
    button->setText(IconFont::glyph(glyph));
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    button->setEnabled(enabled);
    return button;
}

}  // namespace

// Sets up the fixed frame (header or refresh button, scroll area, floating button) and then the
// data sources; the report itself comes from render(). `_ledger` is taken from `_options` after
// the move into that member, so `_options` has to be declared before it. The container is kept by
// reference and must outlive the screen.
BudgetReportScreen::BudgetReportScreen(ProviderContainer& container, Navigator* navigator, Options options,
                                       QWidget* parent)
    : QWidget(parent),
      _container(container),
      _navigator(navigator),
      _options(std::move(options)),
      _ledger(_options.ledger.value_or(LedgerRef::personal())),
      _formatter(container, this, [this] {
          // The formatter is made before the loader. A change reported in between must not render,
          // because render() reads the loader's state.
          if (_loader) render();
      }) {
    setObjectName(QStringLiteral("budget_report_screen"));
    // Without a focus policy the screen itself could not take the keyboard focus, and F5 would
    // reach it only through a child that passes the key on.
    setFocusPolicy(Qt::StrongFocus);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // The refresh button and F5 stand for the phone's pull gesture.
    auto* refreshButton = new QToolButton(this);
    refreshButton->setObjectName(QStringLiteral("budget_report_refresh"));
    refreshButton->setFont(IconFont::font(20));
    refreshButton->setText(IconFont::glyph(QStringLiteral("refresh")));
    refreshButton->setAutoRaise(true);
    refreshButton->setToolTip(tr3(QStringLiteral("새로고침 (F5)"), QStringLiteral("更新 (F5)"), QStringLiteral("Refresh (F5)")));
    connect(refreshButton, &QToolButton::clicked, this, &BudgetReportScreen::refresh);
    if (_options.embedded) {
        _layout->addWidget(refreshButton, 0, Qt::AlignRight);
    } else {
        // A page of its own: the app bar with the title and, on the personal ledger, sharing.
        auto* header = new PageHeader(
            tr3(QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report")), this);
        header->setObjectName(QStringLiteral("budget_report_app_bar"));
        if (isPersonal()) {
            _shareButton = new QToolButton(header);
            _shareButton->setObjectName(QStringLiteral("budget_report_share"));
            _shareButton->setFont(IconFont::font(20));
            _shareButton->setText(IconFont::glyph(QStringLiteral("share")));
            _shareButton->setAutoRaise(true);
            _shareButton->setToolTip(tr3(QStringLiteral("공유"), QStringLiteral("共有"), QStringLiteral("Share")));
            // Nothing is loaded yet, so there is nothing to share. render() sets the button anew
            // from isShareable() on every pass.
            _shareButton->setEnabled(false);
            connect(_shareButton, &QToolButton::clicked, this, &BudgetReportScreen::openShareSheet);
            header->addAction(_shareButton);
        }
        header->addAction(refreshButton);
        _layout->addWidget(header);
    }
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("budget_report_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (isPersonal()) {
        // The AI report button floats over the report's bottom right and
        // fades out while the list is dragged down.
        auto* stack = new QGridLayout;
        // Both widgets go into the same grid cell, which is what puts the button on top of the
        // report instead of beside it.
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(_scroll, 0, 0);
        _aiReportFab = new AiReportFab;
        _aiReportFab->setObjectName(QStringLiteral("budget_report_ai_report_fab"));
        _aiReportFade = new ScrollHiddenFade(_aiReportFab, false, this);
        // The scroll bar is always on, so its width is added to the right margin. With a bar 12
        // pixels wide the margin is 28, and the button doesn't cover the bar.
        _aiReportFade->setContentsMargins(0, 0, 16 + _scroll->verticalScrollBar()->sizeHint().width(), 16);
        stack->addWidget(_aiReportFade, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        // The listener gets a guarded pointer, so a scroll reported after the fade widget is gone
        // does nothing.
        new FabScrollHideListener(_scroll, [fade = QPointer<ScrollHiddenFade>(_aiReportFade)](bool hidden) {
            if (fade) fade->setHidden(hidden);
        });
        _layout->addLayout(stack);
    } else {
        _layout->addWidget(_scroll);
    }

    // The loader comes first: the breakdown's source callback reads it, and render() needs both.
    // Neither the subscriptions below nor the first render() may move above these two objects.
    _loader = new BudgetReportLoader(container, _ledger, this);
    connect(_loader, &BudgetReportLoader::changed, this, &BudgetReportScreen::render);
    _breakdown = new BudgetReportBreakdown([this] { return _loader->source(); },
                                           [&container] { return container.read(expenseDataVersionProvider); }, this);
    connect(_breakdown, &BudgetReportBreakdown::changed, this, &BudgetReportScreen::render);
    // The report follows the expense data itself: a rise reloads the same cycle silently.
    reloadWhenExpenseDataRises(container, this, [this] { _loader->load(/*silent=*/true); });
    followSharedDailyBudget();
    if (!_options.embedded) AnalyticsService::instance().logBudgetReportViewed(_options.source);
    // Puts a first page into the scroll area before loading starts, so the screen isn't empty
    // while it waits for the loader's next change.
    render();
    _loader->load();
}

// Resets the breakdown as well as reloading the report, since the heatmap and the category list
// come from the breakdown and not from the loader. The load is silent, unlike the retry on the
// error page.
void BudgetReportScreen::refresh() {
    _breakdown->reset();
    _loader->load(/*silent=*/true);
}

// An empty id means the main budget. Choosing what is already selected returns early, so it
// neither logs an event nor throws away a breakdown that is still right.
void BudgetReportScreen::selectBudget(std::optional<QString> customBudgetId) {
    if (customBudgetId == _loader->state().selectedCustomBudgetId) return;
    AnalyticsService::instance().logBudgetReportBudgetSelected(customBudgetId ? QStringLiteral("custom")
                                                                              : QStringLiteral("basic"));
    // Cleared before the loader switches. The switch leads to render(), which asks the breakdown
    // for the new budget's figures, and clearing after that would hit the new request instead of
    // the old data.
    _breakdown->clear();
    _loader->selectCustomBudget(std::move(customBudgetId));
}

// The signal goes out first and also without a navigator, so a host that gives none can still
// react to the route.
void BudgetReportScreen::openRoute(const QString& location) {
    Q_EMIT routeOpened(location);
    if (_navigator) _navigator->push(location);
}

// F5 is used up here and not passed on to the parent; other keys keep their default handling.
void BudgetReportScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs at the start of every render(), because the home screen may create or replace its view
// model after this screen was opened. The shared pointer keeps the followed model alive until
// another takes its place.
void BudgetReportScreen::followDashboard() {
    // Today's budget as the home dashboard computed it feeds the calculation.
    // The report reads the dashboard's view model once the home made it and
    // never makes it itself.
    if (!isPersonal() || !_container.exists(dashboardViewModelProvider)) return;
    const std::shared_ptr<DashboardViewModel> current = _container.read(dashboardViewModelProvider);
    // Already connected. Going on would add a second connection to the same model with each
    // render(), and every later change would then render several times.
    if (current == _dashboard) return;
    // Drops all connections from the old model to this screen, so a replaced dashboard no longer
    // triggers a render.
    if (_dashboard) disconnect(_dashboard.get(), nullptr, this, nullptr);
    _dashboard = current;
    connect(_dashboard.get(), &DashboardViewModel::stateChanged, this, &BudgetReportScreen::render);
}

// For a personal ledger this does nothing; there buildCalcSection() takes today's budget from the
// dashboard.
void BudgetReportScreen::followSharedDailyBudget() {
    // A shared ledger's today comes from the group's daily budget, which
    // refreshes the mirror first and then recomputes on every data change.
    if (!_ledger.sharedGroupId) return;
    _container.listen(
        sharedDailyBudgetProvider(*_ledger.sharedGroupId), this,
        [this](const AsyncValue<std::optional<SharedDailyBudgetState>>& value) {
            // Stays empty unless the value has arrived, holds a state and that state is the ready
            // one. Loading, failure and the other states thus all read as "no budget for today".
            std::optional<DailyBudgetEntity> today;
            if (value.hasValue() && *value)
                if (const auto* ready = std::get_if<SharedDailyBudgetReady>(&**value)) today = ready->dailyBudget;
            // An unchanged budget stops here, which saves a complete rebuild of the page. The
            // first, immediate call usually ends here as well when there is no value yet, since
            // both sides are empty.
            if (today == _sharedToday) return;
            _sharedToday = std::move(today);
            if (_loader) render();
        },
        /*fireImmediately=*/true);
}

// Rebuilds the whole page from the current state; no widget of the old page is reused. The order
// matters: follow the dashboard, note the scroll position, build, swap, then set the buttons that
// live outside the page.
void BudgetReportScreen::render() {
    followDashboard();
    const BudgetReportState& state = _loader->state();
    // Read before the swap, because putting a new widget into the scroll area sends the bar back
    // to the top.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget* page = state.loading || state.error ? buildStatusPage(state) : buildBody(state);
    // The old page is taken out first, since setWidget() would delete it on the spot. A render
    // often starts from a click inside that page, and its button must live until the click handler
    // has returned, hence deleteLater().
    QWidget* old = _scroll->takeWidget();
    _scroll->setWidget(page);
    _page = page;
    if (old) old->deleteLater();
    if (_shareButton) _shareButton->setEnabled(isShareable());
    // The floating button and its fade are created together, so testing one covers both. Shared
    // ledgers have neither.
    if (_aiReportFab) {
        // Loading hides the button altogether. On an error it stays visible, but gets an empty
        // callback because isAiReportPossible() is false then.
        _aiReportFade->setVisible(!state.loading);
        const QPointer<BudgetReportScreen> alive(this);
        _aiReportFab->setCallback(isAiReportPossible() ? std::function<void()>([alive] {
            if (alive) alive->openAiReportSheet();
        })
                                                       : std::function<void()>());
    }
    // A silent reload must not move what the user looks at.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// Shown for loading and for errors, with loading winning if both are set. The selector stays on
// top, so the user can switch away from a budget that is slow or fails.
QWidget* BudgetReportScreen::buildStatusPage(const BudgetReportState& state) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("budget_report_status_page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 16);
    if (QWidget* selector = buildSelectorIfAny(state)) column->addWidget(selector);
    if (state.loading) {
        auto* spinner = new QProgressBar(page);
        spinner->setObjectName(QStringLiteral("budget_report_loading"));
        // An equal minimum and maximum of 0 turns the progress bar into a busy indicator without a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(160);
        column->addStretch();
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch();
    } else {
        column->addWidget(buildError(state), 1);
    }
    return page;
}

QWidget* BudgetReportScreen::buildError(const BudgetReportState& state) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("budget_report_error_view"));
    auto* column = new QVBoxLayout(view);
    column->addStretch();
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), view);
    icon->setFont(IconFont::font(48));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(kOverRed.name()));
    column->addWidget(icon, 0, Qt::AlignCenter);
    // The loader's own message appears only on the personal ledger. A shared ledger gets a fixed,
    // translated sentence whatever the cause.
    const QString text = isPersonal() ? state.error.value_or(QString())
                                      : tr3(QStringLiteral("가계부 예산을 불러오지 못했어요."),
                                            QStringLiteral("家計簿予算を読み込めませんでした。"),
                                            QStringLiteral("Could not load the ledger budget."));
    QLabel* message = plainLabel(text, QStringLiteral("budget_report_error_text"), view);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("budget_report_retry"));
    // Like refresh(), but the load isn't silent.
    connect(retry, &QPushButton::clicked, this, [this] {
        _breakdown->reset();
        _loader->load();
    });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch();
    return view;
}


// Builds the report for a state that is neither loading nor failed. The main budget's sections are
// put together here; a selected custom budget goes to buildCustomReport(). Past the first check,
// the main branch may dereference `state.review` and `state.cycle`.
QWidget* BudgetReportScreen::buildBody(const BudgetReportState& state) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("budget_report_body"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(0);
    // Only the main budget needs a review and a cycle, so a custom budget passes without them.
    // This page returns before the selector is added.
    if (!state.selectedCustomBudgetId && (!state.review || !state.cycle)) {
        QLabel* empty = plainLabel(tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"),
                                       QStringLiteral("No data available")),
                                   QStringLiteral("budget_report_no_data"), page);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return page;
    }
    // Read once, so that the test for the current cycle, the calculation and the cut-off at the
    // end of today agree even when the page is built around midnight.
    const QDateTime now = Clock::current().now();
    if (QWidget* selector = buildSelectorIfAny(state)) {
        column->addWidget(selector);
        column->addSpacing(4);
    }
    if (state.selectedCustomBudgetId) {
        buildCustomReport(state, column);
    } else {
        const BudgetCycle& cycle = *state.cycle;
        const MonthlyReviewEntity& review = *state.review;
        const bool holdsToday = cycle.contains(now);
        const QStringList ids = baseCategoryIds(state);
        const QString scope = QStringLiteral("base");
        // Asks for the figures before the two builders below look them up. Ids, end, scope and
        // start must be the same in all three places, because together they form the key; with a
        // difference the builders would look under a key that was never requested.
        _breakdown->ensure(ids, cycle.end, scope, cycle.start);
        // Built early but placed further down. It can be null after a failed breakdown, so it is
        // tested before it is added.
        QWidget* heatmap = buildSpendingHeatmap(ids, cycle, scope);
        auto section = [column](QWidget* widget) {
            column->addWidget(widget);
            column->addSpacing(24);
        };
        column->addWidget(buildCycleNav(state));
        column->addSpacing(12);
        // A total below 1 counts as no budget. The status card and the calculation are then left
        // out, while the spending sections below still appear.
        section(review.totalBudget < 1 ? buildNoBudgetCard() : buildBudgetStatusCard(review, holdsToday));
        // The calculation explains today's amount, so it is shown only for the cycle that holds
        // today and only with a budget.
        if (holdsToday && review.totalBudget >= 1) section(buildCalcSection(state, now));
        // The same test that buildCategoryBudgetSection() uses to pick its rows, so the section is
        // asked for only when it will have at least one. The null check on its result stays as a
        // second guard.
        const bool anyCategoryBudget =
            state.categoryBudgets && std::any_of(state.categoryBudgets->begin(), state.categoryBudgets->end(),
                                                 [](const CategoryBudgetEntity& entry) {
                                                     return entry.budgetAmount && *entry.budgetAmount > 0;
                                                 });
        if (anyCategoryBudget) {
            const std::shared_ptr<const CurrencyFormatter>& formatter = _formatter.shared();
            QWidget* budgets = buildCategoryBudgetSection(
                *state.categoryBudgets, *formatter,
                [this](const CategoryBudgetEntity& entry) {
                    AnalyticsService::instance().logStatsCategoryTapped(entry.categoryName,
                                                                        QStringLiteral("budget_report_category"));
                    // Takes the cycle from the loader at the time of the click instead of keeping
                    // a reference to the state this page was built from.
                    openRoute(categoryBudgetSearchRoute(entry.categoryId, _ledger, _loader->state().cycle));
                },
                page);
            if (budgets) section(budgets);
        }
        if (heatmap) section(heatmap);
        section(buildCategorySpendingSection(ids, cycle.end, scope, QStringLiteral("budget_report_category_spending"),
                                             cycle.start));
        // Ends the payment statistics with today when the cycle goes on longer. On 10 March, a
        // cycle ending on 31 March is cut at 10 March 23:59:59.999, while one that ended on 28
        // February keeps its own end.
        const QDateTime endOfToday(now.toLocalTime().date(), QTime(23, 59, 59, 999));
        column->addWidget(new PaymentMethodStatsSection(_container, cycle.start, std::min(cycle.end, endOfToday),
                                                        state.includedCategoryIds, paymentMethodScopeFor(_ledger), page));
    }
    column->addStretch();
    column->addSpacing(bottomClearance());
    return page;
}

// An empty list stands for "all categories" to the code that uses it. A missing set and an empty
// one both give that result.
QStringList BudgetReportScreen::baseCategoryIds(const BudgetReportState& state) const {
    if (!state.includedCategoryIds) return {};
    QStringList ids(state.includedCategoryIds->begin(), state.includedCategoryIds->end());
    // A set has no fixed order, and the list becomes part of the breakdown key and of search
    // routes. Sorting makes the same categories give the same list every time; otherwise a rebuild
    // could miss figures that are already there.
    ids.sort();
    return ids;
}

// Returns a reference either to `_lookup`, which is refilled on every such call, or to the map in
// the loader's state. Use it at once and don't store it: a later call or a state change can alter
// what it refers to.
const QHash<QString, Category>& BudgetReportScreen::categoryLookup() const {
    // The personal ledger's category list as the app holds it, when it is loaded.
    if (isPersonal() && _container.exists(categoriesProvider)) {
        const AsyncValue<QList<Category>>& categories = _container.read(categoriesProvider)->state();
        // A list that is still loading or is empty falls through to the loader's map, so names
        // remain available as far as the loader knows them.
        if (categories.hasValue() && !categories->isEmpty()) {
            _lookup.clear();
            for (const Category& category : *categories) _lookup.insert(category.id, category);
            return _lookup;
        }
    }
    return _loader->state().categoriesById;
}

// Needs both `state.review` and `state.cycle`, which buildBody() has checked before it calls this.
// Today's budget may be missing, and the section then works from the review alone.
QWidget* BudgetReportScreen::buildCalcSection(const BudgetReportState& state, const QDateTime& now) {
    const std::shared_ptr<const CurrencyFormatter>& formatter = _formatter.shared();
    BudgetCalcInputs inputs;
    // The two sources never mix: a shared ledger uses only its group's value, even when that is
    // empty, and a dashboard counts only in its loaded state.
    if (_ledger.sharedGroupId) inputs.today = _sharedToday;
    else if (_dashboard)
        if (const auto* loaded = std::get_if<DashboardLoaded>(&_dashboard->state())) inputs.today = loaded->rarivOrazuv;
    inputs.review = *state.review;
    inputs.cycle = *state.cycle;
    inputs.now = now;
    inputs.formatter = formatter.get();
    if (!_options.embedded) inputs.openBudgetSettings = [this] { openBudgetSettings(); };
    inputs.openCycleSearch = [this] { openBudgetIncludedSearch(); };
    // Date and categories are worked out at the click. A page left open past midnight thus opens
    // the search for the new day.
    inputs.openTodaySearch = [this] {
        const BudgetReportState& current = _loader->state();
        openRoute(daySearchRoute(Clock::current().now().toLocalTime().date(), baseCategoryIds(current), _ledger));
    };
    return buildBudgetCalcSection(inputs, this);
}

// Has three results: null after a failure, a placeholder panel while the figures are on their way,
// and the heatmap once they are there. The caller must have called ensure() with the same values,
// or the placeholder would wait for figures nobody requested. The breakdown's change signal brings
// the render that replaces it.
QWidget* BudgetReportScreen::buildSpendingHeatmap(const QStringList& ids, const BudgetCycle& cycle, const QString& scope) {
    const QString key = _breakdown->keyFor(ids, cycle.end, scope, cycle.start);
    const CustomBudgetPeriodSpending* spending = _breakdown->spendingFor(key);
    if (!spending) {
        if (_breakdown->hasFailed(key)) return nullptr;
        QWidget* placeholder = reportPanel(QStringLiteral("budget_report_heatmap_loading"), this);
        placeholder->setFixedHeight(200);
        auto* layout = new QVBoxLayout(placeholder);
        layout->addWidget(new ProgressSpinner(24, placeholder), 0, Qt::AlignCenter);
        return placeholder;
    }
    CycleHeatmapWidget::Options options;
    options.cycle = cycle;
    options.showAmounts = _options.embedded;
    options.dailyData = budgetHeatmapDays(cycle, spending->dailySpends);
    options.title = tr3(QStringLiteral("일별 지출"), QStringLiteral("日別支出"), QStringLiteral("Daily spending"));
    options.totalLabel = tr3(QStringLiteral("기간 총 지출"), QStringLiteral("期間合計"), QStringLiteral("Period total"));
    options.highlightOverspend = true;
    // The ids as they are: the search reads them comma-separated.
    if (!ids.isEmpty()) options.searchQuerySuffix = QStringLiteral("&categoryIds=") + ids.join(QLatin1Char(','));
    options.ledger = _ledger;
    options.openRoute = [this](const QString& route) { openRoute(route); };
    auto* heatmap = new CycleHeatmapWidget(_container, std::move(options), this);
    heatmap->setObjectName(QStringLiteral("budget_report_heatmap"));
    return heatmap;
}

// Hands over the breakdown's result together with its failure flag, because a null result alone
// can't tell "still loading" from "failed". The category pointer is used only during the build
// below, which fits the short life of what categoryLookup() returns.
QWidget* BudgetReportScreen::buildCategorySpendingSection(const QStringList& ids, const QDateTime& end,
                                                          const QString& scope, const QString& analyticsSource,
                                                          const QDateTime& start) {
    const QString key = _breakdown->keyFor(ids, end, scope, start);
    const std::shared_ptr<const CurrencyFormatter>& formatter = _formatter.shared();
    CategorySpendingInputs inputs;
    inputs.spending = _breakdown->spendingFor(key);
    inputs.failed = _breakdown->hasFailed(key);
    inputs.allCategories = ids.isEmpty();
    inputs.categories = &categoryLookup();
    inputs.formatter = formatter.get();
    // Start and end are copied, so a row keeps searching the period it was listed under. Only the
    // ledger is read from the screen at the click.
    inputs.onRowTapped = [this, analyticsSource, start, end](const QString& categoryId, const QString& name) {
        AnalyticsService::instance().logStatsCategoryTapped(name, analyticsSource);
        openRoute(categorySpendingSearchRoute(categoryId, start, end, _ledger));
    };
    // The qualifier is needed: this member has the same name as the free function and hides it, so
    // a plain call would look for the member again.
    return quillet::buildCategorySpendingSection(inputs, this);
}

// Reads the state at the click, when the cycle may be missing, and then does nothing. The current
// time goes along because the route is built from it as well.
void BudgetReportScreen::openBudgetIncludedSearch() {
    const BudgetReportState& state = _loader->state();
    if (!state.cycle) return;
    openRoute(budgetIncludedSearchRoute(*state.cycle, baseCategoryIds(state), _ledger, Clock::current().now()));
}

// Only a shared ledger has a settings page to open here. On the personal ledger the tap is just
// logged, so rows linked to this do nothing visible.
void BudgetReportScreen::openBudgetSettings() {
    if (!_ledger.sharedGroupId) {
        log::info(u"openBasicBudgetSettings", QStringLiteral("desktop: budget settings is mobile-only, tap ignored"));
        return;
    }
    openRoute(sharedBasicBudgetSettingsRoute(*_ledger.sharedGroupId));
}

// render() uses this to enable the share button, while openShareSheet() checks its data again by
// itself.
bool BudgetReportScreen::isShareable() const {
    const BudgetReportState& state = _loader->state();
    if (state.loading || state.error) return false;
    if (!state.selectedCustomBudgetId) return state.review && state.cycle;
    // The share card is made from `customStatus`, so only the current period qualifies. Past
    // periods have indices 0 to size - 1 and the current one comes right after them: with 3 past
    // periods, index 3 is current. No index at all counts as current too.
    return state.customStatus && (!state.customPeriodIndex || *state.customPeriodIndex == state.customHistory.size());
}

// Less strict than sharing: for a custom budget any period will do, including a past one.
bool BudgetReportScreen::isAiReportPossible() const {
    const BudgetReportState& state = _loader->state();
    if (state.loading || state.error) return false;
    if (!state.selectedCustomBudgetId) return state.review && state.cycle;
    return state.customPeriodCount() > 0;
}

// Collects the figures for the share card and hands them to the presenter. The state may have
// changed since the button was enabled, so missing data simply ends the call.
void BudgetReportScreen::openShareSheet() {
    const BudgetReportState& state = _loader->state();
    const QDateTime now = Clock::current().now();
    const QDate today = now.toLocalTime().date();
    BudgetShareCardRequest request;
    if (!state.selectedCustomBudgetId) {
        if (!state.review || !state.cycle) return;
        request.inProgress = state.cycle->contains(now);
        const QDate first = state.cycle->start.toLocalTime().date();
        // The count stops at today while the cycle is running, but the label below names the full
        // range. For a cycle from the 1st to the 31st seen on the 10th, the days are counted from
        // the 1st to the 10th.
        request.dayCount = shareDayCount(first, request.inProgress ? today : state.cycle->end.toLocalTime().date());
        request.label = customBudgetRangeText(first, state.cycle->end.toLocalTime().date(), currentLanguage());
        request.review = state.review;
    } else {
        if (!state.customStatus) return;
        const CustomBudgetStatusEntity& status = *state.customStatus;
        const QDate first = status.periodStart.toLocalTime().date();
        // The same rule for a custom period: one that ends later than now is counted only up to
        // today.
        const QDate last = status.periodEnd > now ? today : status.periodEnd.toLocalTime().date();
        request.label = customBudgetRangeText(first, status.periodEnd.toLocalTime().date(), currentLanguage());
        request.dayCount = shareDayCount(first, last);
        request.inProgress = status.periodEnd >= now;
        request.customStatus = status;
        // Must match the key that buildCustomReport() requested, with the same ids, end, scope and
        // start. If the breakdown isn't there yet, the card is presented without categories rather
        // than held back.
        const QString key = _breakdown->keyFor(status.categoryIds, status.periodEnd, customScope(), status.periodStart);
        if (const CustomBudgetPeriodSpending* spending = _breakdown->spendingFor(key)) {
            const QHash<QString, Category>& lookup = categoryLookup();
            for (const CustomBudgetCategorySpend& spend : spending->categorySpends) {
                const auto found = lookup.constFind(spend.categoryId);
                // Falls back to the id and the generic icon, as the rows of the spending section
                // do, so the card and the report name a category alike.
                const bool known = found != lookup.constEnd();
                request.categories << CategoryAnalysisItem{spend.categoryId, known ? found->name : spend.categoryId,
                                                           known ? found->emoji : QStringLiteral("category"), spend.amount,
                                                           spend.share};
            }
        }
    }
    // The presenter may be unset, and then sharing does nothing.
    const BudgetShareCardPresenter present = _container.read(budgetShareCardPresenterProvider);
    if (present) present(this, _container, request);
}

// Adds the budget's id to the breakdown key. Two custom budgets with the same categories and dates
// thus have different scopes, and neither shares one with the main budget's "base".
QString BudgetReportScreen::customScope() const {
    return QStringLiteral("custom:") + _loader->state().selectedCustomBudgetId.value_or(QString());
}

// Without custom budgets there is nothing to choose between, so the result is null and callers
// must test it.
QWidget* BudgetReportScreen::buildSelectorIfAny(const BudgetReportState& state) {
    if (state.customBudgets.isEmpty()) return nullptr;
    return buildBudgetSelector(state.customBudgets, state.selectedCustomBudgetId,
                               [this](std::optional<QString> id) { selectBudget(std::move(id)); }, this);
}

// Fills the column for the selected custom budget in the same order as the main report:
// navigation, status, heatmap, categories, payment methods. A budget without periods gets only the
// panel, and the lookups by index below rely on that early return.
void BudgetReportScreen::buildCustomReport(const BudgetReportState& state, QVBoxLayout* column) {
    const int count = state.customPeriodCount();
    if (count == 0) {
        column->addSpacing(24);
        column->addWidget(buildCustomNoPeriodPanel(this));
        return;
    }
    const int index = state.viewedCustomPeriodIndex();
    // Dereferenced without a test, so the viewed index has to lie within the period count whenever
    // that count isn't 0. The copy is safe to hand to callbacks that outlive the state.
    const CustomPeriodView period = *state.customPeriodAt(index);
    // The current period follows the past ones, so its index equals the size of the history.
    // Without a status, the last index belongs to a past period and this is false.
    const bool isCurrent = state.customStatus && index == state.customHistory.size();
    const QString scope = customScope();
    // Requested before the heatmap and the category section look the figures up, as for the main
    // budget, but with the period's own categories and the budget's scope.
    _breakdown->ensure(period.categoryIds, period.periodEnd, scope, period.periodStart);
    QWidget* heatmap = buildSpendingHeatmap(period.categoryIds, period.asCycle(), scope);

    const std::shared_ptr<const CurrencyFormatter>& formatter = _formatter.shared();
    CustomStatusCardInputs card;
    card.period = period;
    card.formatter = formatter.get();
    // Only the current period links to the settings. In a past period or in the embedded report
    // the callback stays empty and the budget row has no action.
    if (isCurrent && !_options.embedded)
        card.openSettings = [this] { openRoute(customBudgetSettingsRoute(_ledger)); };
    // The id is read again at the click, and the sheet isn't opened if the main budget has been
    // selected by then.
    card.openRollover = [this] {
        const std::optional<QString> id = _loader->state().selectedCustomBudgetId;
        if (id)
            fireAndForget(CustomBudgetRolloverSheet::present(this, _container, *id, QStringLiteral("budget_report"), _ledger),
                          QStringLiteral("[BudgetReport]"));
    };
    card.openPeriodSearch = [this, period] {
        openRoute(periodSearchRoute(period.categoryIds, period.periodStart, period.periodEnd, _ledger));
    };
    column->addWidget(buildCustomPeriodNav(index, period, count));
    column->addSpacing(12);
    column->addWidget(buildCustomStatusCard(card, this));
    column->addSpacing(24);
    if (heatmap) {
        column->addWidget(heatmap);
        column->addSpacing(24);
    }
    column->addWidget(buildCategorySpendingSection(period.categoryIds, period.periodEnd, scope,
                                                   QStringLiteral("budget_report_custom_category"), period.periodStart));
    column->addSpacing(24);
    const QDateTime now = Clock::current().now();
    // Same cut-off as in the main report: a period that runs past today ends here for the payment
    // statistics, while one already over keeps its own end.
    const QDateTime endOfToday(now.toLocalTime().date(), QTime(23, 59, 59, 999));
    const QSet<QString> categories(period.categoryIds.begin(), period.categoryIds.end());
    column->addWidget(new PaymentMethodStatsSection(_container, period.periodStart, std::min(period.periodEnd, endOfToday),
                                                    categories, paymentMethodScopeFor(_ledger), this));
}

// Indices run from the oldest period to the newest. With 4 periods and index 3, "next" is
// disabled; with a single period both buttons are. The clicks use the index captured here, which
// stays right because every change of state builds a new row.
QWidget* BudgetReportScreen::buildCustomPeriodNav(int index, const CustomPeriodView& period, int count) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("budget_report_custom_period_nav"));
    row->setFixedHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolButton* previous = chevronButton(QStringLiteral("budget_report_previous_period"), QStringLiteral("chevron_left"),
                                          index >= 1, row);
    QToolButton* next = chevronButton(QStringLiteral("budget_report_next_period"), QStringLiteral("chevron_right"),
                                      index < count - 1, row);
    connect(previous, &QToolButton::clicked, this, [this, index] { _loader->selectCustomPeriod(index - 1); });
    connect(next, &QToolButton::clicked, this, [this, index] { _loader->selectCustomPeriod(index + 1); });
    QLabel* label = plainLabel(customBudgetRangeText(period.periodStart.toLocalTime().date(),
                                                     period.periodEnd.toLocalTime().date(), currentLanguage()),
                               QStringLiteral("budget_report_custom_period_label"), row, 14, QFont::DemiBold);
    label->setWordWrap(false);
    layout->addStretch();
    layout->addWidget(previous);
    layout->addWidget(label);
    layout->addWidget(next);
    layout->addStretch();
    return row;
}

// Expects `state.cycle` to be set, which buildBody() has checked. The personal ledger can open a
// picker from the label; a shared one gets plain text and, away from today, a button that leads
// back.
QWidget* BudgetReportScreen::buildCycleNav(const BudgetReportState& state) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("budget_report_cycle_nav"));
    row->setFixedHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The index can be negative, and then both buttons are disabled. That is why "next" tests the
    // lower end too: with -1 the upper test alone would pass.
    const int index = state.currentCycleIndex();
    const int count = int(state.cycles.size());
    QToolButton* previous =
        chevronButton(QStringLiteral("budget_report_previous_cycle"), QStringLiteral("chevron_left"), index >= 1, row);
    QToolButton* next = chevronButton(QStringLiteral("budget_report_next_cycle"), QStringLiteral("chevron_right"),
                                      index >= 0 && index < count - 1, row);
    // at() does not accept an index outside the list, so both steps rely on their button being
    // disabled at the ends. The list itself is read from the loader at the click.
    connect(previous, &QToolButton::clicked, this, [this, index] { moveTo(_loader->state().cycles.at(index - 1)); });
    connect(next, &QToolButton::clicked, this, [this, index] { moveTo(_loader->state().cycles.at(index + 1)); });

    const BudgetCycle& cycle = *state.cycle;
    QString label = customBudgetRangeText(cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), currentLanguage());
    auto* labelButton = new QPushButton(row);
    labelButton->setObjectName(QStringLiteral("budget_report_cycle_label"));
    labelButton->setMinimumWidth(168);
    labelButton->setFlat(true);
    const AppColors& colours = AppColors::of(this);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    labelButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 12px; padding: 8px 16px; "
                                              "font-weight: 600; color: %2; }")
                                   .arg(cssColour(tint), colours.textPrimary.name()));
    // The label is a button in both cases and so keeps the same shape; on a shared ledger it is
    // disabled because there is no picker to open.
    if (isPersonal()) {
        labelButton->setText(label + QStringLiteral("  ▾"));
        connect(labelButton, &QPushButton::clicked, this, &BudgetReportScreen::openCyclePicker);
    } else {
        labelButton->setText(label);
        labelButton->setEnabled(false);
    }
    layout->addStretch();
    layout->addWidget(previous);
    layout->addWidget(labelButton);
    layout->addWidget(next);
    // Takes the last cycle of the list as the one to return to, so the list must not be empty. It
    // is offered only while the shown cycle doesn't hold the present moment.
    if (!isPersonal() && !cycle.contains(Clock::current().now()) && !state.cycles.isEmpty()) {
        auto* today = new QPushButton(tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")), row);
        today->setObjectName(QStringLiteral("budget_report_today_chip"));
        connect(today, &QPushButton::clicked, this, [this] { moveTo(_loader->state().cycles.last()); });
        layout->addWidget(today);
    }
    layout->addStretch();
    return row;
}

void BudgetReportScreen::openCyclePicker() {
    const BudgetReportState& state = _loader->state();
    if (!state.cycle) return;
    // The sheet can report its choice long after it was opened. The guarded pointer turns a choice
    // made after the screen is gone into nothing.
    const QPointer<BudgetReportScreen> alive(this);
    fireAndForget(CyclePickerBottomSheet::present(this, _container, state.cycle->start,
                                                  [alive](const BudgetCycle& cycle) {
                                                      if (alive) alive->moveTo(cycle);
                                                  }),
                  QStringLiteral("BudgetReport"));
}

void BudgetReportScreen::moveTo(const BudgetCycle& cycle) { _loader->moveTo(cycle); }

// Returns either the bare card or the card inside a tappable wrapper, so the object name of the
// outer widget depends on the mode.
QWidget* BudgetReportScreen::buildNoBudgetCard() {
    QWidget* card = reportPanel(QStringLiteral("budget_report_no_budget_card"), this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("savings")), card);
    icon->setFont(IconFont::font(24));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    // The desktop sets no budgets: the embedded card only explains where to.
    const QString text =
        _options.embedded
            ? tr3(QStringLiteral("이 주기에 설정된 예산이 없어요. 예산은 모바일 앱에서 설정할 수 있어요 — 설정하면 여기서 남은 "
                                 "예산과 카테고리별 현황을 볼 수 있어요."),
                  QStringLiteral("このサイクルには予算が設定されていません。予算はモバイルアプリで設定できます — "
                                 "設定すると、ここで残り予算とカテゴリ別の状況を確認できます。"),
                  QStringLiteral("No budget was set for this cycle. Budgets are managed in the mobile app — once set, you "
                                 "can track remaining budget and category status here."))
            : tr3(QStringLiteral("이 주기에 설정된 예산이 없어요. 예산을 설정하면 남은 예산과 카테고리별 현황을 볼 수 있어요."),
                  QStringLiteral("このサイクルには予算が設定されていません。予算を設定すると残り予算とカテゴリ別の状況を確認できます。"),
                  QStringLiteral("No budget was set for this cycle. Set a budget to track remaining budget and category "
                                 "status."));
    row->addWidget(plainLabel(text, QStringLiteral("budget_report_no_budget_text"), card), 1);
    if (_options.embedded) return card;
    auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), card);
    chevron->setFont(IconFont::font(18));
    row->addWidget(chevron);
    // Adding the card to the wrapper's layout also makes the wrapper its parent. The card then
    // moves and is deleted with it, although it was created under the screen.
    auto* tappable = new TappableRow([this] { openBudgetSettings(); }, this);
    tappable->setObjectName(QStringLiteral("budget_report_no_budget_link"));
    auto* wrap = new QVBoxLayout(tappable);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(card);
    return tappable;
}

// Used only with a total budget of at least 1; buildBody() shows the no-budget card otherwise.
// `cycleHoldsToday` decides just whether the budget row links to the settings, not any of the
// figures.
QWidget* BudgetReportScreen::buildBudgetStatusCard(const MonthlyReviewEntity& review, bool cycleHoldsToday) {
    const std::shared_ptr<const CurrencyFormatter>& formatter = _formatter.shared();
    const qint64 budget = review.totalBudget;
    const qint64 spent = review.totalSpent;
    // One flag picks the label, the amount and the colour of the last row and the colour of the
    // bar, so these can't contradict each other. Spending exactly the budget leaves nothing
    // overspent and counts as remaining.
    const bool over = review.overSpentAmount() > 0;
    const double ratio = review.usageRate();

    QWidget* card = reportPanel(QStringLiteral("budget_report_status_card"), this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(tr3(QStringLiteral("예산 현황"), QStringLiteral("予算の状況"), QStringLiteral("Budget")),
                                 QStringLiteral("budget_report_status_title"), card, 15, QFont::DemiBold),
                      1);
    const QString used = review.usageRateText() + tr3(QStringLiteral(" 사용"), QStringLiteral("使用"), QStringLiteral(" used"));
    header->addWidget(mutedLabel(used, QStringLiteral("budget_report_status_used"), card));
    column->addLayout(header);

    // The budget is set on the phone; the embedded report links nowhere.
    std::function<void()> openSettings;
    if (cycleHoldsToday && !_options.embedded) openSettings = [this] { openBudgetSettings(); };
    column->addWidget(statusRow(QStringLiteral("budget_report_row_budget"),
                                tr3(QStringLiteral("예산"), QStringLiteral("予算"), QStringLiteral("Budget")),
                                formatter->format(budget), openSettings));
    column->addWidget(statusRow(QStringLiteral("budget_report_row_spent"),
                                tr3(QStringLiteral("총 지출"), QStringLiteral("合計支出"), QStringLiteral("Total Spent")),
                                formatter->format(spent), [this] { openBudgetIncludedSearch(); }));
    const QString restLabel = over ? tr3(QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over budget"))
                                   : tr3(QStringLiteral("남은 예산"), QStringLiteral("残り予算"), QStringLiteral("Remaining budget"));
    const qint64 rest = over ? review.overSpentAmount() : review.savedAmount();
    column->addWidget(statusRow(QStringLiteral("budget_report_row_rest"), restLabel, formatter->format(rest), {},
                                over ? kOverRed : kLeftGreen));
    // The bar ends at full: a usage rate of 1.07 is drawn as 1.0, and the overspending shows in
    // the red colour and in the row above.
    auto* bar = new BudgetProgressBar(std::clamp(ratio, 0.0, 1.0), over ? kOverRed : AppColors::primary, 6, card);
    bar->setObjectName(QStringLiteral("budget_report_status_bar"));
    column->addWidget(bar);
    return card;
}

// Creates the row under the screen; the card's layout makes the card its parent as soon as the row
// is added. An empty `onTap` gives a row without an action.
QWidget* BudgetReportScreen::statusRow(const QString& name, const QString& label, const QString& value,
                                       std::function<void()> onTap, std::optional<QColor> valueColour) {
    return reportStatusRow(name, label, value, std::move(onTap), valueColour, this);
}

}  // namespace quillet
