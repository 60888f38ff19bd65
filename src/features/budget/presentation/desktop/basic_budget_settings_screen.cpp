/*
 * Shows and edits the main budget of one ledger. The container delivers a view model whose state
 * changes reach onStateChanged() and render(), which picks the loading, error or form page;
 * renderForm() then draws the form from the draft in _form and the loaded state. Edits change
 * _form and redraw, and reach the view model when the user saves. After a save or a clear,
 * _reinitPending lets the next loaded state overwrite the draft. Coroutines that go on after a
 * dialog first check a QPointer, as the screen may be gone by then.
 */
#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "features/budget/presentation/budget_settings_view_model.h"
#include "features/budget/presentation/desktop/budget_amount_input_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_calculator_bottom_sheet.h"
#include "features/budget/presentation/desktop/budget_category_filter_sheet.h"
#include "features/budget/presentation/desktop/budget_cycle_confirm_dialog.h"
#include "features/budget/presentation/desktop/budget_guide_sheet.h"
#include "features/budget/presentation/desktop/budget_mode_segment.h"
#include "features/budget/presentation/desktop/budget_section_card.h"
#include "features/budget/presentation/desktop/budget_start_day_picker.h"
#include "features/budget/presentation/desktop/budget_summary_card.h"
#include "features/dashboard/domain/calendar_data_provider.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/notification/domain/reminder_service_providers.h"
#include "features/shared_ledger/presentation/widgets/ledger_group_header.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Set once the guide has opened by itself. Another key would open it again for users who have
// already seen it.
const QString kGuideSeenKey = QStringLiteral("budget_guide_seen_v1");

QDateTime now() { return Clock::current().now(); }

