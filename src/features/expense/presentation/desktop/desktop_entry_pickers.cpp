/*
 * Asks for an entry's date or time in a small modal dialog and waits for the answer without
 * blocking the event loop. Each picker opens its dialog, suspends until it finishes, copies the
 * value out of the widget, schedules the dialog's deletion and returns the value only when the
 * dialog was accepted.
 */
#include "features/expense/presentation/desktop/desktop_entry_pickers.h"

#include "l10n/app_language.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

QDate lastEntryDate(const QDate& today) {
    // Day 0 of the month two after this one.
    return QDate(today.year(), today.month(), 1).addMonths(2).addDays(-1);
}

QCoro::Task<std::optional<QDate>> pickEntryDate(QWidget* parent, QDate selected, QDate first, QDate last) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("entryDatePicker"));
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("entryDateCalendar"));
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(selected);
    layout->addWidget(calendar);
    // The dialog has no OK button: Enter on a day accepts it through this signal, a single click
    // through the next one. Escape rejects it.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // A parent destroyed in the meantime takes the dialog and its calendar along, so the guard is
    // tested before either is read.
    if (!dialog) co_return std::nullopt;
    const QDate picked = calendar->selectedDate();
    dialog->deleteLater();
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return picked;
}

QCoro::Task<std::optional<QTime>> pickEntryTime(QWidget* parent, QTime selected) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("entryTimePicker"));
    auto* layout = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(selected, dialog);
    edit->setObjectName(QStringLiteral("entryTimeEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    const QTime picked = edit->time();
    dialog->deleteLater();
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return picked;
}

}  // namespace quillet
