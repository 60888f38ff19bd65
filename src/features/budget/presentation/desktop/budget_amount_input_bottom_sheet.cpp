/*
 * Shows a sheet with a number pad, keeps the typed amount as one integer and passes it to a
 * callback the caller supplied. Button clicks and keyboard input both go through pressKey, which
 * changes the amount and calls render to bring the label, Save button and spinner in line with it.
 * Saving is a coroutine: it locks the input, awaits the callback, then closes the sheet, or
 * unlocks it again if the callback throws. The static show function opens the sheet and completes
 * once the wait on it ends.
 */
#include "features/budget/presentation/desktop/budget_amount_input_bottom_sheet.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/budget_amount_keypad.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

// The formatter is copied into the sheet, so the caller's object need not outlive this
// constructor. The title falls back to the monthly budget text only when it is nullopt; an empty
// string is used as given.
BudgetAmountInputBottomSheet::BudgetAmountInputBottomSheet(qint64 initialAmount, SaveCallback onSave,
                                                           const std::optional<QString>& title,
                                                           const CurrencyFormatter& formatter, QWidget* parent)
    : SheetFrame(QStringLiteral("budget_amount_input_sheet"), parent, 400),
      _amount(initialAmount),
      _onSave(std::move(onSave)),
      _formatter(formatter) {
    QLabel* heading = sheetTitle(
        title.value_or(tr3(QStringLiteral("월예산 설정"), QStringLiteral("月予算設定"), QStringLiteral("Set Monthly Budget"))),
        QStringLiteral("budget_amount_title"), this);
    heading->setAlignment(Qt::AlignCenter);
    body()->addWidget(heading);
    _amountLabel = plainLabel(QString(), QStringLiteral("budget_amount_value"), this, 30, QFont::Bold);
    _amountLabel->setAlignment(Qt::AlignCenter);
    _amountLabel->setMinimumHeight(56);
    body()->addWidget(_amountLabel);

    auto* keys = new QGridLayout;
    keys->setSpacing(8);
    const QString rows[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"00", "0", budget_amount_keypad::kBackspace}};
    const AppColors& colours = AppColors::of(this);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString value = rows[row][column];
            const bool backspace = value == budget_amount_keypad::kBackspace;
            auto* button = new QPushButton(backspace ? IconFont::glyph(QStringLiteral("backspace")) : value, this);
            // The name carries the key's value, not its caption, so key("00") or key("backspace")
            // can find the button even where an icon is drawn.
            button->setObjectName(QStringLiteral("budget_key_") + value);
            // A clicked key must not take keyboard focus, or it could receive the Space and Enter
            // presses meant for the sheet.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoDefault(false);
            button->setMinimumHeight(54);
            QFont font = backspace ? IconFont::font(22) : button->font();
            if (!backspace) {
                font.setPixelSize(22);
                font.setWeight(QFont::DemiBold);
            }
            button->setFont(font);
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; }")
                                      .arg(colours.surfaceMuted.name(), colours.textPrimary.name()));
            connect(button, &QPushButton::clicked, this, [this, value] { pressKey(value); });
            keys->addWidget(button, row, column);
        }
    }
    body()->addLayout(keys);
    body()->addSpacing(6);
    _save = new QPushButton(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), this);
    _save->setObjectName(QStringLiteral("budget_amount_save"));
    _save->setAutoDefault(false);
    _save->setFocusPolicy(Qt::NoFocus);
    _save->setMinimumHeight(52);
    body()->addWidget(_save);
    // The layout centres the spinner inside the button, where render blanks the text while a save
    // runs.
    auto* saveLayout = new QHBoxLayout(_save);
    _spinner = new ProgressSpinner(18, _save);
    _spinner->setColour(Qt::white);
    _spinner->hide();
    saveLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("BudgetAmountInput")); });
    // Must come after the label, Save button and spinner exist, since render uses all three.
    render();
}

QPushButton* BudgetAmountInputBottomSheet::key(const QString& value) const {
    return findChild<QPushButton*>(QStringLiteral("budget_key_") + value);
}

void BudgetAmountInputBottomSheet::render() {
    // The user's own currency symbol, on the number grouped by three.
    _amountLabel->setText(_formatter.attachSymbol(_formatter.formatNumber(_amount)));
    const QColor colour = _amount > 0 ? AppColors::primary : AppColors::of(this).textHint;
    _amountLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // While the caller saves, a small white spinner stands in for the text.
    _save->setText(_saving ? QString() : tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")));
    _spinner->setVisible(_saving);
    // An amount of 0 disables Save and 1 enables it; a running save disables it whatever the
    // amount.
    _save->setEnabled(_amount >= 1 && !_saving);
}

void BudgetAmountInputBottomSheet::pressKey(const QString& key) {
    // Keeps the amount shown equal to the one being saved.
    if (_saving) return;
    _amount = budget_amount_keypad::applyKey(_amount, key);
    render();
}

QCoro::Task<void> BudgetAmountInputBottomSheet::save() {
    // Enter calls save directly, bypassing the disabled button, so the same conditions are checked
    // again here.
    if (_amount <= 0 || _saving) co_return;
    // The sheet may be destroyed while the callback is awaited; this pointer then becomes null.
    QPointer<BudgetAmountInputBottomSheet> self(this);
    _saving = true;
    render();
    const qint64 amount = _amount;
    try {
        // The copy lives in the coroutine frame, so the callable and its captures survive even if
        // the sheet and its member are gone.
        const SaveCallback onSave = _onSave;
        if (onSave) co_await onSave(amount);
    } catch (...) {
        // Unlocks the sheet with the amount intact, so the user can try again.
        if (self) {
            _saving = false;
            render();
        }
        // Passes the failure on to whoever started the save, whether fireAndForget or a direct
        // awaiter.
        throw;
    }
    // No member may be touched past this point if the sheet is gone.
    if (!self) co_return;
    _saving = false;
    render();
    accept();
}

void BudgetAmountInputBottomSheet::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Matches the typed character rather than the key code, so number row and numeric keypad both
    // work. The size test also guards text[0] against keys that produce no text.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        pressKey(text);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        pressKey(budget_amount_keypad::kBackspace);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        fireAndForget(save(), QStringLiteral("BudgetAmountInput"));
        return;
    default:
        // Other keys keep the base sheet's handling.
        SheetFrame::keyPressEvent(event);
    }
}

QCoro::Task<void> BudgetAmountInputBottomSheet::show(QWidget* parent, qint64 initialAmount, SaveCallback onSave,
                                                     std::optional<QString> title, const CurrencyFormatter& formatter) {
    QPointer<SheetFrame> sheet =
        new BudgetAmountInputBottomSheet(initialAmount, std::move(onSave), title, formatter, parent);
    co_await openAndWait(sheet);
}

}  // namespace quillet
