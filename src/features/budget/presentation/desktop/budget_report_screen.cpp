#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "features/budget/presentation/desktop/budget_body_bindings.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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

// A row that runs an action when clicked anywhere on it.
class TappableRow : public QWidget {
public:
    TappableRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        if (_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
    }

private:
    std::function<void()> _onTap;
};

QWidget* panel(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    const AppColors& colours = AppColors::of(parent);
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(name, colours.surface.name(), colours.border.name()));
    return frame;
}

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

BudgetReportScreen::BudgetReportScreen(ProviderContainer& container, DesktopNavigator* navigator, Options options,
                                       QWidget* parent)
    : QWidget(parent),
      _container(container),
      _navigator(navigator),
      _options(std::move(options)),
      _ledger(_options.ledger.value_or(LedgerRef::personal())) {
    setObjectName(QStringLiteral("budget_report_screen"));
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
    _layout->addWidget(refreshButton, 0, Qt::AlignRight);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("budget_report_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _layout->addWidget(_scroll);

    _loader = new BudgetReportLoader(container, _ledger, this);
    connect(_loader, &BudgetReportLoader::changed, this, &BudgetReportScreen::render);
    // The report follows the expense data itself: a rise reloads the same cycle silently.
    reloadWhenExpenseDataRises(container, this, [this] { _loader->load(/*silent=*/true); });
    if (!_options.embedded) AnalyticsService::instance().logBudgetReportViewed(_options.source);
    render();
    _loader->load();
}

void BudgetReportScreen::refresh() { _loader->load(/*silent=*/true); }

void BudgetReportScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BudgetReportScreen::render() {
    const BudgetReportState& state = _loader->state();
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget* page = state.loading || state.error ? buildStatusPage(state) : buildBody(state);
    QWidget* old = _scroll->takeWidget();
    _scroll->setWidget(page);
    _page = page;
    if (old) old->deleteLater();
    // A silent reload must not move what the user looks at.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget* BudgetReportScreen::buildStatusPage(const BudgetReportState& state) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("budget_report_status_page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 16);
    if (QWidget* selector = buildSelectorIfAny(state)) column->addWidget(selector);
    if (state.loading) {
        auto* spinner = new QProgressBar(page);
        spinner->setObjectName(QStringLiteral("budget_report_loading"));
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
    const QString text = isPersonal() ? state.error.value_or(QString())
                                      : tr3(QStringLiteral("가계부 예산을 불러오지 못했어요."),
                                            QStringLiteral("家計簿予算を読み込めませんでした。"),
                                            QStringLiteral("Could not load the ledger budget."));
    QLabel* message = plainLabel(text, QStringLiteral("budget_report_error_text"), view);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("budget_report_retry"));
    connect(retry, &QPushButton::clicked, this, [this] { _loader->load(); });
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch();
    return view;
}

QWidget* BudgetReportScreen::buildSelectorIfAny(const BudgetReportState&) { return nullptr; }

QWidget* BudgetReportScreen::buildBody(const BudgetReportState& state) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("budget_report_body"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(0);
    if (!state.selectedCustomBudgetId && (!state.review || !state.cycle)) {
        QLabel* empty = plainLabel(tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"),
                                       QStringLiteral("No data available")),
                                   QStringLiteral("budget_report_no_data"), page);
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return page;
    }
    const QDateTime now = Clock::current().now();
    if (QWidget* selector = buildSelectorIfAny(state)) {
        column->addWidget(selector);
        column->addSpacing(4);
    }
    if (state.cycle && state.review) {
        const bool holdsToday = state.cycle->contains(now);
        column->addWidget(buildCycleNav(state));
        column->addSpacing(12);
        column->addWidget(state.review->totalBudget < 1 ? buildNoBudgetCard()
                                                        : buildBudgetStatusCard(*state.review, holdsToday));
        column->addSpacing(24);
    }
    column->addStretch();
    column->addSpacing(bottomClearance());
    return page;
}

QWidget* BudgetReportScreen::buildCycleNav(const BudgetReportState& state) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("budget_report_cycle_nav"));
    row->setFixedHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = state.currentCycleIndex();
    const int count = int(state.cycles.size());
    QToolButton* previous =
        chevronButton(QStringLiteral("budget_report_previous_cycle"), QStringLiteral("chevron_left"), index >= 1, row);
    QToolButton* next = chevronButton(QStringLiteral("budget_report_next_cycle"), QStringLiteral("chevron_right"),
                                      index >= 0 && index < count - 1, row);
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
    if (isPersonal()) {
        labelButton->setText(label + QStringLiteral("  ▾"));
        connect(labelButton, &QPushButton::clicked, this, [this, labelButton] { openCyclePicker(labelButton); });
    } else {
        labelButton->setText(label);
        labelButton->setEnabled(false);
    }
    layout->addStretch();
    layout->addWidget(previous);
    layout->addWidget(labelButton);
    layout->addWidget(next);
    if (!isPersonal() && !cycle.contains(Clock::current().now()) && !state.cycles.isEmpty()) {
        auto* today = new QPushButton(tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")), row);
        today->setObjectName(QStringLiteral("budget_report_today_chip"));
        connect(today, &QPushButton::clicked, this, [this] { moveTo(_loader->state().cycles.last()); });
        layout->addWidget(today);
    }
    layout->addStretch();
    return row;
}

