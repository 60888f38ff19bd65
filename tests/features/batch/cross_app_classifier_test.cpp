/*
 * Checks when two queue items count as a cross-app pair: both must come from notifications, and
 * both must carry an app name that is present, not empty and different from the other's.
 */
#include "features/batch/domain/cross_app_classifier.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

BatchImageItem capture(PaymentSourceType source, std::optional<QString> appName) {
    return BatchImageItem{.id = "x", .sourceType = source, .notificationAppName = std::move(appName)};
}

TEST(CrossAppClassifierTest, OnlyNotificationsOfTwoNamedDifferentAppsArePairs) {
    using enum PaymentSourceType;
    struct Case {
        BatchImageItem a;
        BatchImageItem b;
        bool pair;
    };
    const Case cases[] = {
        {capture(autoNotification, "토스"), capture(autoNotification, "신한카드"), true},
        {capture(autoNotification, "토스"), capture(autoNotification, "토스"), false},
        {capture(autoNotification, "토스"), capture(gallery, "신한카드"), false},
        {capture(gallery, "토스"), capture(gallery, "신한카드"), false},
        {capture(autoNotification, "토스"), capture(autoNotification, ""), false},
        {capture(autoNotification, std::nullopt), capture(autoNotification, "신한카드"), false},
    };
    // Each case is asked both ways round, since the answer must not depend on which item comes
    // first; the item without a name, for example, is tried in both places.
    for (const Case& c : cases) {
        EXPECT_EQ(CrossAppClassifier::isCrossAppPair(c.a, c.b), c.pair) << c.a.toString().toStdString();
        EXPECT_EQ(CrossAppClassifier::isCrossAppPair(c.b, c.a), c.pair) << c.b.toString().toStdString();
    }
}

}  // namespace
}  // namespace quillet::test
