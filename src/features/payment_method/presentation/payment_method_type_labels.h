#pragma once

#include "models/payment_method_type.h"

#include <QList>
#include <QString>

namespace quillet {

// Every type in the order the edit sheet offers them.
const QList<PaymentMethodType>& paymentMethodTypesInOrder();
// The type's label in the current language.
QString paymentMethodTypeLabel(PaymentMethodType type);
// The type's glyph name in the icon font (which has only the filled style).
QString paymentMethodTypeIconName(PaymentMethodType type);
// "삭제됨" / "削除済み" / "Deleted": the mark of a soft-deleted method.
QString paymentMethodDeletedMark();

}  // namespace quillet
