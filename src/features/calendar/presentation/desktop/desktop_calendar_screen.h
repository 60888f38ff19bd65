#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace quillet {

class CalendarDayCard;
class CalendarLegend;
class CalendarMonthGrid;
class CalendarTabController;
class ProviderContainer;

// The calendar tab: a month of the personal ledger against its daily limits
// (left, three parts of the width) and the chosen day's expenses and incomes
// (right, two parts). The scaffold keeps it for the life of the window; it
// reads its data from its first showing on, so start-up builds no month
// nobody looks at.
class DesktopCalendarScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopCalendarScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Exists once the tab has been shown.
    CalendarTabController& controller() const { return *_controller; }
    CalendarMonthGrid* grid() const { return _grid; }
    CalendarDayCard* dayCard() const { return _dayCard; }

    // Asks, then deletes the expense; the cell and the day card reload.
    QCoro::Task<> confirmDeleteExpense(qint64 id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void renderMonth();
    void openExpense(qint64 id);
    void openIncome(const QString& id);

    ProviderContainer& _container;
    CalendarTabController* _controller = nullptr;
    QLabel* _title;
    QToolButton* _previous;
    QToolButton* _next;
    CalendarMonthGrid* _grid;
    CalendarLegend* _legend;
    CalendarDayCard* _dayCard;
};

}  // namespace quillet
