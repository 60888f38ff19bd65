#pragma once

#include "models/payment_method_entity.h"

#include <QList>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The live payment methods (`deleted_at` empty) in the user's order
// (`sort_order`, then `created_at`). Never fails: an error is logged and
// gives an empty list, since the AI reads payments without methods as well.
QCoro::Task<QList<PaymentMethodEntity>> loadActivePaymentMethodsForAi();

}  // namespace quillet
