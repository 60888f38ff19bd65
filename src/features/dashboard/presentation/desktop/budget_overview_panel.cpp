/*
 * The desktop card that shows the dashboard state as one of four stacked pages: spinner,
 * invitation to set a budget, error text, or today's figures. The constructor builds all the pages
 * once and then listens to the view model's provider. follow() binds the panel to the view model
 * it is given, and render() copies the current state into the labels and picks the page. A change
 * reported by the formatter also ends in render(), so amounts are written again.
 */
#include "features/dashboard/presentation/desktop/budget_overview_panel.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/dashboard/presentation/desktop/dashboard_info_row.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Used as indexes into _pages, so the order must match the order of the addWidget calls in the
// constructor; a page inserted in one place only would show the wrong content.
enum OverviewPage { overviewLoadingPage, overviewNoBudgetPage, overviewErrorPage, overviewLoadedPage };

// An empty page whose layout centres what the caller adds. The minimum height keeps a page with
// little content from collapsing to the size of its text.
QWidget* centredColumn(QWidget* parent, int minimumHeight) {
    auto* page = new QWidget(parent);
    page->setMinimumHeight(minimumHeight);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignCenter);
    return page;
}

}  // namespace

BudgetOverviewPanel::BudgetOverviewPanel(ProviderContainer& container, QWidget* parent)
    : DashboardCard(tr3(QStringLiteral("예산 현황"), QStringLiteral("予算状況"), QStringLiteral("Budget Status")),
                    QStringLiteral("account_balance_wallet"), QStringLiteral("desktop_budget_overview_panel"), parent),
      _formatter(container, this, [this] {
          // The guard covers a call that comes before follow() has set the view model, which
          // render() uses without a check.
          if (_viewModel) render();
      }) {
    auto* pagesHost = new QWidget(this);
    _pages = new QStackedLayout(pagesHost);

    QWidget* loading = centredColumn(pagesHost, 200);
    loading->layout()->addWidget(new ProgressSpinner(32, loading));
    _pages->addWidget(loading);

    QWidget* noBudget = centredColumn(pagesHost, 160);
    auto* info = new QLabel(IconFont::glyph(QStringLiteral("info_outline")), noBudget);
    info->setFont(IconFont::font(48));
    info->setAlignment(Qt::AlignCenter);
    info->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(this).textSecondary)));
    noBudget->layout()->addWidget(info);
    QLabel* invite = plainLabel(
        tr3(QStringLiteral("예산을 설정하면\n분석을 시작합니다"), QStringLiteral("予算を設定すると\n分析が始まります"),
            QStringLiteral("Set a budget\nto start the analysis")),
        QStringLiteral("dashboard_no_budget_text"), noBudget);
    invite->setAlignment(Qt::AlignCenter);
    noBudget->layout()->addWidget(invite);
    _pages->addWidget(noBudget);

    QWidget* error = centredColumn(pagesHost, 120);
    // Empty until render() fills in the message of an error state.
    _error = plainLabel(QString(), QStringLiteral("dashboard_overview_error"), error);
    _error->setAlignment(Qt::AlignCenter);
    error->layout()->addWidget(_error);
    _pages->addWidget(error);

    auto* loaded = new QWidget(pagesHost);
    auto* column = new QVBoxLayout(loaded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(mutedLabel(
        tr3(QStringLiteral("오늘 남은 예산"), QStringLiteral("今日の残り予算"), QStringLiteral("Left to spend today")),
        QStringLiteral("dashboard_remaining_label"), loaded));
    _remaining = plainLabel(QString(), QStringLiteral("dashboard_remaining_value"), loaded, 32, QFont::Bold);
    column->addWidget(_remaining);
    // The text is fixed; render() only shows or hides it, depending on whether today is overspent.
    _over = plainLabel(tr3(QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over")),
                       QStringLiteral("dashboard_remaining_over"), loaded, 13, QFont::DemiBold);
    _over->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::danger)));
    column->addWidget(_over);
    column->addSpacing(12);
    // The three rows get their titles here and their amounts from render(), which is why they are
    // kept as members.
    _dailyLimit = new DashboardInfoRow(
        tr3(QStringLiteral("일일 한도"), QStringLiteral("1日の上限"), QStringLiteral("Daily limit")),
        QStringLiteral("dashboard_daily_limit"), loaded);
    _spentToday = new DashboardInfoRow(
        tr3(QStringLiteral("오늘 지출"), QStringLiteral("今日の支出"), QStringLiteral("Spent today")),
        QStringLiteral("dashboard_spent_today"), loaded);
    _cycleBudget = new DashboardInfoRow(
        tr3(QStringLiteral("주기 예산"), QStringLiteral("周期の予算"), QStringLiteral("Cycle budget")),
        QStringLiteral("dashboard_cycle_budget"), loaded);
    column->addWidget(_dailyLimit);
    column->addWidget(_spentToday);
    column->addWidget(_cycleBudget);
    column->addSpacing(12);
    _encouragement = plainLabel(QString(), QStringLiteral("dashboard_encouragement"), loaded, 13);
    _encouragement->setContentsMargins(12, 10, 12, 10);
    // The last number is the alpha, 20 of 255 or about 8 %, so the tint lets the card behind show
    // through.
    _encouragement->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                      .arg(cssColour(QColor(0x00, 0xB4, 0xB4, 20))));
    column->addWidget(_encouragement);
    _pages->addWidget(loaded);

    // Everything render() writes to has to exist by now: the listen below fires immediately, so
    // follow() and render() run before the constructor returns.
    body()->addWidget(pagesHost);
    // A completed sync makes a new view model; the panel follows it.
    container.listen(dashboardViewModelProvider, this,
                     [this](const std::shared_ptr<DashboardViewModel>& viewModel) { follow(viewModel); },
                     /*fireImmediately=*/true);
}

