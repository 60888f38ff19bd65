#pragma once

#include <QDate>
#include <QTime>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// The date and time pickers of the desktop entry form: modal, none when
// dismissed.
QCoro::Task<std::optional<QDate>> pickEntryDate(QWidget* parent, QDate selected, QDate first, QDate last);
QCoro::Task<std::optional<QTime>> pickEntryTime(QWidget* parent, QTime selected);

// The last day an entry may be dated: the end of the month after `today`'s.
QDate lastEntryDate(const QDate& today);

}  // namespace quillet
