/*
 * Builds two modal sheets, one for the number of instalment months and one for a day of the month,
 * and hands the user's choice to a callback. Both static show functions create the sheet on the
 * heap and pass it to runSheet, which opens it, waits for it to finish and then disposes of it. In
 * the instalment sheet the current wheel row drives the selected months, and the amount card is
 * drawn again from them. A choice reaches its callback before the sheet is accepted, so the
 * callback has run by the time show completes.
 */
#include "features/expense/presentation/entry/installment_picker_bottom_sheet.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

const QColor kPickerTeal(0x00, 0xB4, 0xB4);
const QColor kOrange(0xF9, 0x73, 0x16);

QString monthsLabel(int months) {
    if (months == 0) return tr3(QStringLiteral("없음 (일시불)"), QStringLiteral("なし（一括払い）"), QStringLiteral("None (lump sum)"));
    const QString m = QString::number(months);
    return tr3(m + QStringLiteral("개월"), m + QStringLiteral("ヶ月"), m + QStringLiteral(" months"));
}

QLabel* textLabel(const QString& name, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// QDialog::open returns at once, so the coroutine waits for finished, which Qt emits for accepting
// and rejecting alike. The QPointer turns null if the dialog was destroyed meanwhile. Deletion is
// deferred because the coroutine may resume while the dialog is still emitting that signal.
QCoro::Task<void> runSheet(QDialog* sheet) {
    QPointer<QDialog> alive(sheet);
    sheet->open();
    co_await qCoro(sheet, &QDialog::finished);
    if (alive) alive->deleteLater();
}

}  // namespace

// The row number is not the number of months, because 1 is left out: 0 sits in row 0, 2 in row 1
// and 12 in row 11. Code that moves between the two has to go through this list.
const QList<int>& InstallmentPickerBottomSheet::choices() {
    static const QList<int> values{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return values;
}

// The formatter is kept by reference and used at each redraw, so it must outlive the sheet.
InstallmentPickerBottomSheet::InstallmentPickerBottomSheet(std::optional<int> currentMonths, std::function<void(int)> onSelected,
                                                           qint64 totalAmount, const CurrencyFormatter& formatter, QWidget* page)
    : ExpenseSearchSheet(tr3(QStringLiteral("몇 개월 할부인가요?"), QStringLiteral("何ヶ月の分割払いですか？"), QStringLiteral("How many months?")),
                         page),
      _selectedMonths(currentMonths.value_or(0)),
      _onSelected(std::move(onSelected)),
      _total(totalAmount),
      _formatter(formatter) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("installmentAmountCard"));
    // The id selector keeps the background and the rounded corners on the card; a bare rule would
    // also reach the labels inside it.
    card->setStyleSheet(QStringLiteral("#installmentAmountCard { background: rgba(0,180,180,20); border-radius: 12px; }"));
    auto* cardLayout = new QVBoxLayout(card);
    _headline = textLabel(QStringLiteral("installmentHeadline"), 24, true, card);
    _headline->setStyleSheet(QStringLiteral("color: %1;").arg(kPickerTeal.name()));
    _caption = textLabel(QStringLiteral("installmentCaption"), 13, false, card);
    _footer = textLabel(QStringLiteral("installmentFooter"), 13, false, card);
    cardLayout->addWidget(_headline);
    cardLayout->addWidget(_caption);
    cardLayout->addWidget(_footer);
    rows()->insertWidget(0, card);

    _wheel = new QListWidget(this);
    _wheel->setObjectName(QStringLiteral("installmentWheel"));
    _wheel->setFixedHeight(160);
    for (int months : choices()) {
        auto* item = new QListWidgetItem(monthsLabel(months), _wheel);
        item->setTextAlignment(Qt::AlignCenter);
        // With rows 44 pixels high, the 160-pixel wheel shows between three and four of them, and
        // the rest are reached by scrolling.
        item->setSizeHint(QSize(0, 44));
        item->setData(Qt::UserRole, months);
    }
    const int row = choices().indexOf(_selectedMonths);
    // The starting row is set before the signal is connected, so it does not run the handler; the
    // renderAmount call at the end of the constructor draws the first amounts. For 3 months the
    // row is 2.
    _wheel->setCurrentRow(row < 0 ? 0 : row);
    connect(_wheel, &QListWidget::currentRowChanged, this, [this](int current) {
        // Qt reports -1 when the list has no current row; the last chosen months then stay.
        if (current < 0) return;
        _selectedMonths = choices().value(current);
        renderAmount();
    });
    rows()->insertWidget(1, _wheel);

    auto* confirmButton = new QPushButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("Confirm")), this);
    confirmButton->setObjectName(QStringLiteral("installmentConfirmButton"));
    confirmButton->setMinimumHeight(48);
    confirmButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; }").arg(kPickerTeal.name()));
    connect(confirmButton, &QPushButton::clicked, this, &InstallmentPickerBottomSheet::confirm);
    rows()->insertWidget(2, confirmButton);
    renderAmount();
}

