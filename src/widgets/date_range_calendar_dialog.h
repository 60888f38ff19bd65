#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

namespace QCoro {
template <typename T>
class Task;
}

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace quillet {

// A calendar on which the user marks a range of whole days: the first click
// starts a new range, the second ends it (in either order). The marked days
// are tinted and the range is written above the calendar. Without an
// initial range nothing is marked and the dialog cannot be confirmed until
// a day is clicked.
class DateRangeCalendarDialog : public QDialog {
    Q_OBJECT
public:
    using DayRange = std::pair<QDate, QDate>;

    DateRangeCalendarDialog(const QDate& first, const QDate& last, const QDate& from, const QDate& to,
                            QWidget* parent = nullptr);
    DateRangeCalendarDialog(const QDate& first, const QDate& last, const std::optional<DayRange>& initial,
                            QWidget* parent = nullptr);

    // Asks modally; none when the user dismissed the dialog.
    static std::optional<DayRange> pick(QWidget* parent, const QDate& first, const QDate& last, const QDate& from,
                                        const QDate& to);
    // The same without a nested event loop: opens the dialog and completes
    // once it has closed (none when dismissed or when its parent went away).
    // The calendar speaks the parent's locale.
    static QCoro::Task<std::optional<DayRange>> ask(QWidget* parent, QDate first, QDate last,
                                                    std::optional<DayRange> initial);

    QCalendarWidget* calendar() const { return _calendar; }
    bool hasRange() const { return _start.isValid(); }
    QDate start() const { return _start; }
    QDate end() const { return _end; }
    // What a click on a day does.
    void clickDay(const QDate& day);

private:
    void render();

    QCalendarWidget* _calendar;
    QLabel* _rangeLabel;
    QPushButton* _confirm;
    QDate _start;
    QDate _end;
    bool _awaitingEnd = false;
    QDate _tintedFrom;
    QDate _tintedTo;
};

}  // namespace quillet
