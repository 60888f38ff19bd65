/*
 * Lists the custom budgets of one ledger and lets the user add, change or delete them. The view
 * model's state drives the display: each loaded state rebuilds the rows from scratch, while errors
 * and loading use the other pages. Edits run the opposite way: the editor returns a result, which
 * becomes one intent for the view model, and once that is handled the other displays of the same
 * data are told to refresh. Coroutines here may outlive the widget, so they check a guarded
 * pointer after each wait.
 */
#include "features/budget/presentation/desktop/custom_budget_settings_body.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/presentation/custom_budget_providers.h"
#include "features/budget/presentation/custom_budget_save_failure.h"
#include "features/budget/presentation/custom_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/budget_body_bindings.h"
#include "features/budget/presentation/desktop/budget_body_pages.h"
#include "features/budget/presentation/desktop/custom_budget_card.h"
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kCustomBudgetSettingsBodyTag = QStringLiteral("CustomBudgetSettingsBody");

// Together the current periods' own amounts (carry-over aside) exceed the
// monthly budget; equal is no warning, and without a budget there is none.
bool sumExceedsMonthlyBudget(const CustomBudgetSettingsLoaded& loaded) {
    // A budget of 0 or less counts as no budget, so it never raises the warning.
    if (!loaded.monthlyBudget || *loaded.monthlyBudget < 1) return false;
    // Items without a status add nothing. With a monthly budget of 500, amounts of 300 and 200
    // give no warning, while 300 and 250 make 550 and do.
    qint64 sum = 0;
    for (const CustomBudgetListItem& item : loaded.items)
        if (item.status) sum += item.status->amount;
    return sum > *loaded.monthlyBudget;
}

}  // namespace

// The widgets are created before the view model is bound, because render, which the binding is
// given, uses _pages, _rows and _add without checking them.
CustomBudgetSettingsBody::CustomBudgetSettingsBody(ProviderContainer& container, LedgerRef ledger, QWidget* parent)
    : QWidget(parent), _container(container), _ledger(std::move(ledger)) {
    setObjectName(QStringLiteral("custom_budget_settings_body"));
    _content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(12);
    auto* scroll = new QScrollArea(_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(12);
    scroll->setWidget(_list);
    // The stretch gives the spare height to the scroll area, and the add button stays below it,
    // outside the scrolled content.
    contentLayout->addWidget(scroll, 1);
    _add = new QPushButton(IconFont::icon(QStringLiteral("add"), Qt::white, 20),
                           tr3(QStringLiteral("맞춤 예산 추가"), QStringLiteral("カスタム予算を追加"), QStringLiteral("Add Custom Budget")),
                           _content);
    _add->setObjectName(QStringLiteral("custom_budget_add"));
    _add->setMinimumHeight(48);
    _add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; }"
                                       "QPushButton:disabled { background: %2; }")
                            .arg(AppColors::primary.name(), AppColors::of(this).border.name()));
    connect(_add, &QPushButton::clicked, this, [this] { fireAndForget(openEditor(std::nullopt), kCustomBudgetSettingsBodyTag); });
    contentLayout->addWidget(_add);
    // The lambda reads _viewModel when it is called, not here, where the binding has yet to fill
    // it.
    _pages = new BudgetBodyPages(
        _content, {QStringLiteral("custom_budget"), false, [this] { _viewModel->send(LoadCustomBudgets{}); }}, this);
    auto* bodyLayout = new QVBoxLayout(this);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(_pages);

    // Registered ahead of the binding, hence the null check inside: a rise that came before a view
    // model exists is simply skipped.
    reloadWhenExpenseDataRises(_container, this, [this] {
        if (_viewModel) _viewModel->send(LoadCustomBudgets{});
    });
    bindViewModel(_container, customBudgetSettingsViewModelProvider(_ledger), this, _viewModel,
                  &CustomBudgetSettingsBody::render);
}

CustomBudgetSettingsBody::~CustomBudgetSettingsBody() = default;

// A state that is neither loaded nor an error falls through to the loading page.
void CustomBudgetSettingsBody::render() {
    const CustomBudgetSettingsUiState& state = _viewModel->state();
    if (const auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&state)) {
        renderLoaded(*loaded);
        _pages->showContent();
        if (loaded->saveErrorMessage) {
            SnackMessage::of(window())->showMessage(localizeCustomBudgetSaveFailure(currentLanguage(), *loaded->saveErrorMessage),
                                                    3000, AppColors::danger);
            // Sent after the message has been read, since handling it may replace the state that
            // loaded points into; nothing may use loaded after this line. Clearing keeps a later
            // render from showing the same failure again.
            _viewModel->send(ClearCustomBudgetSaveError{});
        }
    } else if (const auto* error = std::get_if<CustomBudgetSettingsError>(&state)) {
        // For a shared ledger the state's own message is replaced by a fixed text; a personal
        // ledger shows the message as it came.
        _pages->showError(_ledger.isShared() ? tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."),
                                                     QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
                                                     QStringLiteral("Could not load separate ledger information."))
                                               : error->message);
    } else {
        _pages->showLoading();
    }
}

