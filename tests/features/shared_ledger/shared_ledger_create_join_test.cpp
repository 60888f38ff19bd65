/*
 * Runs the flows that create, join, restore and purge a shared ledger, from the user's click to
 * the rows in the development backend. A flow is a coroutine: the test starts it, waits for its
 * page or question, answers that, and then waits for the task to end before looking at the
 * outcome. The outcome shows in several places at once, namely the snack message, the navigator's
 * location, the stored selection and the backend's tables and request log. Two signed-in users
 * take part, so one can own what the other joins. The archive tests build on the same fixture with
 * a group that is already deleted.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"

#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "features/shared_ledger/presentation/desktop/add_shared_ledger_sheet.h"
#include "features/shared_ledger/presentation/desktop/deleted_shared_ledger_group_tile.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_archive_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_create_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_management_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_text_input_dialog.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "shared_ledger_groups.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/phone_simulator.h"
#include "support/scoped_language.h"
#include "support/typed_text.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Counted to show that leaving the create page sends nothing.
const QString kCreateRpc = QStringLiteral("/rest/v1/rpc/create_shared_ledger_group_v2");

// The flows as the window runs them: a container over the development
// backend signed in as "me", the real mirror and preferences, and a window
// navigator whose pages are blank except the ones a test puts on top.
class SharedLedgerCreateJoinTest : public test::DevBackendFixture {
protected:
    // The order matters: the users come first because the container borrows a client from one of
    // them, and the navigator comes last because it is built on the container.
    void SetUp() override {
        DevBackendFixture::SetUp();
        me = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("me@example.com")));
        other = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("other@example.com")));
        preferences = std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"));
        // The container is given this client through a shared pointer with no owner behind it, so
        // letting go of that pointer does not delete it. The client stays with `me`, which has to
        // outlive the container.
        BackendClient* client = &me->client();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            backendClientProvider.overrideWith(
                [client](Ref&) { return std::shared_ptr<BackendClient>(std::shared_ptr<void>(), client); }),
            authRepositoryProvider.overrideWith([client](Ref&) {
                // The same client as the backend provider's, so the account the flows see is the
                // one that sends the requests.
                AuthRepository::Dependencies auth;
                auth.client = client;
                return std::make_shared<AuthRepository>(auth);
            }),
            addSharedLedgerFlowOverride(),
        });
        // The real procedures, with the arguments they were called with noted.
        devbackend::SharedLedgerGroups& groups = devbackend::SharedLedgerGroups::of(backend());
        // Registered under the same name, so calls go through this wrapper. The arguments are
        // noted before the real procedure runs, so a call it refuses is recorded too.
        backend().registerProcedure({QStringLiteral("create_shared_ledger_group_v2"), [this, &groups](const devbackend::ProcedureCall& call) {
                                         createArgs.push_back(call.args);
                                         return groups.createGroup(call);
                                     }});
        // Likewise for joining; the arguments show the invite code exactly as it was sent.
        backend().registerProcedure({QStringLiteral("accept_shared_ledger_invite_v1"), [this, &groups](const devbackend::ProcedureCall& call) {
                                         acceptArgs.push_back(call.args);
                                         return groups.acceptInvite(call);
                                     }});
        // Keeps the access state listened to for the whole test, so it stays loaded between the
        // flows.
        watching = container->listen(sharedLedgerAccessProvider, nullptr, [](const auto&) {});
        navigator = std::make_unique<DesktopNavigator>(*container, [](const PageContext&) { return new QWidget; });
        navigator->resize(720, 800);
        navigator->show();
        navigator->go(QStringLiteral("/"));
        // The page the flows start from. It belongs to the navigator, and its window is where
        // snacks, dialogs and questions are looked for.
        from = navigator->topScreen();
    }
    // Undone in reverse: first the subscription, then the navigator built on the container, then
    // the container itself.
    void TearDown() override {
        watching.cancel();
        navigator.reset();
        container.reset();
    }
    // Waits until the create page is on top. Null when it did not come in time, so callers assert
    // on the result.
    SharedLedgerCreateScreen* createScreen() {
        SharedLedgerCreateScreen* found = nullptr;
        test::processEventsUntil([&] { return (found = qobject_cast<SharedLedgerCreateScreen*>(navigator->topScreen())) != nullptr; });
        return found;
    }
    // Waits for the flow; false when it did not end in time.
    static bool finished(const QCoro::Task<void>& flow) {
        return test::processEventsUntil([&] { return flow.isReady(); });
    }
    QString snackText() { return SnackMessage::of(from->window())->text(); }
    // Success is told from failure by the success colour in the snack's style sheet, the one
    // visible difference the tests rely on.
    bool snackGreen() { return SnackMessage::of(from->window())->styleSheet().contains(AppColors::success.name()); }
    int requests(const QString& path) { return backend().requestLog().count("POST", path); }
    // Null as long as no widget of that name exists in the window; one that exists may still be
    // hidden.
    QWidget* overlay(const QString& name) { return from->window()->findChild<QWidget*>(name); }
    // The button names are the same in the different questions, so the button is looked for inside
    // the overlay just found. A failed assertion here leaves this helper, not the test that called
    // it.
    void answer(const QString& overlayName, bool yes) {
        QWidget* shown = nullptr;
        ASSERT_TRUE(test::processEventsUntil([&] { return (shown = overlay(overlayName)) && shown->isVisible(); })) << overlayName.toStdString();
        shown->findChild<QPushButton*>(yes ? QStringLiteral("confirm_accept") : QStringLiteral("confirm_cancel"))->click();
    }
    // Reading with a null default lets rows without a group id pass through the comparison instead
    // of throwing.
    std::vector<Json> rowsOfGroup(const QString& table, const QString& groupId) {
        std::vector<Json> found;
        for (const Json& row : backend().rows(table))
            if (jsonString(row.value("group_id", Json())) == groupId) found.push_back(row);
        return found;
    }
    // Starts the join flow and confirms `code` in its question.
    QCoro::Task<void> join(const QString& code) {
        // The flow runs until it shows its question and then waits there, so the task has to be
        // kept while the dialog is answered. Without a dialog the failure is recorded and the
        // unfinished flow returned.
        QCoro::Task<void> flow = showAcceptSharedLedgerInviteFlow(*container, from);
        SharedLedgerTextInputDialog* dialog = nullptr;
        // Visibility is checked as well, because a dialog from an earlier join may still be among
        // the window's children.
        test::processEventsUntil([&] { return (dialog = from->window()->findChild<SharedLedgerTextInputDialog*>()) && dialog->isVisible(); });
        if (!dialog) ADD_FAILURE() << "no invite question";
        else {
            dialog->field()->setText(code);
            dialog->confirm();
        }
        return flow;
    }

    // Declared first and so destroyed last, after the preferences whose file lies in its folder.
    test::DatabaseTestEnv env;
    // One entry per call, the newest at the back.
    std::vector<Json> createArgs;
    std::vector<Json> acceptArgs;
    std::unique_ptr<test::PhoneSimulator> me;
    std::unique_ptr<test::PhoneSimulator> other;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<ProviderContainer> container;
    Subscription watching;
    std::unique_ptr<DesktopNavigator> navigator;
    // Borrowed from the navigator; a test that navigates to the root again has to take it anew.
    QWidget* from = nullptr;
};

TEST_F(SharedLedgerCreateJoinTest, CreatingSendsTheTrimmedNameSeedsTheLanguagesCategoriesAndOpensTheDetail) {
    const struct {
        AppLanguage language;
        const char* food;
        const char* other;
        const char* created;
    } cases[] = {{AppLanguage::Korean, "식비", "기타", "별도 가계부를 만들었어요."},
                 {AppLanguage::Japanese, "食費", "その他", "サブ家計簿を作成しました。"},
                 {AppLanguage::English, "Food", "Other", "Separate ledger created."}};
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        SCOPED_TRACE(c.food);
        // The round before ended on the detail page, so this one starts from the root again and
        // takes the page the navigator now has on top.
        navigator->go(QStringLiteral("/"));
        from = navigator->topScreen();
        QCoro::Task<void> flow = showCreateSharedLedgerFlow(*container, from);
        SharedLedgerCreateScreen* screen = createScreen();
        ASSERT_TRUE(screen);
        // "  Trip Food  " has to arrive as "Trip Food". The food word differs per language, which
        // also gives each round's group a name of its own to be found by.
        test::typeText(screen->field(), QStringLiteral("  Trip ") + QString::fromUtf8(c.food) + QStringLiteral("  "));
        ASSERT_TRUE(screen->submitButton()->isEnabled());
        screen->submitButton()->click();
        ASSERT_TRUE(finished(flow));

        const QString name = QStringLiteral("Trip ") + QString::fromUtf8(c.food);
        // Stays null when no row matches, which the assertion below turns into a readable failure.
        Json group;
        for (const Json& row : backend().rows(QStringLiteral("shared_groups")))
            if (jsonString(row.value("name", Json())) == name) group = row;
        ASSERT_FALSE(group.is_null()) << "no group named with the trimmed name";
        const QString groupId = jsonString(group["id"]);
        ASSERT_FALSE(createArgs.empty());
        // The newest call, which is this round's.
        const Json& args = createArgs.back();
        EXPECT_EQ(jsonString(args.value("p_name", Json())), name);
        EXPECT_EQ(jsonString(args.value("p_budget_type", Json())), "monthly");
        // The argument has to be sent and be null, not left out. The presence test comes first
        // because reading a missing key of a constant object is not allowed.
        EXPECT_TRUE(args.contains("p_period_start_date") && args["p_period_start_date"].is_null());
        EXPECT_TRUE(args.contains("p_period_end_date") && args["p_period_end_date"].is_null());

        const std::vector<Json> categories = rowsOfGroup(QStringLiteral("sync_shared_categories"), groupId);
        // The seeded set has seven categories. Just the food and the catch-all names are compared
        // with the language.
        ASSERT_EQ(categories.size(), 7u);
        QStringList names;
        for (const Json& row : categories) {
            names << jsonString(row["name"]);
            // Finds the catch-all category by its id or by its translated name. Its sort order of
            // 999 puts it behind the others.
            if (jsonString(row["cloud_id"]).endsWith(QLatin1String("other")) || jsonString(row["name"]) == QString::fromUtf8(c.other)) {
                EXPECT_EQ(row.value("sort_order", Json()).get<int>(), 999);
                // The flag may be stored as a boolean or as the number 1; both count as true.
                EXPECT_TRUE(row.value("is_default", Json()) == Json(true) || row.value("is_default", Json()) == Json(1));
            }
        }
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.food))) << names.join(',').toStdString();
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.other))) << names.join(',').toStdString();

        // The selection is stored under a key made from the user's id, so the new group becomes
        // the choice of this user.
        EXPECT_EQ(preferences->stringValue(SharedLedgerSelectionStore::keyFor(me->userId()), QString()), groupId);
        EXPECT_EQ(snackText(), QString::fromUtf8(c.created));
        EXPECT_TRUE(snackGreen());
        EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/settings/shared-ledger/detail?groupId=") + groupId);
    }
}

TEST_F(SharedLedgerCreateJoinTest, TheNameFieldKeepsSixtyCharactersAndLeavingWithTextAsksFirst) {
    test::ScopedLanguage english(AppLanguage::English);
    // 60 accepted, a 61st not typed; blanks only: disabled, and leaving asks nothing.
    {
        QCoro::Task<void> flow = showCreateSharedLedgerFlow(*container, from);
        SharedLedgerCreateScreen* screen = createScreen();
        ASSERT_TRUE(screen);
        // Typed rather than set, so the field's own input rules decide what happens to the 61st
        // character.
        test::typeText(screen->field(), QString(61, QLatin1Char('x')));
        EXPECT_EQ(screen->field()->text(), QString(60, QLatin1Char('x')));
        EXPECT_TRUE(screen->submitButton()->isEnabled());
        // Sixty blanks fill the field to its limit but trim to nothing, so there is no name to
        // submit.
        screen->field()->setText(QString(60, QLatin1Char(' ')));
        EXPECT_FALSE(screen->submitButton()->isEnabled());
        // Return must not get round the disabled button; the request count at the end of the test
        // shows that it did not.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(screen->field(), &enter);
        // Sent to the page and not to the field. With blanks alone there is nothing to lose, so
        // the flow ends without a question.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(screen, &escape);
        ASSERT_TRUE(finished(flow));
        EXPECT_FALSE(overlay(QStringLiteral("shared_ledger_create_discard")));
    }
    // Text, then Escape: the question; Cancel keeps the page, Discard ends the flow.
    {
        QCoro::Task<void> flow = showCreateSharedLedgerFlow(*container, from);
        SharedLedgerCreateScreen* screen = createScreen();
        ASSERT_TRUE(screen);
        test::typeText(screen->field(), QStringLiteral("Groceries"));
        EXPECT_FALSE(navigator->maybePop());  // the back key asks too
        // Cancel closes the question and leaves the flow running.
        answer(QStringLiteral("shared_ledger_create_discard"), false);
        // The closed question goes on the next turn, which nested event processing never finishes.
        test::processEventsUntil([] { return false; }, 50);
        // Delivers the pending deletions by hand. If the closed question stayed, the search by
        // name could find it again, and the second answer would wait for a hidden widget to
        // appear.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::processEventsUntil([] { return false; }, 50);
        // The same page object, not a new one, so the typed text is still there and the next
        // Escape asks again.
        EXPECT_EQ(navigator->topScreen(), screen);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(screen, &escape);
        answer(QStringLiteral("shared_ledger_create_discard"), true);
        ASSERT_TRUE(finished(flow));
    }
    // Neither leaving a blank page nor discarding a name reached the backend or showed a message.
    EXPECT_EQ(requests(kCreateRpc), 0);
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(SharedLedgerCreateJoinTest, ASecondPressWhileAFlowRunsStartsNothing) {
    QCoro::Task<void> first = showCreateSharedLedgerFlow(*container, from);
    SharedLedgerCreateScreen* screen = createScreen();
    ASSERT_TRUE(screen);
    // A different flow than the one running, so the guard is shared between them. The second task
    // is finished on return and has opened no sheet.
    QCoro::Task<void> second = showAddSharedLedgerFlow(*container, from);
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(from->window()->findChild<AddSharedLedgerSheet*>());
    // Nothing was typed, so closing asks no question and the first flow can end.
    screen->requestClose();
    ASSERT_TRUE(finished(first));
}

TEST_F(SharedLedgerCreateJoinTest, AFailedSeedingStillGivesTheSnackAndTheDetail) {
    test::ScopedLanguage english(AppLanguage::English);
    test::LogCapture log;
    // Hits the category table but not the procedure that creates the group, so the group is made
    // and just the seeding after it fails.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/sync_shared_categories")});
    QCoro::Task<void> flow = showCreateSharedLedgerFlow(*container, from);
    SharedLedgerCreateScreen* screen = createScreen();
    ASSERT_TRUE(screen);
    test::typeText(screen->field(), QStringLiteral("Club"));
    screen->submitButton()->click();
    ASSERT_TRUE(finished(flow));
    // The log line is Korean although the interface is set to English; it is matched as written.
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedLedger] 카테고리 시드 실패: "))) << log.lines().join('\n').toStdString();
    EXPECT_EQ(snackText(), "Separate ledger created.");
    EXPECT_TRUE(navigator->currentLocation().startsWith(QStringLiteral("/settings/shared-ledger/detail?groupId=")));
}

TEST_F(SharedLedgerCreateJoinTest, JoiningTellsTheOutcomeByTheRefusalsWords) {
    test::ScopedLanguage english(AppLanguage::English);
    // The other user owns the group and issues the invite, so joining is a real change of
    // membership for me.
    const QString groupId = await(other->createSharedGroup(QStringLiteral("Flat share")));
    const QString code = await(other->createSharedInvite(groupId));

    // Injected refusals: the first matching word wins; anything else is generic.
    const struct {
        const char* message;
        const char* shown;
    } refusals[] = {
        {"group_full", "This separate ledger is already full."},
        {"invite_not_active", "This invite link has expired or is no longer valid. Ask for a new invite link."},
        {"invite_not_active group_full", "This separate ledger is already full."},
        {"something else", "Could not join with that invite code."},
    };
    // The third refusal holds both words with invite_not_active in front, yet the text for a full
    // ledger is expected: the order in which the words are checked decides, not their place in the
    // message.
    for (const auto& refusal : refusals) {
        // The number is kept so that this fault alone is removed after its round. P0001 is
        // PostgreSQL's code for an exception raised by a procedure, so the message is what tells
        // the refusals apart.
        const int fault = backend().faults().inject({.kind = devbackend::FaultKind::errorCode,
                                                     .pathPrefix = QStringLiteral("/rest/v1/rpc/accept_shared_ledger_invite_v1"),
                                                     .status = 400,
                                                     .code = QStringLiteral("P0001"),
                                                     .message = QString::fromUtf8(refusal.message)});
        // The same invite serves every round, because the injected refusals leave it unused.
        QCoro::Task<void> flow = join(code);
        ASSERT_TRUE(finished(flow));
        EXPECT_EQ(snackText(), QString::fromUtf8(refusal.shown)) << refusal.message;
        EXPECT_FALSE(snackGreen());
        backend().faults().remove(fault);
    }

    // An invite made 169 hours ago on the backend's clock has run out.
    const QString oldCode = await(other->createSharedInvite(groupId));
    // The invite is valid for 168 hours, seven days. Made 169 hours ago, it ran out one hour ago
    // by the backend's clock, which is the one used here instead of the machine's.
    const qint64 madeAt = backend().nowMs() - 169LL * 3600 * 1000;
    // Each row is a copy, so it can be changed and written back under its own id.
    for (Json row : backend().rows(QStringLiteral("shared_group_invites")))
        if (jsonString(row["invite_code"]) == oldCode) {
            row["created_at"] = toStd(test::PhoneSimulator::utcText(madeAt));
            row["expires_at"] = toStd(test::PhoneSimulator::utcText(madeAt + 168LL * 3600 * 1000));
            backend().writeRow(QStringLiteral("shared_group_invites"), row);
        }
    {
        QCoro::Task<void> flow = join(oldCode);
        ASSERT_TRUE(finished(flow));
        // A real refusal by the backend ends in the same words as the injected invite_not_active.
        EXPECT_EQ(snackText(), "This invite link has expired or is no longer valid. Ask for a new invite link.");
    }

    // The real join, typed in lower case with blanks: sent trimmed, its case kept; the
    // group is the stored choice; no seeding, no navigation.
    backend().requestLog().clear();
    // Earlier attempts may have left their arguments here; cleared so that the size check counts
    // this join alone.
    acceptArgs.clear();
    {
        QCoro::Task<void> flow = join(QStringLiteral("  ") + code.toLower() + QStringLiteral(" "));
        ASSERT_TRUE(finished(flow));
        ASSERT_EQ(acceptArgs.size(), 1u);
        // The code keeps its lower case on the way out, and the join still succeeds, so the
        // backend accepts it in that form.
        EXPECT_EQ(jsonString(acceptArgs.back()["p_invite_code"]), code.toLower());
        EXPECT_EQ(snackText(), "Joined Flat share.");
        EXPECT_TRUE(snackGreen());
    }
    // Joining makes the group the stored choice, just as creating does, but the page stays where
    // it was.
    EXPECT_EQ(preferences->stringValue(SharedLedgerSelectionStore::keyFor(me->userId()), QString()), groupId);
    EXPECT_EQ(backend().requestLog().count("POST", QStringLiteral("/rest/v1/sync_shared_categories")), 0);
    EXPECT_EQ(navigator->currentLocation(), "/");
}

TEST_F(SharedLedgerCreateJoinTest, TheExpenseTabsChooserAddsALedgerAndThenListsIt) {
    test::ScopedLanguage english(AppLanguage::English);
    // Made directly through the user's client, behind the container's back, so the access state is
    // invalidated to be read again.
    await(me->createSharedGroup(QStringLiteral("Home")));
    container->invalidate(sharedLedgerAccessProvider);
    // A child of the starting page and deleted with it. The page is blank and has no layout, so
    // the size is set by hand.
    auto* tab = new DesktopExpenseWrapper(*container, from);
    tab->resize(from->size());
    tab->show();
    LedgerDropdownChip* chip = nullptr;
    // The chooser has no chip until the groups are there to choose from.
    ASSERT_TRUE(test::processEventsUntil([&] { return (chip = tab->ledgerChooser()->chip()) != nullptr; }));
    // Choosing the add entry opens the sheet instead of switching to a ledger.
    chip->chooseValue(LedgerDropdownChip::kAddValue);
    AddSharedLedgerSheet* sheet = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] { return (sheet = from->window()->findChild<AddSharedLedgerSheet*>()) && sheet->isVisible(); }));
    sheet->row(AddSharedLedgerSheet::Action::create)->click();
    SharedLedgerCreateScreen* screen = createScreen();
    ASSERT_TRUE(screen);
    test::typeText(screen->field(), QStringLiteral("Car"));
    screen->submitButton()->click();
    // The chooser started this flow itself, so there is no task to wait on, and the snack marks
    // its end.
    ASSERT_TRUE(test::processEventsUntil([&] { return snackText() == QStringLiteral("Separate ledger created."); }));
    EXPECT_TRUE(navigator->currentLocation().startsWith(QStringLiteral("/settings/shared-ledger/detail?groupId=")));

    // Back on the tab, the chooser knows the new ledger.
    navigator->pop();
    // The new group's id comes from the backend's table, since the flow does not hand it to the
    // test.
    QString car;
    for (const Json& row : backend().rows(QStringLiteral("shared_groups")))
        if (jsonString(row.value("name", Json())) == QLatin1String("Car")) car = jsonString(row["id"]);
    ASSERT_FALSE(car.isEmpty());
    ASSERT_TRUE(test::processEventsUntil([&] {
        // Fetched anew on each try, because the chooser may replace its chip when the groups
        // change.
        chip = tab->ledgerChooser()->chip();
        return chip && LedgerDropdownChip::labelFor(LedgerRef::shared(car), chip->groups()) == QLatin1String("Car");
    }));
}

// The archive against the backend: me owns "Trip", deleted.
class SharedLedgerArchiveBackendTest : public SharedLedgerCreateJoinTest {
protected:
    // The base set-up comes first, as the group is made and deleted through the client it signs
    // in. Each test then starts with one group that is in the archive but not in the list.
    void SetUp() override {
        SharedLedgerCreateJoinTest::SetUp();
        groupId = await(me->createSharedGroup(QStringLiteral("Trip")));
        await(me->client().rpc(QStringLiteral("delete_shared_ledger_group_v1"), Json{{"p_group_id", toStd(groupId)}}));
        // What the access read while the group was being made is stale now.
        container->invalidate(sharedLedgerAccessProvider);
    }
    // The screen is a child of the starting page, so it goes with that page unless a test deletes
    // it earlier. Returning means the loading is over, whatever section followed.
    SharedLedgerArchiveScreen* openArchive() {
        auto* archive = new SharedLedgerArchiveScreen(*container, from);
        archive->resize(from->size());
        archive->show();
        test::processEventsUntil([&] { return archive->section() != SharedLedgerArchiveScreen::Section::loading; });
        return archive;
    }
    QString groupId;
};

TEST_F(SharedLedgerArchiveBackendTest, ARestoreListsTheGroupAgainAndAPurgeRemovesIt) {
    test::ScopedLanguage english(AppLanguage::English);
    // On the stack although it has a parent: it is destroyed at the end of the test, before
    // TearDown takes the navigator, so it is not deleted twice. It stands in setupRequired because
    // the one group is deleted.
    SharedLedgerManagementScreen management(*container, navigator.get());
    management.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return management.body() == SharedLedgerManagementScreen::Body::setupRequired; }))
        << int(management.body());

    SharedLedgerArchiveScreen* archive = openArchive();
    ASSERT_EQ(archive->tiles().size(), 1);
    // Runs up to the confirmation question and waits there; the answer below lets it go on.
    QCoro::Task<void> restoring = archive->tiles().first()->restore();
    answer(QStringLiteral("deleted_group_restore_dialog"), true);
    ASSERT_TRUE(test::processEventsUntil([&] { return restoring.isReady(); }));
    EXPECT_EQ(snackText(), "Separate ledger restored.");
    // Both screens change without the test invalidating anything, so the restore itself has the
    // archive and the access read again.
    EXPECT_TRUE(test::processEventsUntil([&] { return archive->section() == SharedLedgerArchiveScreen::Section::empty; }));
    EXPECT_TRUE(test::processEventsUntil([&] { return management.body() == SharedLedgerManagementScreen::Body::ready; }));
    EXPECT_TRUE(management.findChild<QWidget*>(QStringLiteral("shared_ledger_card_") + groupId));
    // Selecting the group works once it is listed again, and the choice is stored under my id.
    await(selectSharedLedgerGroup(*container, groupId));
    EXPECT_EQ(preferences->stringValue(SharedLedgerSelectionStore::keyFor(me->userId()), QString()), groupId);

    // Deleted again and purged: gone from the archive and from the backend.
    await(me->client().rpc(QStringLiteral("delete_shared_ledger_group_v1"), Json{{"p_group_id", toStd(groupId)}}));
    // This deletion went through the client directly, so the open archive has to be told to
    // reload.
    container->invalidate(deletedSharedLedgerGroupsProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return archive->tiles().size() == 1; }));
    QCoro::Task<void> purging = archive->tiles().first()->permanentlyDelete();
    answer(QStringLiteral("deleted_group_purge_dialog"), true);
    ASSERT_TRUE(test::processEventsUntil([&] { return purging.isReady(); }));
    EXPECT_EQ(snackText(), "Separate ledger permanently deleted.");
    EXPECT_TRUE(test::processEventsUntil([&] { return archive->section() == SharedLedgerArchiveScreen::Section::empty; }));
    // Checked in the backend's own table, because an empty archive alone would not show that the
    // data is gone.
    EXPECT_TRUE(rowsOfGroup(QStringLiteral("shared_group_members"), groupId).empty());
    delete archive;
}

TEST_F(SharedLedgerArchiveBackendTest, ARefusedPurgeShowsTheFixedTextAndKeepsTheTile) {
    test::ScopedLanguage english(AppLanguage::English);
    // Another owner's deleted group listed to me, a plain member: the backend refuses the purge.
    const QString theirs = await(other->createSharedGroup(QStringLiteral("Theirs")));
    await(me->acceptSharedInvite(await(other->createSharedInvite(theirs))));
    await(other->client().rpc(QStringLiteral("delete_shared_ledger_group_v1"), Json{{"p_group_id", toStd(theirs)}}));
    int evaluations = 0;
    // Written by hand with an end 86,400,000 ms, one day, ahead on the backend's clock.
    const DeletedSharedLedgerGroup listed{theirs, QStringLiteral("Theirs"), Instant::fromMillisecondsSinceEpoch(backend().nowMs()),
                                          Instant::fromMillisecondsSinceEpoch(backend().nowMs() + 86'400'000LL)};
    // A child container that replaces the archive list alone and takes the rest from its parent.
    // The list counts its evaluations and refers to locals declared before it, so they outlive it.
    ProviderContainer scoped(std::vector<Override>{deletedSharedLedgerGroupsProvider.overrideWith(
                                 [&](Ref&) -> QCoro::Task<Result<QList<DeletedSharedLedgerGroup>>> {
                                     ++evaluations;
                                     co_return Success<QList<DeletedSharedLedgerGroup>>{{listed}};
                                 })},
                             container.get());
    // Declared after the scoped container it is built on, and therefore destroyed before it.
    SharedLedgerArchiveScreen archive(scoped, from);
    archive.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return archive.tiles().size() == 1; }));
    QCoro::Task<void> purging = archive.tiles().first()->permanentlyDelete();
    answer(QStringLiteral("deleted_group_purge_dialog"), true);
    ASSERT_TRUE(test::processEventsUntil([&] { return purging.isReady(); }));
    // The message is the fixed one and carries none of the backend's wording.
    EXPECT_EQ(snackText(), "Could not permanently delete the separate ledger.");
    EXPECT_FALSE(snackGreen());
    EXPECT_EQ(archive.tiles().size(), 1);
    // The refused purge did not have the list read again, so the tile stayed because nothing
    // touched it.
    EXPECT_EQ(evaluations, 1);
}

TEST_F(SharedLedgerArchiveBackendTest, ClosingTheArchiveDuringARestoreShowsAndInvalidatesNothing) {
    // Holds the procedure for 300 ms, long enough to delete the screen between the request and its
    // answer.
    backend().faults().inject({.kind = devbackend::FaultKind::delay,
                               .pathPrefix = QStringLiteral("/rest/v1/rpc/restore_shared_ledger_group_v1"),
                               .delayMs = 300});
    SharedLedgerArchiveScreen* archive = openArchive();
    ASSERT_EQ(archive->tiles().size(), 1);
    QCoro::Task<void> restoring = archive->tiles().first()->restore();
    answer(QStringLiteral("deleted_group_restore_dialog"), true);
    // The call is on its way when the screen goes.
    ASSERT_TRUE(test::processEventsUntil([&] { return requests(QStringLiteral("/rest/v1/rpc/restore_shared_ledger_group_v1")) > 0; }, 250) ||
                !restoring.isReady());
    // The tile whose restore is still running goes with the screen. The task is kept by the test,
    // so its end can still be waited for.
    delete archive;
    ASSERT_TRUE(test::processEventsUntil([&] { return restoring.isReady(); }));
    // Counted once the flow has ended. A reload set off by the restore would add to the log during
    // the 300 ms of idle events that follow.
    const std::size_t after = backend().requestLog().entries().size();
    test::processEventsUntil([] { return false; }, 300);
    // With the screen gone, even the success message is left out.
    EXPECT_TRUE(snackText().isEmpty());
    EXPECT_EQ(backend().requestLog().entries().size(), after);  // no reload of the access or the archive
}

}  // namespace
}  // namespace quillet
