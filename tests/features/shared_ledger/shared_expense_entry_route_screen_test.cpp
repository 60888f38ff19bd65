#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"

#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include "features/account/data/auth_repository.h"
#include "platform/state/provider_container.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class SharedExpenseEntryRouteTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        signedIn = signedInClient(QStringLiteral("entry@example.com"));
        signedOut = newClient();
    }
    // The page over ledgers g1 (selected) and g2; the entry it builds is a label naming its group and user.
    std::unique_ptr<SharedExpenseEntryRouteScreen> page(const QVariantMap& arguments, bool withAccount = true) {
        BackendClient* client = withAccount ? signedIn.get() : signedOut.get();
        // Every page keeps its own container until the test ends.
        containers.push_back(std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedLedgerAccessProvider.overrideWith([](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                co_return SharedLedgerAccess(test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1")));
            }),
            authRepositoryProvider.overrideWith([client](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = client;
                return std::make_shared<AuthRepository>(auth);
            })}));
        auto screen = std::make_unique<SharedExpenseEntryRouteScreen>(
            *containers.back(), arguments, [](const SharedLedgerAccessReady& ready, const QString& userId, QWidget* parent) -> QWidget* {
                auto* entry = new QLabel(ready.selectedGroup.id + QLatin1Char('/') + userId, parent);
                entry->setObjectName(QStringLiteral("entry"));
                return entry;
            });
        test::processEventsUntil([&] { return screen->gate()->content() != nullptr; });
        return screen;
    }
    static QString entryText(QWidget& screen) {
        auto* entry = screen.findChild<QLabel*>(QStringLiteral("entry"));
        return entry ? entry->text() : QStringLiteral("<no entry>");
    }

    std::unique_ptr<BackendClient> signedIn;
    std::unique_ptr<BackendClient> signedOut;
    std::vector<std::unique_ptr<ProviderContainer>> containers;
};

TEST_F(SharedExpenseEntryRouteTest, TheEntryWorksOnThePinnedOrTheSelectedGroup) {
    const QString user = userIdOf(*signedIn);
    EXPECT_EQ(entryText(*page({})), QStringLiteral("g1/") + user);
    EXPECT_EQ(entryText(*page({{QStringLiteral("sharedGroupId"), QStringLiteral(" g2 ")}, {QStringLiteral("expenseId"), qint64(5)}})),
              QStringLiteral("g2/") + user);

    const auto gone = page({{QStringLiteral("sharedGroupId"), QStringLiteral("g9")}});
    EXPECT_EQ(entryText(*gone), QStringLiteral("<no entry>"));
    EXPECT_TRUE(gone->findChild<QWidget*>(QStringLiteral("shared_expense_entry_unavailable")));

    const auto signedOutPage = page({}, false);
    EXPECT_EQ(entryText(*signedOutPage), QStringLiteral("<no entry>"));
    EXPECT_TRUE(signedOutPage->findChild<QWidget*>(QStringLiteral("shared_expense_entry_account_required")));
}

}  // namespace
}  // namespace quillet
