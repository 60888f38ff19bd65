#pragma once

#include "core/currency/currency_formatter.h"
#include "widgets/sheet_frame.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quillet {

class ProgressSpinner;

// The keypad on which a budget amount is typed, at most ten digits. Digit
// keys, Backspace and Enter (Save) work from the keyboard too. Save hands
// the amount to the caller and closes the sheet once the caller is done; a
// failing caller leaves the sheet open with the amount.
class BudgetAmountInputBottomSheet : public SheetFrame {
public:
    using SaveCallback = std::function<QCoro::Task<void>(qint64 amount)>;

    BudgetAmountInputBottomSheet(qint64 initialAmount, SaveCallback onSave, const std::optional<QString>& title,
                                 const CurrencyFormatter& formatter, QWidget* parent = nullptr);

    // Completes when the sheet has closed.
    static QCoro::Task<void> show(QWidget* parent, qint64 initialAmount, SaveCallback onSave,
                                  std::optional<QString> title, const CurrencyFormatter& formatter);

    qint64 amount() const { return _amount; }
    bool isSaving() const { return _saving; }
    // One key: a digit, "00" or "backspace".
    void pressKey(const QString& key);
    QCoro::Task<void> save();

    QLabel* amountLabel() const { return _amountLabel; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* key(const QString& value) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    qint64 _amount;
    bool _saving = false;
    SaveCallback _onSave;
    CurrencyFormatter _formatter;
    QLabel* _amountLabel = nullptr;
    QPushButton* _save = nullptr;
    ProgressSpinner* _spinner = nullptr;
};

}  // namespace quillet
