#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

class CurrencyFormatter;

// "How many months?": lump sum or 2 to 12 months, with the amount of one
// payment previewed for the choice. The choice lives only while it is open.
class DesktopInstallmentPickerDialog {
public:
    // The months offered: 0 (lump sum), then 2 to 12.
    static QList<int> choices();
    // The amount of one payment shown for `choice`.
    static qint64 perPayment(qint64 amount, int choice);
    // "일시불" for a choice below 2, else "1/3회차" and its forms.
    static QString previewCaption(int choice);
    static QString choiceLabel(int choice);

    // The chosen months when "OK" was pressed; none for cancel.
    static QCoro::Task<std::optional<int>> pick(QWidget* context, int current, qint64 amount, const CurrencyFormatter& formatter);
};

}  // namespace quillet
