#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"

#include "core/router/desktop_router.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_gate.h"
#include "platform/state/provider_container.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The routes of a shared expense entry, resolved by the router and shown by
// the route screen over ledgers g1 (selected) and g2; a recorder stands in
// for the entry screen and keeps the inputs it was handed.
class SharedExpenseEntryRouteTest : public test::DevBackendFixture {
protected:
    // Both clients talk to the same backend; only the first has an account. page picks one of them
    // for the auth repository.
    void SetUp() override {
        DevBackendFixture::SetUp();
        signedIn = signedInClient(QStringLiteral("entry@example.com"));
        signedOut = newClient();
    }
    // Resolves the location, builds the screen and waits for its gate to show something. recorded
    // then tells whether the entry was built. The caller owns the screen and must let it go before
    // the fixture's containers, which a local variable does.
    std::unique_ptr<SharedExpenseEntryRouteScreen> page(const QString& location, const QVariantMap& extra, bool withAccount = true) {
        BackendClient* client = withAccount ? signedIn.get() : signedOut.get();
        // Every page keeps its own container until the test ends.
        containers.push_back(std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedLedgerAccessProvider.overrideWith([](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                // g1 is the selected ledger in every test, so an entry on g2 can only come from
                // the route's own arguments.
                co_return SharedLedgerAccess(test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g1")));
            }),
            authRepositoryProvider.overrideWith([client](Ref&) {
                // The repository gets a plain pointer to the client, which the fixture owns and
                // keeps until after the containers are gone.
                AuthRepository::Dependencies auth;
                auth.client = client;
                return std::make_shared<AuthRepository>(auth);
            })}));
        const RoutePage route = DesktopRouter().resolve(location, extra);
        EXPECT_EQ(route.screen, QStringLiteral("SharedExpenseEntryRouteScreen")) << location.toStdString();
        // Cleared before the screen exists; otherwise the inputs of an earlier page could pass for
        // those of this one.
        recorded.reset();
        auto screen = std::make_unique<SharedExpenseEntryRouteScreen>(
            *containers.back(), route.arguments, [this](ExpenseEntryScreenInputs inputs, QWidget* parent) -> QWidget* {
                recorded = std::move(inputs);
                auto* entry = new QLabel(parent);
                entry->setObjectName(QStringLiteral("entry"));
                return entry;
            });
        // The access arrives through a coroutine, so the gate may have no content right after
        // construction and events have to be processed first.
        test::processEventsUntil([&] { return screen->gate()->content() != nullptr; });
        return screen;
    }

    std::unique_ptr<BackendClient> signedIn;
    std::unique_ptr<BackendClient> signedOut;
    // Declared after the clients and therefore destroyed before them, since the auth repositories
    // in the containers point to those clients.
    std::vector<std::unique_ptr<ProviderContainer>> containers;
    // Empty as long as the entry has not been built for the latest page.
    std::optional<ExpenseEntryScreenInputs> recorded;
};

