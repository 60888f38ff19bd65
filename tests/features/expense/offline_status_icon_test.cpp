/*
 * Checks that the offline icon follows the connectivity source. A fake source reports network
 * kinds to the real service, the service reaches the icon through the overridden provider, and the
 * icon shows only for "none".
 */
#include "features/expense/presentation/widgets/offline_status_icon.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_status.h"
#include "support/await_task.h"
#include "support/scoped_language.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

TEST(OfflineStatusIconTest, ShowsOnlyWhileTheMachineIsKnownToBeOffline) {
    ScopedLanguage english(AppLanguage::English);
    auto source = std::make_unique<FakeConnectivitySource>();
    // The service takes over the source below, so this pointer is the test's only way to change
    // the kinds afterwards.
    FakeConnectivitySource* kinds = source.get();
    kinds->kinds = {QStringLiteral("none")};
    ProviderContainer container{{connectivityServiceProvider.overrideWithValue(
        std::make_shared<ConnectivityService>(std::move(source)))}};
    QWidget bar;
    auto* chip = new OfflineStatusIcon(container, &bar);
    bar.show();
    EXPECT_FALSE(chip->isVisible());  // not known yet: nothing, no space
    ASSERT_TRUE(processEventsUntil([&] { return chip->isVisible(); }));  // the first check says offline
    EXPECT_EQ(chip->findChildren<QLabel*>().last()->text(), "Offline");
    // No events are processed between a change and its check, so the icon has to react within the
    // call.
    kinds->change({QStringLiteral("wifi")});
    EXPECT_FALSE(chip->isVisible());
    kinds->change({QStringLiteral("none")});
    EXPECT_TRUE(chip->isVisible());
}

}  // namespace
}  // namespace quillet::test
