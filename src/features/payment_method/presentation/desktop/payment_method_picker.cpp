/*
 * Wraps the option list in a modal dialog and lets a coroutine wait for the choice. Two levels of
 * optional keep the outcomes apart: no result means the dialog was dismissed, while a result
 * without an id means "None" was chosen.
 */
#include "features/payment_method/presentation/desktop/payment_method_picker.h"

#include "features/payment_method/presentation/desktop/payment_method_option_list.h"
#include "l10n/app_language.h"
#include "widgets/plain_label.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

PaymentMethodPicker::PaymentMethodPicker(const PaymentMethodResolver& resolver, const std::optional<QString>& selectedId,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("payment_method_picker"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 20, 8, 12);
    layout->setSpacing(8);
    QLabel* title = plainLabel(tr3(QStringLiteral("지출수단 선택"), QStringLiteral("支出手段を選択"), QStringLiteral("Select payment method")),
                               QStringLiteral("payment_method_picker_title"), this, 17, QFont::Bold);
    title->setContentsMargins(16, 0, 16, 4);
    layout->addWidget(title);
    _list = new PaymentMethodOptionList(
        resolver, selectedId,
        [this](const std::optional<QString>& id) {
            // Stored before accept(), because accept() emits the finished signal that pick() waits
            // for before it reads the result.
            _result = PaymentMethodPickResult{id};
            accept();
        },
        /*shrinkWrap=*/true, this);
    layout->addWidget(_list);
}

QCoro::Task<std::optional<PaymentMethodPickResult>> PaymentMethodPicker::pick(QWidget* parent,
                                                                              std::optional<QString> selectedId,
                                                                              PaymentMethodResolver resolver) {
    // The parent owns the dialog and may destroy it during the wait; the QPointer then turns null
    // and is checked before use.
    QPointer<PaymentMethodPicker> picker = new PaymentMethodPicker(resolver, selectedId, parent);
    picker->open();
    co_await qCoro(picker.data(), &QDialog::finished);
    if (!picker) co_return std::nullopt;
    // Copied out, since the member goes away with the dialog.
    const std::optional<PaymentMethodPickResult> result = picker->result();
    picker->deleteLater();
    co_return result;
}

}  // namespace quillet