TEST_F(SharedExpenseEntryRouteTest, EveryInputReachesTheEntryOnThePinnedOrTheSelectedGroup) {
    const QString user = userIdOf(*signedIn);
    // Marked as shared but naming no group, so the draft alone cannot pin a ledger.
    ParsedExpenseData sharedDraft;
    sharedDraft.store = QStringLiteral("Club");
    sharedDraft.ledgerKind = QStringLiteral("shared");
    // Two minutes apart from the capture time, so that a mix-up of date and capturedAt would show.
    const QDateTime day(QDate(2026, 3, 9), QTime(12, 0));
    const QDateTime captured(QDate(2026, 3, 9), QTime(11, 58));
    LinkedSource linked;
    linked.sourceType = PaymentSourceType::gallery;
    linked.imagePath = QStringLiteral("second.jpg");
    linked.capturedAt = captured;
    linked.addedAt = captured;
    // Has every draft key the full branch below checks. The forms differ: parsedData travels as a
    // typed value, sourceType as a plain string and linkedSources as JSON, and the screen has to
    // turn them back into its own types.
    const QVariantMap fullDraft{{QStringLiteral("parsedData"), QVariant::fromValue(sharedDraft)},
                                {QStringLiteral("date"), day},
                                {QStringLiteral("imagePath"), QStringLiteral("receipt.jpg")},
                                {QStringLiteral("fromSharedImage"), true},
                                {QStringLiteral("fromNotification"), true},
                                {QStringLiteral("sourceType"), QStringLiteral("autoNotification")},
                                {QStringLiteral("linkedSources"), LinkedSource::listToJson({linked})},
                                {QStringLiteral("ocrText"), QStringLiteral("TOTAL 12,000")},
                                {QStringLiteral("notificationAppName"), QStringLiteral("Pay")},
                                {QStringLiteral("aiRecognitionTraceId"), QStringLiteral("trace-9")},
                                {QStringLiteral("queueEditMode"), true},
                                {QStringLiteral("batchItemId"), QStringLiteral("batch-3")},
                                {QStringLiteral("capturedAt"), captured}};
    QVariantMap pinnedDraft = fullDraft;
    // The only difference from fullDraft, so the change from the ordinary to the pinned gate is
    // due to this key.
    pinnedDraft.insert(QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(QStringLiteral("g2"))));

    // pinned says which gate is expected, editing is the id taken from the path (none for a new
    // entry), and fullDraft chooses between checking all draft fields and checking that they are
    // absent. The second case names its group with spaces around it, which have to be trimmed.
    const struct {
        const char* what;
        QString location;
        QVariantMap extra;
        bool pinned;
        QString group;  // the entry's ledger
        std::optional<qint64> editing;
        bool fullDraft;
    } cases[] = {
        {"edit without a group: the selected one", QStringLiteral("/shared/expense/12"), {}, false, QStringLiteral("g1"), 12, false},
        {"edit from the search, pinned", QStringLiteral("/shared/expense/7"), {{QStringLiteral("sharedGroupId"), QStringLiteral(" g2 ")}},
         true, QStringLiteral("g2"), 7, false},
        {"a shared draft without a group: the ordinary gate", QStringLiteral("/expense/add"), fullDraft, false, QStringLiteral("g1"),
         std::nullopt, true},
        {"a draft for a named group", QStringLiteral("/expense/add"), pinnedDraft, true, QStringLiteral("g2"), std::nullopt, true},
        {"the scaffold's add on a shared ledger", QStringLiteral("/shared/expense/add"),
         {{QStringLiteral("date"), day}, {QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(QStringLiteral("g2")))}},
         true, QStringLiteral("g2"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto screen = page(c.location, c.extra);
        // An ordinary gate has no pinned gate, and neither kind offers a choice of group here.
        EXPECT_EQ(screen->pinnedGate() != nullptr, c.pinned);
        EXPECT_FALSE(screen->gate()->groupSelector());
        ASSERT_TRUE(recorded.has_value());
        const ExpenseEntryScreenInputs& in = *recorded;
        EXPECT_EQ(in.initialLedger, LedgerRef::shared(c.group));
        ASSERT_TRUE(in.sharedAccess.has_value());
        // On a pinned route the access handed on has the pinned group as its selected one,
        // although the provider said g1. The list of groups stays complete.
        EXPECT_EQ(in.sharedAccess->selectedGroup.id, c.group);
        EXPECT_EQ(in.sharedAccess->groups.size(), 2);
        EXPECT_EQ(in.accountUserId, user);
        EXPECT_EQ(in.sharedExpenseId, c.editing);
        if (c.fullDraft) {
            ASSERT_TRUE(in.parsedData.has_value());
            EXPECT_EQ(in.parsedData->store, QStringLiteral("Club"));
            EXPECT_EQ(in.date, day);
            EXPECT_EQ(in.imagePath, QStringLiteral("receipt.jpg"));
            EXPECT_TRUE(in.fromSharedImage);
            EXPECT_TRUE(in.fromNotification);
            EXPECT_EQ(in.sourceType, PaymentSourceType::autoNotification);
            // Equality here covers the round trip through JSON, including both times.
            EXPECT_EQ(in.linkedSources, QList<LinkedSource>{linked});
            EXPECT_EQ(in.ocrText, QStringLiteral("TOTAL 12,000"));
            EXPECT_EQ(in.notificationAppName, QStringLiteral("Pay"));
            EXPECT_EQ(in.aiRecognitionTraceId, QStringLiteral("trace-9"));
            EXPECT_TRUE(in.queueEditMode);
            EXPECT_EQ(in.batchItemId, QStringLiteral("batch-3"));
            EXPECT_EQ(in.capturedAt, captured);
        } else {
            // Missing flags count as false; nothing else is made up.
            EXPECT_FALSE(in.parsedData.has_value());
            EXPECT_FALSE(in.fromSharedImage || in.fromNotification || in.queueEditMode);
            EXPECT_FALSE(in.imagePath.has_value() || in.linkedSources.has_value() || in.batchItemId.has_value());
        }
    }
}

TEST_F(SharedExpenseEntryRouteTest, ALeftGroupASignedOutUserAndANonNumericIdNeverReachTheEntry) {
    // The button is compared by its English text, so the language must be fixed before a page is
    // built.
    test::ScopedLanguage english(AppLanguage::English);
    // g9 is not among the ledgers of the access, as for a group the user has left. The gate must
    // say so and not fall back to the selected g1.
    const auto gone = page(QStringLiteral("/shared/expense/add"),
                           {{QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(QStringLiteral("g9")))}});
    EXPECT_FALSE(recorded.has_value());
    EXPECT_TRUE(gone->findChild<QWidget*>(QStringLiteral("shared_ledger_gate_not_available")));

    // The ledgers are available as before; only the account is missing, so this page stops for
    // that reason alone.
    const auto signedOutPage = page(QStringLiteral("/shared/expense/add"), {}, false);
    EXPECT_FALSE(recorded.has_value());
    auto* account = signedOutPage->findChild<SharedLedgerOnboardingView*>(QStringLiteral("shared_expense_entry_account_required"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->actionButton()->text(), QStringLiteral("Go to account settings"));
    test::RecordingNavigator navigator;
    // Set before the click, because the button's navigation goes through the gate's navigator.
    signedOutPage->gate()->setNavigator(&navigator);
    account->actionButton()->click();
    EXPECT_EQ(navigator.pushed, QStringList{QStringLiteral("/settings/account")});

    // Resolved without page, which expects the entry's route screen: with abc for an id, the
    // router itself already answers with the error screen.
    const RoutePage plain = DesktopRouter().resolve(QStringLiteral("/shared/expense/abc"), QVariantMap{});
    EXPECT_EQ(plain.screen, kSharedExpenseLoadErrorScreen);
    EXPECT_EQ(plain.kind, PageKind::plain);
}

}  // namespace
}  // namespace quillet
