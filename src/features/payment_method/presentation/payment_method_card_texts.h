#pragma once

#include "features/payment_method/presentation/payment_method_view_model.h"

#include <QString>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// What one card of the management list shows, in the current language.
struct PaymentMethodCardTexts {
    QString name;
    QString typeLabel;
    QString iconName;
    QString totalLabel;  // all-time, or this cycle
    QString amount;      // the spent amount, " / " and the target when there is one
    bool targetReached = false;
    std::optional<double> progress;
    QString footer;
};

PaymentMethodCardTexts paymentMethodCardTexts(const PaymentMethodItem& item, const CurrencyFormatter& formatter);

// A cycle day as "M.dd": 5 March is 3.05. No year, no locale.
QString paymentMethodCycleDate(const QDate& date);

}  // namespace quillet
