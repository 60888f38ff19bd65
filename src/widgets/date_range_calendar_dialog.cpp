/*
 * Lets the user mark a period of days by clicking in a calendar. The start and end dates are the
 * state; each accepted click changes them and then redraws the tint, the label and the confirm
 * button from them. A flag tells whether the next click closes the range or begins a new one.
 * Callers either block on the answer or await it in a coroutine, and get dates only after a
 * confirmation.
 */
#include "widgets/date_range_calendar_dialog.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/sheet_frame.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

DateRangeCalendarDialog::DateRangeCalendarDialog(const QDate& first, const QDate& last, const QDate& from,
                                                 const QDate& to, QWidget* parent)
    : DateRangeCalendarDialog(first, last, DayRange{from, to}, parent) {}

DateRangeCalendarDialog::DateRangeCalendarDialog(const QDate& first, const QDate& last,
                                                 const std::optional<DayRange>& initial, QWidget* parent)
    : QDialog(parent) {
    if (initial) {
        // Ordered first, then clamped: with limits 1 May and 31 May, an initial 10 June to 20
        // April becomes 1 May to 31 May. The clamp requires first <= last.
        _start = std::clamp(std::min(initial->first, initial->second), first, last);
        _end = std::clamp(std::max(initial->first, initial->second), first, last);
    }
    setObjectName(QStringLiteral("date_range_calendar_dialog"));
    setWindowTitle(tr3(QStringLiteral("기간 선택"), QStringLiteral("期間を選択"), QStringLiteral("Choose a period")));
    auto* layout = new QVBoxLayout(this);
    _rangeLabel = new QLabel(this);
    _rangeLabel->setObjectName(QStringLiteral("date_range_label"));
    _rangeLabel->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    layout->addWidget(_rangeLabel);
    _calendar = new QCalendarWidget(this);
    _calendar->setDateRange(first, last);
    _calendar->setGridVisible(false);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setSelectedDate(hasRange() ? _end : last);
    layout->addWidget(_calendar);
    connect(_calendar, &QCalendarWidget::clicked, this, &DateRangeCalendarDialog::clickDay);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                       QDialogButtonBox::RejectRole);
    _confirm = buttons->addButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")),
                                  QDialogButtonBox::AcceptRole);
    _confirm->setObjectName(QStringLiteral("date_range_confirm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Comes last because it uses the label, the calendar and the confirm button.
    render();
}

std::optional<DateRangeCalendarDialog::DayRange> DateRangeCalendarDialog::pick(QWidget* parent, const QDate& first,
                                                                               const QDate& last, const QDate& from,
                                                                               const QDate& to) {
    DateRangeCalendarDialog dialog(first, last, from, to, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.start(), dialog.end());
}

// The dates are taken by value because the coroutine can outlive the caller's arguments. The
// QPointer turns null if the dialog is deleted during the wait, and the parent is not used after
// it.
QCoro::Task<std::optional<DateRangeCalendarDialog::DayRange>> DateRangeCalendarDialog::ask(QWidget* parent, QDate first,
                                                                                           QDate last,
                                                                                           std::optional<DayRange> initial) {
    QPointer<DateRangeCalendarDialog> dialog = new DateRangeCalendarDialog(first, last, initial, parent);
    // A window does not take its parent's locale by itself; the calendar
    // names its months and weekdays as the screen that asks does.
    if (parent) dialog->setLocale(parent->locale());
    if (!co_await openAndWait(dialog.data())) co_return std::nullopt;
    // The range is checked as well as the result, so a pair of null dates is not returned.
    if (dialog->result() != QDialog::Accepted || !dialog->hasRange()) co_return std::nullopt;
    co_return std::make_pair(dialog->start(), dialog->end());
}

// A first click marks one day, which can already be confirmed; the next one stretches it. Clicking
// the 10th, the 5th and the 20th gives 10 to 10, then 5 to 10, then a new range 20 to 20. An
// initial range counts as complete, so the first click replaces it.
void DateRangeCalendarDialog::clickDay(const QDate& day) {
    if (!day.isValid() || day < _calendar->minimumDate() || day > _calendar->maximumDate()) return;
    if (_awaitingEnd) {
        // The end is set first, while _start still holds the earlier click; the other way round,
        // clicking 5 after 10 would give 5 to 5.
        _end = std::max(day, _start);
        _start = std::min(day, _start);
    } else {
        _start = day;
        _end = day;
    }
    _awaitingEnd = !_awaitingEnd;
    render();
}

// The tinted dates are kept apart from the range, because clickDay() has already overwritten the
// range by the time the old tint is cleared. They start null, which ends the clearing loop at once
// on the first call.
void DateRangeCalendarDialog::render() {
    // Clear the old tint, then tint the marked days.
    for (QDate day = _tintedFrom; day.isValid() && day <= _tintedTo; day = day.addDays(1))
        _calendar->setDateTextFormat(day, QTextCharFormat());
    _confirm->setEnabled(hasRange());
    if (!hasRange()) {
        _rangeLabel->setText(tr3(QStringLiteral("시작일을 선택하세요"), QStringLiteral("開始日を選択してください"),
                                 QStringLiteral("Choose the first day")));
        return;
    }
    QTextCharFormat marked;
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.20);
    marked.setBackground(tint);
    QTextCharFormat ends = marked;
    ends.setBackground(AppColors::primary);
    ends.setForeground(Qt::white);
    // Both ends get the solid colour and the days between the light one; a one-day range is a
    // single solid day.
    for (QDate day = _start; day <= _end; day = day.addDays(1))
        _calendar->setDateTextFormat(day, day == _start || day == _end ? ends : marked);
    _tintedFrom = _start;
    _tintedTo = _end;
    const QString format = QStringLiteral("yyyy. M. d");
    _rangeLabel->setText(_start.toString(format) + QStringLiteral(" ~ ") + _end.toString(format));
}

}  // namespace quillet