// The formatter arrives by reference and this is a coroutine, so the caller must keep it alive
// until the returned task completes.
QCoro::Task<void> InstallmentPickerBottomSheet::show(QWidget* page, std::optional<int> currentMonths, std::function<void(int)> onSelected,
                                                     qint64 totalAmount, const CurrencyFormatter& formatter) {
    QDialog* sheet = new InstallmentPickerBottomSheet(currentMonths, std::move(onSelected), totalAmount, formatter, page);
    co_await runSheet(sheet);
}

void InstallmentPickerBottomSheet::selectMonths(int months) {
    const int row = choices().indexOf(months);
    // Moving the row fires currentRowChanged, whose handler stores the months and redraws, so
    // nothing else is set here. 6 goes to row 5, while a number outside the choices, such as 1,
    // changes nothing.
    if (row >= 0) _wheel->setCurrentRow(row);
}

void InstallmentPickerBottomSheet::confirm() {
    if (_onSelected) _onSelected(_selectedMonths);
    accept();
}

void InstallmentPickerBottomSheet::renderAmount() {
    // Zero stands for the lump sum and must not reach the division. The division is on integers
    // and drops the remainder: a total of 100000 over 3 months shows 33333 as the headline, with
    // the full 100000 in the footer.
    if (_selectedMonths > 0) {
        _headline->setText(_formatter.format(_total / _selectedMonths));
        _caption->setText(QStringLiteral("(1/") + QString::number(_selectedMonths) + QStringLiteral(" 회차)"));
        _footer->setText(QStringLiteral("총 ") + _formatter.format(_total));
        return;
    }
    _headline->setText(_formatter.format(_total));
    _caption->setText(tr3(QStringLiteral("동일금액 1회"), QStringLiteral("同額1回"), QStringLiteral("Same amount x1")));
    _footer->setText(tr3(QStringLiteral("일시불 결제"), QStringLiteral("一括払い"), QStringLiteral("Lump sum payment")));
}

PaymentDayPickerSheet::PaymentDayPickerSheet(int currentDay, std::function<void(int)> onPicked, QWidget* page)
    : ExpenseSearchSheet(tr3(QStringLiteral("반복일 선택"), QStringLiteral("繰り返し日の選択"), QStringLiteral("Select Repeat Day")), page),
      _onPicked(std::move(onPicked)) {
    auto* note = new QLabel(tr3(QStringLiteral("매월 선택한 날짜에 고정지출이 자동 등록됩니다"), QStringLiteral("毎月選択した日に固定費が自動登録されます"),
                                QStringLiteral("Fixed expense will auto-register on the selected day each month")),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #64748B; font-size: 13px;"));
    rows()->insertWidget(0, note);
    auto* grid = new QWidget(this);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(8);
    for (int day = 1; day <= 31; ++day) {
        auto* cell = new QPushButton(QString::number(day), grid);
        cell->setObjectName(QStringLiteral("payment_day_") + QString::number(day));
        cell->setFixedSize(40, 40);
        // A current day outside 1 to 31, such as 0, matches no cell, and the grid then opens with
        // nothing highlighted.
        const bool current = day == currentDay;
        cell->setStyleSheet(current ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border-radius: 8px; }").arg(kOrange.name())
                                    : QStringLiteral("QPushButton { background: palette(alternate-base); border-radius: 8px; }"));
        connect(cell, &QPushButton::clicked, this, [this, day] { pick(day); });
        // Seven cells to a row, counted from day 1 and not tied to weekdays: day 8 lands in row 1,
        // column 0, and day 31 in row 4, column 2.
        layout->addWidget(cell, (day - 1) / 7, (day - 1) % 7);
    }
    rows()->insertWidget(1, grid);
    setMinimumHeight(350);
}

QCoro::Task<void> PaymentDayPickerSheet::show(QWidget* page, int currentDay, std::function<void(int)> onPicked) {
    QDialog* sheet = new PaymentDayPickerSheet(currentDay, std::move(onPicked), page);
    co_await runSheet(sheet);
}

void PaymentDayPickerSheet::pick(int day) {
    // Calling an empty std::function throws, so a sheet made without a callback just closes.
    if (_onPicked) _onPicked(day);
    accept();
}

}  // namespace quillet
