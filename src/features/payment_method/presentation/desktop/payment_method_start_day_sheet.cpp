/*
 * Shows a modal list of days 1 to 31 and hands the clicked one to a coroutine. The caller awaits
 * pick(), which creates the dialog, opens it without blocking and resumes on its finished signal.
 * A click stores the day in _picked before closing; closing any other way leaves it empty, which
 * the caller receives as no choice.
 */
#include "features/payment_method/presentation/desktop/payment_method_start_day_sheet.h"

#include "features/payment_method/presentation/payment_method_edit_form.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

PaymentMethodStartDaySheet::PaymentMethodStartDaySheet(int currentDay, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("payment_method_start_day_sheet"));
    setModal(true);
    setFixedSize(340, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 8);
    auto* title = new QLabel(tr3(QStringLiteral("주기 시작일"), QStringLiteral("サイクル開始日"), QStringLiteral("Cycle start day")), this);
    title->setContentsMargins(20, 0, 20, 8);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(16);
    title->setFont(font);
    layout->addWidget(title);
    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("start_day_list"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; } "
                                        "QListWidget::item { padding: 8px 12px; }"));
    for (int day = 1; day <= 31; ++day) {
        auto* item = new QListWidgetItem(paymentMethodStartDayText(day), _list);
        // The number is stored beside the text, so the click handler needn't parse a label that
        // changes with the language.
        item->setData(Qt::UserRole, day);
        if (day == currentDay) item->setIcon(IconFont::icon(QStringLiteral("check"), AppColors::primary, 18));
    }
    layout->addWidget(_list, 1);
    // Rows count from 0, so day 31 is row 30. A day outside 1 to 31 has no row: nothing is checked
    // and the list stays at the top.
    if (currentDay >= 1 && currentDay <= 31) _list->scrollToItem(_list->item(currentDay - 1));
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Must come before accept(), which emits the finished signal that pick() waits for.
        _picked = item->data(Qt::UserRole).toInt();
        accept();
    });
}

QCoro::Task<std::optional<int>> PaymentMethodStartDaySheet::pick(QWidget* parent, int currentDay) {
    // The parent owns the sheet and may destroy it while the coroutine is suspended; the QPointer
    // then turns null, which is tested after the wait.
    QPointer<PaymentMethodStartDaySheet> sheet = new PaymentMethodStartDaySheet(currentDay, parent);
    sheet->open();
    co_await qCoro(sheet.data(), &QDialog::finished);
    if (!sheet) co_return std::nullopt;
    const std::optional<int> picked = sheet->picked();
    // Deletion is deferred because this code may be running inside the sheet's own signal; the
    // result was copied out first.
    sheet->deleteLater();
    co_return picked;
}

}  // namespace quillet
