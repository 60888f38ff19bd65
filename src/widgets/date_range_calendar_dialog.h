#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace quillet {

// A calendar on which the user marks a range of whole days: the first click
// starts a new range, the second ends it (in either order). The marked days
// are tinted and the range is written above the calendar.
class DateRangeCalendarDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeCalendarDialog(const QDate& first, const QDate& last, const QDate& from, const QDate& to,
                            QWidget* parent = nullptr);

    // Asks modally; none when the user dismissed the dialog.
    static std::optional<std::pair<QDate, QDate>> pick(QWidget* parent, const QDate& first, const QDate& last,
                                                       const QDate& from, const QDate& to);

    QCalendarWidget* calendar() const { return _calendar; }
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