// Removes the rows a holder shows; none of them is clickable, so none can
// be the sender of the change that rebuilds them.
void clearLayout(QWidget* holder) {
    // Deleted at once and not later, so the old rows have left the layout before new ones are
    // added in the same pass. Direct children are enough: each takes its own children along, and
    // listing those too would delete them twice. Layout items that are not widgets, such as a
    // stretch, stay.
    qDeleteAll(holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* previewLine(const QString& icon, const QString& text, bool emphasised, const QString& objectName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new QLabel(IconFont::glyph(icon), row);
    glyph->setFont(IconFont::font(18));
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    // Aligned to the top so that the glyph stays beside the first line when the text runs over
    // several.
    line->addWidget(glyph, 0, Qt::AlignTop);
    line->addWidget(plainLabel(text, objectName, row, 13, emphasised ? QFont::DemiBold : QFont::Normal), 1);
    return row;
}

// Stores the keypad's amount into the screen, when it still lives.
QCoro::Task<void> storeAmount(QPointer<BasicBudgetSettingsScreen> screen, qint64 amount) {
    // Nothing is awaited here; the co_return makes this a coroutine, which gives the keypad's save
    // callback a task to return. An amount that arrives after the screen is gone is dropped.
    if (screen) screen->setCurrentAmount(amount);
    co_return;
}

QString textIn(const QString& ko, const QString& ja, const QString& en) { return tr3(ko, ja, en); }

// The line under a shared ledger's name: who may change the budget, or that it is the group's own.
QString ledgerNoteText(bool readOnly) {
    if (readOnly) return basic_budget_texts::ownerAndAdminsOnly();
    return textIn(QStringLiteral("이 예산은 개인 예산과 완전히 분리돼요. 멤버를 초대하면 함께 사용돼요."),
                  QStringLiteral("この予算は個人の予算と完全に分離されています。メンバーを招待すると一緒に使えます。"),
                  QStringLiteral("This budget is fully separate from your personal budget. Invite members to use it together."));
}

}  // namespace

// Builds all widgets first and listens for the view model last. The listener fires at once and
// calls render(), which already needs the three pages, the form's widgets and the bottom bar.
BasicBudgetSettingsScreen::BasicBudgetSettingsScreen(ProviderContainer& container, LedgerRef ledger, QString ledgerName,
                                                     bool readOnly, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _ledger(std::move(ledger)),
      _ledgerName(std::move(ledgerName)),
      _readOnly(readOnly),
      _formatter(container.read(currencyFormatterProvider)) {
    setObjectName(QStringLiteral("basic_budget_settings_screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* back = new QPushButton(this);
    back->setObjectName(QStringLiteral("basic_budget_back"));
    back->setProperty("flat", true);
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppColors::primary, 20));
    // A slot cannot co_await, so the click handlers of this screen start their coroutines through
    // fireAndForget().
    connect(back, &QPushButton::clicked, this, [this] { fireAndForget(handleClose(), QStringLiteral("BasicBudgetSettings")); });
    header->addWidget(back);
    QLabel* title = plainLabel(textIn(QStringLiteral("기본 예산"), QStringLiteral("基本予算"), QStringLiteral("Main budget")),
                               QStringLiteral("basic_budget_title"), this, 18, QFont::DemiBold);
    header->addWidget(title, 1);
    auto* help = new QPushButton(this);
    help->setObjectName(QStringLiteral("basic_budget_help"));
    help->setProperty("flat", true);
    help->setIcon(IconFont::icon(QStringLiteral("help_outline"), AppColors::primary, 22));
    help->setToolTip(textIn(QStringLiteral("예산 활용 가이드"), QStringLiteral("予算活用ガイド"), QStringLiteral("Budget guide")));
    connect(help, &QPushButton::clicked, this, [this] { fireAndForget(showGuide(), QStringLiteral("BasicBudgetSettings")); });
    header->addWidget(help);
    column->addLayout(header);

    auto* body = new QWidget(this);
    // A stacked layout shows the first page added until told otherwise, so the screen starts on
    // the loading page. render() switches by widget and not by index, so the order of the others
    // is free.
    _pages = new QStackedLayout(body);
    _loading = new QWidget(body);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressSpinner(32, _loading), 0, Qt::AlignCenter);
    _pages->addWidget(_loading);
    _error = new QWidget(body);
    auto* errorLayout = new QVBoxLayout(_error);
    errorLayout->addStretch(1);
    _errorText = plainLabel(QString(), QStringLiteral("basic_budget_error_text"), _error);
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    errorLayout->addWidget(_errorText);
    auto* retry = new QPushButton(textIn(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), _error);
    retry->setObjectName(QStringLiteral("basic_budget_retry"));
    // _viewModel is read at the click, so the retry goes to the current view model even if the
    // container has replaced the first one.
    connect(retry, &QPushButton::clicked, this, [this] { _viewModel->send(LoadBudget{}); });
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);
    _pages->addWidget(_error);
    _formPage = buildForm();
    _pages->addWidget(_formPage);
    column->addWidget(body, 1);

    // The bar lies outside the pages, so Save stays in view while the form scrolls. render() hides
    // it whenever the form is not the page shown.
    _bottomBar = new QWidget(this);
    auto* bottom = new QVBoxLayout(_bottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    _save = new QPushButton(textIn(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), _bottomBar);
    _save->setObjectName(QStringLiteral("basic_budget_save"));
    _save->setMinimumHeight(52);
    connect(_save, &QPushButton::clicked, this, [this] { fireAndForget(onSavePressed(), QStringLiteral("BasicBudgetSettings")); });
    bottom->addWidget(_save);
    column->addWidget(_bottomBar);

    // Holding the entry keeps the view model while the screen shows it.
    _container.listen(budgetSettingsViewModelProvider(_ledger), this,
                      [this](const std::shared_ptr<BudgetSettingsViewModel>& viewModel) {
                          // The old view model may live on elsewhere. Without the disconnect, its
                          // later signals would still run onStateChanged(), which would then read
                          // the state of the new one.
                          if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
                          _viewModel = viewModel;
                          connect(_viewModel.get(), &BudgetSettingsViewModel::stateChanged, this,
                                  &BasicBudgetSettingsScreen::onStateChanged);
                          // The view model may have reached its state before the connection was
                          // made, so that state is drawn now and not at the next signal. A draft
                          // that is already initialised survives the exchange unless
                          // _reinitPending is set.
                          render();
                      },
                      /*fireImmediately=*/true);
}

BasicBudgetSettingsScreen::~BasicBudgetSettingsScreen() = default;

// Creates the form's widgets once, before there is a view model. Texts that depend on the state
// start empty, and renderForm() fills them in. The preview rows and the summary card are made anew
// on each pass, so here they get just an empty holder.
QWidget* BasicBudgetSettingsScreen::buildForm() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("basic_budget_form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);
    // A personal ledger has no header and so no note label, which is why setReadOnly() tests
    // _ledgerNote before it writes to it.
    if (_ledger.isShared()) {
        auto* header = new LedgerGroupHeader(_ledgerName, ledgerNoteText(_readOnly), content);
        _ledgerNote = header->descriptionLabel();
        column->addWidget(header);
    }
    column->addWidget(buildCurrentCycleCard(content));
    column->addWidget(buildCycleSettingsCard(content));
    auto* preview = new BudgetSectionCard(textIn(QStringLiteral("이렇게 적용돼요"), QStringLiteral("こう適用されます"), QStringLiteral("How it applies")),
                                          QStringLiteral("basic_budget_preview_card"), content);
    _previewLines = new QWidget(preview);
    _previewLines->setObjectName(QStringLiteral("basic_budget_preview_lines"));
    // renderForm() casts this layout to QVBoxLayout without a check, so the two places must agree
    // on its type.
    auto* lines = new QVBoxLayout(_previewLines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    preview->content()->addWidget(_previewLines);
    column->addWidget(preview);
    _summaryHolder = new QWidget(content);
    _summaryHolder->setObjectName(QStringLiteral("basic_budget_summary_holder"));
    auto* summary = new QVBoxLayout(_summaryHolder);
    summary->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_summaryHolder);
    _clear = new QPushButton(textIn(QStringLiteral("예산 사용 안 함"), QStringLiteral("予算を使わない"), QStringLiteral("Use without a budget")),
                             content);
    _clear->setObjectName(QStringLiteral("basic_budget_clear"));
    _clear->setProperty("flat", true);
    _clear->setStyleSheet(QStringLiteral("QPushButton { text-decoration: underline; color: %1; }")
                              .arg(AppColors::of(this).textSecondary.name()));
    connect(_clear, &QPushButton::clicked, this, [this] { fireAndForget(onClearBudgetTapped(), QStringLiteral("BasicBudgetSettings")); });
    column->addWidget(_clear, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Builds the card with the mode segment, the amount box and the salary calculator. The amount box
// is a push button with labels laid inside it, which makes the whole area one click target.
QWidget* BasicBudgetSettingsScreen::buildCurrentCycleCard(QWidget* parent) {
    auto* card = new BudgetSectionCard(textIn(QStringLiteral("Quillet 예산 설정"), QStringLiteral("今日使えるお金の設定"),
                                              QStringLiteral("Today's spending budget")),
                                       QStringLiteral("basic_budget_current_cycle_card"), parent);
    _modeSegment = new BudgetModeSegment(_form.inputMode, [this](BudgetAmountInputMode mode) { setInputMode(mode); }, card);
    card->content()->addWidget(_modeSegment);
    _amountBox = new QPushButton(card);
    _amountBox->setObjectName(QStringLiteral("basic_budget_amount_box"));
    _amountBox->setMinimumHeight(84);
    _amountBox->setStyleSheet(QStringLiteral("QPushButton#basic_budget_amount_box { background: %1; border: 1px solid %2;"
                                             " border-radius: 14px; }")
                                  .arg(AppColors::of(parent).surface.name(), cssColour(AppColors::of(parent).border)));
    auto* box = new QVBoxLayout(_amountBox);
    box->setContentsMargins(16, 10, 16, 10);
    auto* captionRow = new QHBoxLayout;
    _amountCaption = mutedLabel(QString(), QStringLiteral("basic_budget_amount_caption"), _amountBox);
    _amountCaption->setWordWrap(false);
    captionRow->addWidget(_amountCaption);
    auto* edit = new QLabel(IconFont::glyph(QStringLiteral("edit")), _amountBox);
    edit->setFont(IconFont::font(14));
    captionRow->addWidget(edit);
    captionRow->addStretch(1);
    box->addLayout(captionRow);
    _amountValue = plainLabel(QString(), QStringLiteral("basic_budget_amount_value"), _amountBox, 26, QFont::Bold);
    box->addWidget(_amountValue);
    // The labels cover the button and would keep the clicks that land on them; this lets those
    // through to it. The loop reaches the labels that exist by now, so one added to the box later
    // needs the attribute set by itself.
    for (QLabel* label : _amountBox->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_amountBox, &QPushButton::clicked, this, [this] { fireAndForget(onAmountTapped(), QStringLiteral("BasicBudgetSettings")); });
    card->content()->addWidget(_amountBox);
    _calculator = new QPushButton(textIn(QStringLiteral("월급으로 계산하기"), QStringLiteral("給料から計算する"), QStringLiteral("Calculate from salary")),
                                  card);
    _calculator->setObjectName(QStringLiteral("basic_budget_calculator"));
    _calculator->setProperty("flat", true);
    _calculator->setIcon(IconFont::icon(QStringLiteral("calculate"), AppColors::primary, 18));
    connect(_calculator, &QPushButton::clicked, this,
            [this] { fireAndForget(onCalculatorTapped(), QStringLiteral("BasicBudgetSettings")); });
    card->content()->addWidget(_calculator, 0, Qt::AlignLeft);
    return card;
}

// Builds the card with the start day picker and the category tile, a button with a label, a row of
// icons and a chevron inside. Both show the draft and write to it, never to the view model
// directly.
QWidget* BasicBudgetSettingsScreen::buildCycleSettingsCard(QWidget* parent) {
    auto* card = new BudgetSectionCard(textIn(QStringLiteral("주기 설정"), QStringLiteral("周期の設定"), QStringLiteral("Cycle settings")),
                                       QStringLiteral("basic_budget_cycle_settings_card"), parent);
    card->content()->addWidget(mutedLabel(textIn(QStringLiteral("주기 시작일"), QStringLiteral("周期の開始日"), QStringLiteral("Cycle start day")),
                                          QStringLiteral("basic_budget_start_day_caption"), card));
    // The day and the last-day flag arrive in one call, so the draft never holds a new day with an
    // old flag.
    _startDayPicker = new BudgetStartDayPicker(_form.startDay, _form.useLastDayOfMonth,
                                               [this](int day, bool lastDay) { setStartDay(day, lastDay); }, card);
    card->content()->addWidget(_startDayPicker);
    card->content()->addWidget(mutedLabel(textIn(QStringLiteral("포함할 카테고리"), QStringLiteral("含めるカテゴリ"), QStringLiteral("Included categories")),
                                          QStringLiteral("basic_budget_categories_caption"), card));
    _categoryTile = new QPushButton(card);
    _categoryTile->setObjectName(QStringLiteral("basic_budget_category_tile"));
    _categoryTile->setMinimumHeight(56);
    // The custom budget form's field border: light grey-blue or dark grey at 60 %.
    QColor border = AppColors::of(parent).isDark ? QColor(0x37, 0x41, 0x51) : QColor(0xE2, 0xE8, 0xF0);
    // QColor::name() without a format leaves the alpha out, so this colour goes into the style
    // sheet through cssColour().
    border.setAlphaF(0.6);
    _categoryTile->setStyleSheet(QStringLiteral("QPushButton#basic_budget_category_tile { background: transparent; border: 1px solid %1;"
                                                " border-radius: 12px; }")
                                     .arg(cssColour(border)));
    auto* row = new QHBoxLayout(_categoryTile);
    row->setContentsMargins(14, 8, 14, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    _categoryLabel = plainLabel(QString(), QStringLiteral("basic_budget_category_label"), _categoryTile, 14, QFont::Medium);
    texts->addWidget(_categoryLabel);
    _categoryIcons = new QWidget(_categoryTile);
    _categoryIcons->setObjectName(QStringLiteral("basic_budget_category_icons"));
    auto* icons = new QHBoxLayout(_categoryIcons);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(6);
    // The stretch stays the last item, and renderForm() inserts the icons before it, which keeps
    // them at the left. Not being a widget, it also survives clearLayout().
    icons->addStretch(1);
    texts->addWidget(_categoryIcons);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), _categoryTile);
    chevron->setFont(IconFont::font(20));
    row->addWidget(chevron);
    // This covers widgets of all kinds and not just labels, since the holder of the icons is a
    // plain QWidget and would stop clicks as well.
    for (QWidget* child : _categoryTile->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_categoryTile, &QPushButton::clicked, this,
            [this] { fireAndForget(onCategoryFilterTapped(), QStringLiteral("BasicBudgetSettings")); });
    card->content()->addWidget(_categoryTile);
    return card;
}

// Draws the new state first, then does what belongs to its arrival: a message for a saved or
// failed state and, after a save, the reload. render() also runs without a state change, for
// example from setReadOnly(), so messages placed there would repeat.
void BasicBudgetSettingsScreen::onStateChanged() {
    render();
    const auto& state = _viewModel->state();
    if (std::holds_alternative<BudgetSettingsSaved>(state)) {
        const QString message =
            _ledger.isShared()
                ? textIn(QStringLiteral("가계부 예산을 저장했어요."), QStringLiteral("家計簿予算を保存しました。"), QStringLiteral("Ledger budget saved."))
                : textIn(QStringLiteral("예산이 저장되었습니다"), QStringLiteral("予算が保存されました"), QStringLiteral("Budget saved"));
        SnackMessage::of(window())->showMessage(message, 4000, AppColors::success);
        notifyExpenseDataChanged(_container);
        // The morning reminder depends on a budget being set; it is planned
        // again without waiting (its failures go to the unhandled-error guard).
        if (!_ledger.isShared()) {
            // The service is a parameter and not a capture. The lambda object is gone at the end
            // of this statement, while parameters are kept in the coroutine's own frame and so
            // last through the wait.
            fireAndForget(
                [](std::shared_ptr<MorningReminderService> service) -> QCoro::Task<void> {
                    co_await service->scheduleMorningReminder();
                }(_container.read(morningReminderServiceProvider)),
                QStringLiteral("BasicBudgetSettings"));
        }
        // The saved state has no page of its own, so the loading page shows until this reload
        // ends. The flag is set before the intent is sent; without it render() would keep the old
        // draft, as the form is already initialised.
        _reinitPending = true;
        _viewModel->send(LoadBudget{});
    } else if (const auto* error = std::get_if<BudgetSettingsError>(&state)) {
        SnackMessage::of(window())->showMessage(basic_budget_texts::localizeFailure(error->message, _ledger.isShared()), 4000,
                                                AppColors::danger);
    }
}

// The flag can change while the screen is open. The redraw applies it to the category tile, the
// clear button and Save, and the draft is left as it is.
void BasicBudgetSettingsScreen::setReadOnly(bool readOnly) {
    if (_readOnly == readOnly) return;
    _readOnly = readOnly;
    if (_ledgerNote) _ledgerNote->setText(ledgerNoteText(_readOnly));
    render();
}

// Picks the page for the current state. States other than loaded and error, the saved one among
// them, show the loading page.
void BasicBudgetSettingsScreen::render() {
    if (!_viewModel) return;
    const BudgetSettingsUiState& state = _viewModel->state();
    if (const auto* loaded = std::get_if<BudgetSettingsLoaded>(&state)) {
        // The draft is filled from the first loaded state and after that just on request, so a
        // further loaded state does not undo what the user has entered. This has to come before
        // renderForm(), which draws from the draft.
        if (!_form.isInitialised() || _reinitPending) {
            _reinitPending = false;
            _form.initFromState(*loaded);
        }
        _pages->setCurrentWidget(_formPage);
        _bottomBar->show();
        renderForm();
        maybeShowGuide(*loaded);
        return;
    }
    _bottomBar->hide();
    if (const auto* error = std::get_if<BudgetSettingsError>(&state)) {
        _errorText->setText(error->message);
        _pages->setCurrentWidget(_error);
    } else {
        _pages->setCurrentWidget(_loading);
    }
}

// Redraws the form from the draft. The setters call it too, possibly while the state is not
// loaded; then nothing is drawn, but their change stays in the draft and shows at the next loaded
// state.
void BasicBudgetSettingsScreen::renderForm() {
    const auto* loaded = std::get_if<BudgetSettingsLoaded>(&_viewModel->state());
    if (!loaded) return;
    const CurrencyFormatter& formatter = *_formatter;
    // One reading of the clock serves the cycle, its length and its total. With several, a pass
    // around midnight could divide the total of one cycle by the days of another.
    const QDateTime at = now();
    const BudgetCycle cycle = _form.pendingCurrentCycle(at);
    const int days = cycle.totalDays();
    const qint64 total = _form.cycleTotal(at);
    const qint64 amount = _form.amount();

    _modeSegment->setMode(_form.inputMode);
    _amountCaption->setText(_form.isDailyMode() ? BudgetModeSegment::labelOf(_form.inputMode)
                                                : textIn(QStringLiteral("월예산"), QStringLiteral("月予算"), QStringLiteral("Monthly Budget")));
    // An amount of 0 counts as not set and gives way to the hint to tap.
    _amountValue->setText(amount > 0 ? formatter.format(amount)
                                     : textIn(QStringLiteral("탭해서 예산을 설정하세요"), QStringLiteral("タップして予算を設定"),
                                              QStringLiteral("Tap to set a budget")));
    // Size, weight and colour are set in both cases because the same label switches between hint
    // and amount: going from 0 to 10,000 has to bring back 26 pixels and bold and drop the hint
    // colour.
    QFont valueFont = _amountValue->font();
    valueFont.setPixelSize(amount > 0 ? 26 : 15);
    valueFont.setWeight(amount > 0 ? QFont::Bold : QFont::Normal);
    _amountValue->setFont(valueFont);
    _amountValue->setStyleSheet(amount > 0 ? QString() : QStringLiteral("color: %1;").arg(AppColors::of(this).textHint.name()));
    // The calculator yields a monthly amount, so it is offered in monthly mode alone.
    _calculator->setVisible(!_form.isDailyMode());
    _startDayPicker->setValue(_form.startDay, _form.useLastDayOfMonth);

    _categoryLabel->setText(basic_budget_texts::categoryTileLabel(_form.includedCategoryIds, loaded->categoriesFailed));
    clearLayout(_categoryIcons);
    auto* icons = static_cast<QHBoxLayout*>(_categoryIcons->layout());
    int shown = 0;
    // Icons need an explicit choice: with no filter, an empty one or failed categories the row
    // stays empty and is hidden below.
    if (_form.includedCategoryIds && !_form.includedCategoryIds->isEmpty() && !loaded->categoriesFailed) {
        for (const Category& category : loaded->categories) {
            // At most six icons, in the order of the loaded categories. The test counts icons
            // already placed, so categories outside the choice use up no place: of nine chosen
            // ones the first six show.
            if (shown == 6) break;
            if (!_form.includedCategoryIds->contains(category.id)) continue;
            auto* icon = new CategoryIconSmall(category.emoji, 18, _categoryIcons);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            // `shown` is both the count and the insert position, so each icon lands after the one
            // before it and ahead of the stretch.
            icons->insertWidget(shown++, icon);
        }
    }
    _categoryIcons->setVisible(shown > 0);
    // Without categories there is nothing to choose from, and a reader may look but not change.
    // onCategoryFilterTapped() tests the same again.
    _categoryTile->setEnabled(!loaded->categoriesFailed && !_readOnly);

    clearLayout(_previewLines);
    auto* lines = static_cast<QVBoxLayout*>(_previewLines->layout());
    lines->addWidget(previewLine(QStringLiteral("event"), basic_budget_texts::previewCycleLine(cycle), false,
                                 QStringLiteral("basic_budget_preview_cycle"), _previewLines));
    lines->addWidget(previewLine(QStringLiteral("savings"), basic_budget_texts::previewAmountLine(_form, total, days, formatter),
                                 amount > 0, QStringLiteral("basic_budget_preview_amount"), _previewLines));
    // Today's figure joins the draft with what the dashboard says was spent. It is shown for a
    // personal ledger in cumulative daily mode with an amount set, and left out while the draft
    // changes the stored structure, because the dashboard's figures do not follow the draft.
    if (!_ledger.isShared() && _form.inputMode == BudgetAmountInputMode::dailyCumulative && _form.dailyAmount > 0 &&
        !_form.pendingStructureChanged(*loaded)) {
        lines->addWidget(previewLine(QStringLiteral("calendar_today"),
                                     basic_budget_texts::previewTodayLine(_form.cumulativePreviewToday(at, spentBeforeToday()), formatter),
                                     false, QStringLiteral("basic_budget_preview_today"), _previewLines));
    }
    lines->addWidget(previewLine(QStringLiteral("category"),
                                 basic_budget_texts::previewCategoriesLine(_form.includedCategoryIds, loaded->categories,
                                                                           loaded->categoriesFailed),
                                 false, QStringLiteral("basic_budget_preview_categories"), _previewLines));
    // The sum depends on the draft's categories, so a new choice can change this row or remove it;
    // a sum of 0 adds none.
    const qint64 fixed = relevantFixedExpense(loaded->fixedExpenses, _form.includedCategoryIds);
    if (fixed > 0) {
        lines->addWidget(previewLine(QStringLiteral("receipt_long"), basic_budget_texts::previewFixedExpenseLine(fixed, formatter), false,
                                     QStringLiteral("basic_budget_preview_fixed"), _previewLines));
    }

    clearLayout(_summaryHolder);
    if (amount > 0) {
        // The card takes its figures in its constructor, so each pass builds a new one. Without an
        // amount the holder stays empty.
        _summaryHolder->layout()->addWidget(new BudgetSummaryCard(total, loaded->fixedExpenses, _form.includedCategoryIds,
                                                                  _form.isDailyMode(), days, formatter, _summaryHolder));
    }
    // This goes by the stored budget and not by the draft: typing a first amount does not bring up
    // the button, and emptying the draft does not hide it.
    _clear->setVisible(loaded->monthlyBudget > 0 && !_readOnly);
    _save->setEnabled(_form.canSave(_readOnly));
}

// Gives the spending of the month up to yesterday for the preview of today's amount. When the
// figure is not at hand the answer is 0, so the preview then counts nothing as spent.
qint64 BasicBudgetSettingsScreen::spentBeforeToday() const {
    // What the home dashboard has loaded; nothing while it has not.
    if (!_container.exists(dashboardViewModelProvider)) return 0;
    // Read after the exists() test, so that drawing a preview does not create the dashboard's view
    // model.
    const auto dashboard = _container.read(dashboardViewModelProvider);
    const auto* loaded = std::get_if<DashboardLoaded>(&dashboard->state());
    if (!loaded) return 0;
    // With 300,000 spent in the month and 20,000 of it today, this gives 280,000. Today's part is
    // taken out because the preview is about what the day starts with.
    return loaded->rarivOrazuv.monthlySpent - loaded->rarivOrazuv.spentToday;
}

// Changes the mode and no amount. The redraw then asks the form for its amount again, and the
// caption, the calculator button and the preview follow.
void BasicBudgetSettingsScreen::setInputMode(BudgetAmountInputMode mode) {
    _form.inputMode = mode;
    renderForm();
}

// Both fields are set before the redraw, because the pending cycle is computed from the two
// together.
void BasicBudgetSettingsScreen::setStartDay(int startDay, bool useLastDayOfMonth) {
    _form.startDay = startDay;
    _form.useLastDayOfMonth = useLastDayOfMonth;
    renderForm();
}

void BasicBudgetSettingsScreen::setCurrentAmount(qint64 amount) {
    _form.setCurrentAmount(amount);
    renderForm();
}

// Opens the guide by itself for a user who has no personal budget yet. It decides once per screen,
// at the first loaded state, so clearing the budget later on the same screen does not open it.
void BasicBudgetSettingsScreen::maybeShowGuide(const BudgetSettingsLoaded& loaded) {
    if (_guideDone) return;
    _guideDone = true;
    // Leaving here does not write the preference, so the guide can still open on a later visit
    // when no budget is set.
    if (_ledger.isShared() || loaded.monthlyBudget > 0) return;
    const std::shared_ptr<Preferences> preferences = _container.read(sharedPreferencesProvider);
    if (preferences->boolValue(kGuideSeenKey)) return;
    QPointer<BasicBudgetSettingsScreen> self(this);
    // Queued because render() can call this from within the constructor, before the screen is
    // shown. The guide then opens from the event loop, after the current pass has ended.
    QMetaObject::invokeMethod(
        this,
        [self, preferences] {
            if (!self) return;
            // Written before the guide opens, so it opens by itself only once.
            preferences->setBool(kGuideSeenKey, true);
            fireAndForget(self->showGuide(), QStringLiteral("BasicBudgetSettings"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> BasicBudgetSettingsScreen::showGuide() { co_await BudgetGuideSheet::show(this); }

// Opens the keypad with the draft's amount. The new amount comes back through the callback and not
// as the result of the wait, so nothing is left to do afterwards. In monthly mode no title is
// passed.
QCoro::Task<void> BasicBudgetSettingsScreen::onAmountTapped() {
    QPointer<BasicBudgetSettingsScreen> self(this);
    std::optional<QString> title;
    if (_form.isDailyMode())
        title = BudgetModeSegment::labelOf(_form.inputMode) + QLatin1Char(' ') +
                textIn(QStringLiteral("설정"), QStringLiteral("設定"), QStringLiteral("budget"));
    // The callback holds the QPointer and not `this`, because the keypad may call it when the
    // screen is already gone.
    BudgetAmountInputBottomSheet::SaveCallback onSave = [self](qint64 amount) { return storeAmount(self, amount); };
    co_await BudgetAmountInputBottomSheet::show(this, _form.amount(), onSave, title, *_formatter);
}

QCoro::Task<void> BasicBudgetSettingsScreen::onCalculatorTapped() {
    QPointer<BasicBudgetSettingsScreen> self(this);
    // This copy of the pointer lives in the coroutine's frame, so the formatter outlasts the sheet
    // even if the screen is destroyed while it is open.
    const std::shared_ptr<const CurrencyFormatter> formatter = _formatter;
    const std::optional<qint64> amount = co_await BudgetCalculatorBottomSheet::show(this, formatter);
    // A sheet closed without an amount leaves the draft as it was.
    if (!self || !amount) co_return;
    // The result is a monthly amount, so the mode is set along with it. In a daily mode the form
    // would go on showing the daily amount.
    _form.inputMode = BudgetAmountInputMode::monthly;
    _form.monthlyAmount = *amount;
    renderForm();
}

QCoro::Task<void> BasicBudgetSettingsScreen::onCategoryFilterTapped() {
    const auto* loaded = std::get_if<BudgetSettingsLoaded>(&_viewModel->state());
    if (!loaded || loaded->categoriesFailed || _readOnly) co_return;
    QPointer<BasicBudgetSettingsScreen> self(this);
    // `loaded` points into the view model's state, which may be replaced while the sheet is open,
    // so what the sheet needs is copied first.
    const QList<Category> categories = loaded->categories;
    const std::optional<QSet<QString>> initial = _form.includedCategoryIds;
    const std::optional<QSet<QString>> chosen = co_await BudgetCategoryFilterSheet::show(this, categories, initial);
    if (!self || !chosen) co_return;
    // The outer optional tells a closed sheet from a choice. An empty set is a choice too and is
    // stored as such, not as "no filter".
    _form.includedCategoryIds = *chosen;
    renderForm();
}

// Saves the draft, after a question when the cycle would move. It ends without saving if the state
// is not loaded, the form cannot be saved or the user declines. The message and the reload come
// from onStateChanged(), as the saved state arrives during the wait.
QCoro::Task<void> BasicBudgetSettingsScreen::onSavePressed() {
    const auto* current = std::get_if<BudgetSettingsLoaded>(&_viewModel->state());
    if (!current || !_form.canSave(_readOnly)) co_return;
    QPointer<BasicBudgetSettingsScreen> self(this);
    // A full copy, since the state that `current` points into may be replaced during the dialog.
    const BudgetSettingsLoaded loaded = *current;
    // The question comes when a stored budget would get another cycle start. A first budget, or a
    // new amount in the same cycle, is saved straight away.
    if (loaded.monthlyBudget > 0 && _form.cycleStartChanged(loaded)) {
        // Both cycles come from one moment, so the next one shown follows on from the current one.
        const QDateTime at = now();
        const std::optional<bool> confirmed = co_await BudgetCycleConfirmDialog::ask(
            this, _form.pendingCurrentCycle(at), _form.pendingNextCycle(at), countSetCategoryBudgets(loaded.categoryBudgets));
        // An empty optional is not equal to true, so a dialog closed without an answer counts as a
        // no.
        if (!self || confirmed != true) co_return;
    }
    // The total is taken now, after the dialog, so that the view model
    // divides it by the days of the same cycle even across midnight.
    const SaveBasicBudgetForm intent = _form.saveIntent(now());
    // This reference keeps the view model alive until the write has ended, even if the screen goes
    // away or the container replaces the model.
    const std::shared_ptr<BudgetSettingsViewModel> viewModel = _viewModel;
    co_await viewModel->onIntent(intent);
    if (!self) co_return;
    invalidateCycleAwareProviders();
}

// Turns the budget off after a question, whose text names what will be hidden and what is kept for
// this kind of ledger. It works on the stored budget, so unsaved edits in the draft play no part
// in it.
QCoro::Task<void> BasicBudgetSettingsScreen::onClearBudgetTapped() {
    QPointer<BasicBudgetSettingsScreen> self(this);
    const QString message =
        _ledger.isShared()
            ? textIn(QStringLiteral("예산 사용률과 예산 리포트가 숨겨져요. 지출 기록과 과거 리포트는 그대로 유지되고, 언제든 다시 설정할 수 있어요."),
                     QStringLiteral("予算の使用状況と予算レポートが非表示になります。支出の記録と過去のレポートはそのまま残り、いつでも再設定できます。"),
                     QStringLiteral("Budget usage and the budget report will be hidden. Expense records and past reports are "
                                    "kept, and you can set a budget again anytime."))
            : textIn(QStringLiteral("'오늘 쓸 수 있는 돈' 카드와 예산 통계가 숨겨져요. 지출 기록과 과거 통계는 그대로 유지되고, 언제든 다시 설정할 수 있어요."),
                     QStringLiteral("「今日使えるお金」カードと予算統計が非表示になります。支出記録と過去の統計はそのまま維持され、いつでも再設定できます。"),
                     QStringLiteral("The daily budget card and budget statistics will be hidden. Your expenses and past "
                                    "statistics are kept, and you can set a budget again anytime."));
    const std::optional<bool> confirmed = co_await DeleteConfirmDialog::show(
        this, textIn(QStringLiteral("예산을 해제할까요?"), QStringLiteral("予算を解除しますか？"), QStringLiteral("Turn off budget?")), message,
        textIn(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
        textIn(QStringLiteral("해제"), QStringLiteral("解除"), QStringLiteral("Turn off")));
    if (!self || confirmed != true) co_return;
    // Set before the intent because the loaded state can arrive during the wait below. Without it
    // the form would go on showing the amount that was just cleared.
    _reinitPending = true;
    const std::shared_ptr<BudgetSettingsViewModel> viewModel = _viewModel;
    co_await viewModel->onIntent(ClearBudget{});
    if (!self) co_return;
    invalidateCycleAwareProviders();
}

// The common way out for the back button, Escape and the pop guard. An unchanged draft leaves at
// once; a changed one leaves after the user agrees to lose it.
QCoro::Task<void> BasicBudgetSettingsScreen::handleClose() {
    QPointer<BasicBudgetSettingsScreen> self(this);
    if (_form.isDirty()) {
        const std::optional<bool> discard = co_await DeleteConfirmDialog::show(
            this, textIn(QStringLiteral("변경사항을 버릴까요?"), QStringLiteral("変更を破棄しますか？"), QStringLiteral("Discard changes?")),
            textIn(QStringLiteral("저장하지 않은 변경사항이 사라져요."), QStringLiteral("保存されていない変更は失われます。"),
                   QStringLiteral("Your unsaved changes will be lost.")),
            textIn(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
            textIn(QStringLiteral("나가기"), QStringLiteral("破棄"), QStringLiteral("Discard")));
        // A no, or a dialog closed without an answer, keeps the screen and its draft.
        if (!self || discard != true) co_return;
    }
    leave();
}

// Inside a navigator the page is popped. Elsewhere the host decides through onLeave, and if it has
// set none, nothing happens.
void BasicBudgetSettingsScreen::leave() {
    if (auto* navigator = Navigator::of(this)) {
        navigator->pop();
        return;
    }
    if (onLeave) onLeave();
}

// Called after a save or a clear, since data cut by the old cycle settings no longer fits.
void BasicBudgetSettingsScreen::invalidateCycleAwareProviders() {
    // The calendar, the monthly review and the list of cycles are tied to the personal budget, so
    // a change in a shared ledger leaves them and the chosen cycle alone.
    if (!_ledger.isShared()) {
        _container.invalidate(calendarDataProvider);
        _container.invalidate(monthlyReviewServiceFutureProvider);
        // The cycles were cut by the old settings: list them again, and a
        // cycle chosen among them may no longer exist.
        _container.invalidate(allCyclesProvider);
        _container.setState(selectedCycleStartProvider, std::optional<QDateTime>{});
    }
    // A shared ledger's budget objects join with the shared-ledger data;
    // until then the data version below reloads what depends on it.
    notifyExpenseDataChanged(_container);
}

void BasicBudgetSettingsScreen::keyPressEvent(QKeyEvent* event) {
    // Escape is handled here just when no navigator holds the screen. Otherwise the key goes to
    // the base class, which leaves it for the parent widgets.
    if (event->key() == Qt::Key_Escape && !Navigator::of(this)) {
        fireAndForget(handleClose(), QStringLiteral("BasicBudgetSettings"));
        return;
    }
    QWidget::keyPressEvent(event);
}

// The guard is set at the first show and not in the constructor, because the navigator is found
// through the parents, which may not be in place earlier. If none is found the flag stays false,
// and the next show tries again.
void BasicBudgetSettingsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_guardInstalled) return;
    if (auto* navigator = Navigator::of(this)) {
        _guardInstalled = true;
        QPointer<BasicBudgetSettingsScreen> self(this);
        // A guard has to answer at once and cannot wait for a dialog. So with unsaved changes it
        // refuses the pop and starts handleClose(), which asks the user. It holds a QPointer
        // because it may outlive the screen, and then lets the pop through.
        const auto guard = [self] {
            if (!self || !self->isDirty()) return true;
            fireAndForget(self->handleClose(), QStringLiteral("BasicBudgetSettings"));
            return false;
        };
        // The page may be this screen or a route screen that holds it.
        for (QWidget* widget = this; widget && widget != navigator->widget(); widget = widget->parentWidget())
            navigator->setPopGuard(widget, guard);
    }
}

}  // namespace quillet