void BudgetReportScreen::openCyclePicker(QWidget* anchor) {
    // A plain list of the cycles, newest first, until the cycle picker sheet exists.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("budget_report_cycle_picker"));
    const BudgetReportState& state = _loader->state();
    const AppLanguage language = currentLanguage();
    for (auto it = state.cycles.crbegin(); it != state.cycles.crend(); ++it) {
        const BudgetCycle cycle = *it;
        QAction* action =
            menu.addAction(customBudgetRangeText(cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), language));
        action->setCheckable(true);
        action->setChecked(state.cycle && state.cycle->start == cycle.start);
        connect(action, &QAction::triggered, this, [this, cycle] { moveTo(cycle); });
    }
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void BudgetReportScreen::moveTo(const BudgetCycle& cycle) { _loader->moveTo(cycle); }

QWidget* BudgetReportScreen::buildNoBudgetCard() {
    QWidget* card = panel(QStringLiteral("budget_report_no_budget_card"), this);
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
    return card;
}

QWidget* BudgetReportScreen::buildBudgetStatusCard(const MonthlyReviewEntity& review, bool cycleHoldsToday) {
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const qint64 budget = review.totalBudget;
    const qint64 spent = review.totalSpent;
    const qint64 difference = budget - spent;
    const bool over = difference < 0;
    const double ratio = budget < 1 ? 0.0 : double(spent) / double(budget);

    QWidget* card = panel(QStringLiteral("budget_report_status_card"), this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(tr3(QStringLiteral("예산 현황"), QStringLiteral("予算の状況"), QStringLiteral("Budget")),
                                 QStringLiteral("budget_report_status_title"), card, 15, QFont::DemiBold),
                      1);
    const QString used = QString::number(std::llround(ratio * 100)) +
                         tr3(QStringLiteral("% 사용"), QStringLiteral("%使用"), QStringLiteral("% used"));
    header->addWidget(mutedLabel(used, QStringLiteral("budget_report_status_used"), card));
    column->addLayout(header);

    // The budget is set on the phone; the embedded report links nowhere.
    (void)cycleHoldsToday;
    column->addWidget(statusRow(QStringLiteral("budget_report_row_budget"),
                                tr3(QStringLiteral("예산"), QStringLiteral("予算"), QStringLiteral("Budget")),
                                formatter->format(budget)));
    column->addWidget(statusRow(QStringLiteral("budget_report_row_spent"),
                                tr3(QStringLiteral("총 지출"), QStringLiteral("合計支出"), QStringLiteral("Total Spent")),
                                formatter->format(spent)));
    const QString restLabel = over ? tr3(QStringLiteral("초과"), QStringLiteral("超過"), QStringLiteral("Over budget"))
                                   : tr3(QStringLiteral("남은 예산"), QStringLiteral("残り予算"), QStringLiteral("Remaining budget"));
    column->addWidget(statusRow(QStringLiteral("budget_report_row_rest"), restLabel, formatter->format(std::llabs(difference)),
                                {}, over ? kOverRed : kLeftGreen));
    auto* bar = new BudgetProgressBar(std::clamp(ratio, 0.0, 1.0), over ? kOverRed : AppColors::primary, 6, card);
    bar->setObjectName(QStringLiteral("budget_report_status_bar"));
    column->addWidget(bar);
    return card;
}

QWidget* BudgetReportScreen::statusRow(const QString& name, const QString& label, const QString& value,
                                       std::function<void()> onTap, std::optional<QColor> valueColour) {
    const bool tappable = bool(onTap);
    auto* row = new TappableRow(std::move(onTap), this);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(mutedLabel(label, name + QStringLiteral("_label"), row), 1);
    QLabel* shown = plainLabel(value, name + QStringLiteral("_value"), row, 13, QFont::DemiBold);
    if (valueColour) shown->setStyleSheet(QStringLiteral("color: %1;").arg(valueColour->name()));
    layout->addWidget(shown);
    auto* slot = new QLabel(tappable ? IconFont::glyph(QStringLiteral("chevron_right")) : QString(), row);
    slot->setFont(IconFont::font(16));
    slot->setFixedWidth(18);
    layout->addWidget(slot);
    return row;
}

}  // namespace quillet
