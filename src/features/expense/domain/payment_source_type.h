#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Where a captured payment came from; stored and sent to analytics by name.
enum class PaymentSourceType { camera, gallery, shareSheet, autoNotification };

QString paymentSourceTypeName(PaymentSourceType type);
std::optional<PaymentSourceType> paymentSourceTypeFromName(const QString& name);

}  // namespace quillet
