#pragma once

#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyConfig;
class CurrencyFormatter;
class ProviderContainer;

// The expenses of one day in a sheet: the date in the currency's pattern,
// the number of expenses with the day's budget-counted total, then a row per
// expense (its amount with the fraction dropped), or a celebration for a day
// without any. The list grows to 40 % of the window's height and scrolls
// beyond that.
class DailyExpenseBottomSheet : public QWidget {
public:
    DailyExpenseBottomSheet(ProviderContainer& container, QDateTime date, QList<Expense> expenses,
                            std::function<void()> onClose, QWidget* parent = nullptr);

    // The height the list may take 40 % of (the window's; the screen's
    // before the sheet has a window).
    void setScreenHeight(int height);

    QLabel* dateLabel() const { return _dateLabel; }
    QLabel* countLabel() const { return _countLabel; }
    QScrollArea* list() const { return _list; }  // none for a day without expenses
    QWidget* celebration() const { return _celebration; }
    // The rows in order, named "daily_expense_row_<position>".
    QList<QWidget*> rows() const;
    int listMaximumHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildRow(const Expense& expense, const CurrencyFormatter& formatter, QWidget* parent) const;
    void fitList();

    QDateTime _date;
    QList<Expense> _expenses;
    std::function<void()> _onClose;
    int _screenHeight = 0;
    QLabel* _dateLabel = nullptr;
    QLabel* _countLabel = nullptr;
    QScrollArea* _list = nullptr;
    QWidget* _listBody = nullptr;
    QWidget* _celebration = nullptr;
};

// Shows the sheet of one day modally at the bottom of the host's window, as
// tall as its content up to the window's height. Its close button closes it
// and then runs `onClose`; completes when the sheet is gone.
QCoro::Task<void> showDailyExpenseBottomSheet(QWidget* host, ProviderContainer& container, QDateTime date,
                                              QList<Expense> expenses, std::function<void()> onClose);

}  // namespace quillet
