#pragma once

#include "features/batch/domain/batch_image_item.h"

namespace quillet {

// Tells the payment notifications of two different apps apart from other
// pairs: for them the matching loosens date and time and skips the store.
class CrossAppClassifier {
public:
    // Both items captured from notifications, both with an app name, and the
    // two names differ.
    static bool isCrossAppPair(const BatchImageItem& a, const BatchImageItem& b);
};

}  // namespace quillet