void CustomBudgetSettingsBody::renderLoaded(const CustomBudgetSettingsLoaded& loaded) {
    // takeAt hands over the layout item, which must be deleted here, but not the widget inside it.
    // The widget goes through deleteLater, so a card whose click handler is still running is not
    // destroyed under it. Stretches have no widget and lose only their item.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Set before the early return below, so the button follows the saving state for an empty list
    // too.
    _add->setEnabled(!loaded.isSaving);
    if (loaded.items.isEmpty()) {
        QLabel* empty = plainLabel(tr3(QStringLiteral("원하는 카테고리를 묶어 나만의 예산을 만들 수 있어요\n예: 용돈, 온라인쇼핑 예산 따로 관리하기"),
                                       QStringLiteral("好きなカテゴリーをまとめて自分だけの予算を作れます\n例：お小遣いやネットショッピングを別々に管理"),
                                       QStringLiteral("Group any categories into your own budget\ne.g. manage allowance or online shopping separately")),
                                   QStringLiteral("custom_budget_empty"), _list, 14);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textSecondary.name()));
        // Equal stretches above and below centre the hint vertically.
        _rows->addStretch(1);
        _rows->addWidget(empty);
        _rows->addStretch(1);
        return;
    }
    if (sumExceedsMonthlyBudget(loaded)) {
        auto* banner = new QWidget(_list);
        banner->setObjectName(QStringLiteral("custom_budget_sum_warning"));
        banner->setAttribute(Qt::WA_StyledBackground);
        QColor fill = AppColors::amber;
        fill.setAlphaF(0.12);
        // The id selector limits the fill and rounded corners to the banner; a bare rule would
        // also reach the icon and text inside it.
        banner->setStyleSheet(QStringLiteral("#custom_budget_sum_warning { background: %1; border-radius: 12px; }").arg(cssColour(fill)));
        auto* bannerLayout = new QHBoxLayout(banner);
        bannerLayout->setContentsMargins(12, 10, 12, 10);
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("info_outline")), banner);
        icon->setFont(IconFont::font(18));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::amber.name()));
        bannerLayout->addWidget(icon, 0, Qt::AlignTop);
        bannerLayout->addWidget(
            plainLabel(tr3(QStringLiteral("맞춤 예산 합계가 월예산보다 커요. 맞춤 예산은 참고용 현황판이라 일일 예산 계산에는 영향이 없어요."),
                           QStringLiteral("カスタム予算の合計が月予算を超えています。カスタム予算は参考用のため、1日の予算計算には影響しません。"),
                           QStringLiteral("Your custom budgets add up to more than the monthly budget. Custom budgets are a "
                                          "reference view and don't affect the daily budget.")),
                       QStringLiteral("custom_budget_sum_warning_text"), banner, 13),
            1);
        _rows->addWidget(banner);
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    for (const CustomBudgetListItem& item : loaded.items) {
        // The click handler captures its own copy, because the item belongs to a state that may
        // have been replaced by the time the card is clicked.
        const CustomBudgetEntity budget = item.budget;
        _rows->addWidget(new CustomBudgetCard(item, *formatter, [this, budget] { fireAndForget(openEditor(budget), kCustomBudgetSettingsBodyTag); }, _list));
    }
    // Takes up the leftover height so that a few cards stay at the top instead of spreading out.
    _rows->addStretch(1);
}

// Without a budget the editor creates one; with one it edits or deletes it. Leaving the editor
// without a result ends here, with nothing sent.
QCoro::Task<void> CustomBudgetSettingsBody::openEditor(std::optional<CustomBudgetEntity> existing) {
    QPointer<CustomBudgetSettingsBody> self(this);
    const auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&_viewModel->state());
    // Copied before the wait, as loaded points into state that can change while the editor is
    // open. If the list has not loaded, the editor gets no categories.
    const QList<Category> categories = loaded ? loaded->categories : QList<Category>{};
    const std::optional<CustomBudgetEditResult> result = co_await CustomBudgetEditSheet::ask(this, categories, existing);
    if (!self || !result) co_return;
    // Only a starting value: each branch below replaces it. Deletion is tested first, so it wins
    // over the new flag, and only an update carries the apply mode.
    CustomBudgetSettingsIntent intent = LoadCustomBudgets{};
    if (result->isDeleted) {
        intent = DeleteCustomBudget{result->budget.id};
    } else if (result->isNew) {
        intent = CreateCustomBudget{result->budget};
    } else {
        intent = UpdateCustomBudget{result->budget, result->applyMode};
    }
    // This shared pointer keeps the view model alive until the intent is done, even if the page
    // closes and drops its own.
    const std::shared_ptr<CustomBudgetSettingsViewModel> viewModel = _viewModel;
    co_await viewModel->onIntent(std::move(intent));
    // The refresh below needs _ledger and _container, so it is skipped when the page has gone.
    // Otherwise it runs once the intent completes, without looking at whether the save succeeded.
    if (!self) co_return;
    // What shows custom budgets elsewhere follows: the home cards of the
    // personal ledger; for a shared ledger everything that watches the data.
    if (_ledger.isShared()) {
        notifyExpenseDataChanged(_container);
    } else {
        _container.invalidate(activeCustomBudgetStatusesProvider);
    }
}

}  // namespace quillet
