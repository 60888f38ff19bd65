/*
 * Maps payment sources to names and back; the way back compares against the forward mapping, so
 * each stored name is decided in one function.
 */
#include "features/expense/domain/payment_source_type.h"

namespace quillet {

QString paymentSourceTypeName(PaymentSourceType type) {
    switch (type) {
    case PaymentSourceType::camera: return QStringLiteral("camera");
    case PaymentSourceType::gallery: return QStringLiteral("gallery");
    case PaymentSourceType::shareSheet: return QStringLiteral("shareSheet");
    case PaymentSourceType::autoNotification: return QStringLiteral("autoNotification");
    }
    return QStringLiteral("camera");
}

std::optional<PaymentSourceType> paymentSourceTypeFromName(const QString& name) {
    // A new enumerator must join this list as well, or its name gives none when read back.
    for (PaymentSourceType type : {PaymentSourceType::camera, PaymentSourceType::gallery, PaymentSourceType::shareSheet,
                                   PaymentSourceType::autoNotification})
        if (paymentSourceTypeName(type) == name) return type;
    return std::nullopt;
}

}  // namespace quillet
