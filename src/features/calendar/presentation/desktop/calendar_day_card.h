#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QStackedWidget;

namespace quillet {

class CalendarDayListModel;
class CalendarDayRowDelegate;
class CalendarTabController;
class CurrencyFormatter;
class ProgressSpinner;

// The right card of the calendar tab: the hint to pick a day, or the picked
// day's title, count and sums over its expenses and incomes. A click opens
// an expense or an income; a right click on an expense offers edit and delete.
class CalendarDayCard : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDayCard(QWidget* parent = nullptr);

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter);
    // Shows what the controller holds for the selected day.
    void render(const CalendarTabController& controller);

    CalendarDayListModel* model() const { return _model; }
    QListView* list() const { return _list; }

Q_SIGNALS:
    void expenseOpened(qint64 id);
    void expenseDeleteRequested(qint64 id);
    void incomeOpened(const QString& id);

private:
    void activate(const QModelIndex& index);
    void showContextMenu(const QPoint& position);

    std::shared_ptr<const CurrencyFormatter> _formatter;
    QStackedWidget* _pages;
    QLabel* _title;
    QLabel* _summary;
    QLabel* _sum;
    QLabel* _incomeSummary;
    QStackedWidget* _body;
    ProgressSpinner* _spinner;
    QListView* _list;
    CalendarDayListModel* _model;
    CalendarDayRowDelegate* _delegate;
};

}  // namespace quillet