void BudgetOverviewPanel::follow(std::shared_ptr<DashboardViewModel> viewModel) {
    // Cuts every connection from the old view model to this panel, so a load still running there
    // can no longer trigger a render. It has to come before the move, which overwrites the old
    // pointer.
    if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
    _viewModel = std::move(viewModel);
    connect(_viewModel.get(), &DashboardViewModel::stateChanged, this, &BudgetOverviewPanel::render);
    // The view model starts loading in its constructor, so signals may already have been sent;
    // drawing its present state makes up for them.
    render();
}

// Draws from the whole state each time and keeps nothing from the previous one, so it can be
// called at any moment once a view model is set.
void BudgetOverviewPanel::render() {
    const DashboardUiState& state = _viewModel->state();
    if (std::holds_alternative<DashboardLoading>(state)) {
        _pages->setCurrentIndex(overviewLoadingPage);
    } else if (std::holds_alternative<DashboardNoBudget>(state)) {
        _pages->setCurrentIndex(overviewNoBudgetPage);
    } else if (const auto* error = std::get_if<DashboardError>(&state)) {
        // The message is shown as the state carries it, untranslated, and is set before the page
        // is switched so that an older text does not appear.
        _error->setText(error->message);
        _pages->setCurrentIndex(overviewErrorPage);
    } else if (const auto* loaded = std::get_if<DashboardLoaded>(&state)) {
        const DailyBudgetEntity& today = loaded->rarivOrazuv;
        // Exactly 0 is not over: at 0 the amount stays in the primary colour with the label
        // hidden, at -500 it turns to the danger colour and the label appears.
        const bool over = today.remainingBudget < 0;
        // The amount is passed with its sign, so an overspent day hands the formatter a negative
        // number.
        _remaining->setText(_formatter->format(today.remainingBudget));
        _remaining->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(over ? AppColors::danger : AppColors::primary)));
        // Set in both directions, since the same label serves a later state that is no longer
        // overspent.
        _over->setVisible(over);
        _dailyLimit->setValue(_formatter->format(today.dailyLimit));
        _spentToday->setValue(_formatter->format(today.spentToday));
        // The row titled as the cycle's budget is fed from the field named monthlyBudget.
        _cycleBudget->setValue(_formatter->format(today.monthlyBudget));
        _encouragement->setText(loaded->encouragementMessage);
        _pages->setCurrentIndex(overviewLoadedPage);
    }
}

}  // namespace quillet
