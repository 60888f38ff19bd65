/*
 * Passes a pair only when both items prove to be notifications with a non-empty app name, so the
 * optional names are set before the case-sensitive comparison dereferences them.
 */
#include "features/batch/domain/cross_app_classifier.h"

namespace quillet {

bool CrossAppClassifier::isCrossAppPair(const BatchImageItem& a, const BatchImageItem& b) {
    const auto fromNotification = [](const BatchImageItem& item) {
        return item.sourceType == PaymentSourceType::autoNotification && item.notificationAppName &&
               !item.notificationAppName->isEmpty();
    };
    return fromNotification(a) && fromNotification(b) && *a.notificationAppName != *b.notificationAppName;
}

}  // namespace quillet
