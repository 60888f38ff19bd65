#pragma once

#include "features/expense_search/presentation/desktop/expense_search_sheets.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;

namespace quillet {

class CurrencyFormatter;

// The sheet in which the number of instalment months is chosen: a wheel of
// "None (lump sum)", 2 to 12 months, the amount each month, and Confirm.
class InstallmentPickerBottomSheet : public ExpenseSearchSheet {
    Q_OBJECT
public:
    // The wheel's choices in order; 0 is the lump sum.
    static const QList<int>& choices();

    InstallmentPickerBottomSheet(std::optional<int> currentMonths, std::function<void(int)> onSelected,
                                 qint64 totalAmount, const CurrencyFormatter& formatter, QWidget* page);

    // Completes when the sheet has closed; Confirm calls `onSelected` first.
    static QCoro::Task<void> show(QWidget* page, std::optional<int> currentMonths, std::function<void(int)> onSelected,
                                  qint64 totalAmount, const CurrencyFormatter& formatter);

    int selectedMonths() const { return _selectedMonths; }
    void selectMonths(int months);  // as the wheel turned there
    void confirm();
    QListWidget* wheel() const { return _wheel; }
    QLabel* headline() const { return _headline; }
    QLabel* caption() const { return _caption; }
    QLabel* footer() const { return _footer; }

private:
    void renderAmount();

    int _selectedMonths;
    std::function<void(int)> _onSelected;
    qint64 _total;
    const CurrencyFormatter& _formatter;
    QListWidget* _wheel;
    QLabel* _headline;
    QLabel* _caption;
    QLabel* _footer;
};

// The sheet of the payment day of a new fixed expense: days 1 to 31, the
// current one in orange. A day picked calls `onPicked`; the sheet closes.
class PaymentDayPickerSheet : public ExpenseSearchSheet {
    Q_OBJECT
public:
    PaymentDayPickerSheet(int currentDay, std::function<void(int)> onPicked, QWidget* page);
    static QCoro::Task<void> show(QWidget* page, int currentDay, std::function<void(int)> onPicked);
    void pick(int day);

private:
    std::function<void(int)> _onPicked;
};

}  // namespace quillet
