#pragma once

#include <QVariant>

namespace quillet {

// Whether an entry page closed with a change: anything but nothing or
// false (a saved row's id, "deleted", "moved", true).
inline bool ledgerEntryResultChanged(const QVariant& result) {
    if (!result.isValid() || result.isNull()) return false;
    if (result.metaType() == QMetaType::fromType<bool>()) return result.toBool();
    return true;
}

}  // namespace quillet
