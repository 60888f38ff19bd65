/*
 * Drives the shared ledger detail page through a navigator against the development backend and
 * checks its tiles, title, body and the location it leaves behind. A test calls `viewAs` to build
 * the container and navigator for one account, then `openDetail`, which returns once the page has
 * left its first progress ring, and then acts through `tap`, `answer`, a sign-out or a backend
 * fault. Language, faults and overrides have to be in place before the step that reads them.
 * `viewAs` destroys the previous view, so screen pointers taken before it must not be used
 * afterwards.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_detail_screen.h"

#include "core/router/route_state.h"
#include "features/expense/fake_file_dialogs.h"
#include "platform/xlsx/xlsx_reader.h"
#include "support/file_bytes.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "shared_ledger_detail_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class SharedLedgerDetailScreenTest : public test::SharedLedgerDetailFixture {
protected:
    QString roleLine(SharedLedgerDetailScreen& screen) {
        auto* label = screen.findChild<QLabel*>(QStringLiteral("shared_ledger_detail_role"));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Compared whole with `tileNames()`, so order counts as well as content. Managers lose "delete"
// and gain "claim" and "leave"; plain members further lack "budget", "invite" and "rename".
const QStringList kOwnerTiles{"budget", "activity", "members", "invite", "rename", "export", "delete"};
const QStringList kManagerTiles{"budget", "activity", "members", "invite", "rename", "export", "claim", "leave"};
const QStringList kPlainTiles{"activity", "members", "export", "claim", "leave"};

TEST_F(SharedLedgerDetailScreenTest, TilesFollowTheOwnerIdAndTheMemberListsRole) {
    test::ScopedLanguage english(AppLanguage::English);
    // The last case separates two sources: the row says "owner" but the group belongs to another
    // account, so the role line reads Owner while the tiles stay the manager's, without "delete".
    // It has to come after the plain member case, because `setRoleWord` rewrites the same member's
    // row and nothing restores it.
    const struct {
        const char* name;
        test::PhoneSimulator* who;
        const char* roleWord;  // written into the viewer's membership first; nullptr: as joined
        QStringList loaded;
        const char* role;
    } cases[] = {
        {"owner", owner.get(), nullptr, kOwnerTiles, "My role: Owner"},
        {"admin", admin.get(), nullptr, kManagerTiles, "My role: Admin"},
        {"plain member", member.get(), nullptr, kPlainTiles, "My role: Member"},
        {"the owner word without the owner id", member.get(), "owner", kManagerTiles, "My role: Owner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.roleWord) setRoleWord(*c.who, QString::fromLatin1(c.roleWord));
        viewAs(*c.who);
        SharedLedgerDetailScreen* screen = openDetail(groupId);
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->body(), SharedLedgerDetailScreen::Body::group);
        EXPECT_EQ(screen->title(), kGroupName);
        ASSERT_TRUE(membersLoaded());
        // `membersLoaded` looks at the provider, not at the page; this pass runs updates still
        // queued for the page.
        QApplication::processEvents();
        EXPECT_EQ(screen->tileNames(), c.loaded);
        EXPECT_EQ(roleLine(*screen), c.role);
    }
}

TEST_F(SharedLedgerDetailScreenTest, AnAdminGetsTheManagementTilesOnlyOnceTheMemberListLoaded) {
    // Set before the view exists, so the first member list request is already held back 400 ms.
    // The group body appears without that list, which leaves a window for seeing the tiles of a
    // role not yet known.
    backend().faults().inject({.kind = devbackend::FaultKind::delay,
                               .pathPrefix = QStringLiteral("/rest/v1/rpc/list_shared_ledger_members_v1"),
                               .delayMs = 400});
    viewAs(*admin);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->body(), SharedLedgerDetailScreen::Body::group);
    EXPECT_EQ(screen->tileNames(), kPlainTiles);
    ASSERT_TRUE(membersLoaded());
    QApplication::processEvents();
    EXPECT_EQ(screen->tileNames(), kManagerTiles);
}

TEST_F(SharedLedgerDetailScreenTest, ANameWithAnAmpersandAndBlanksReachesTheActivityRouteWhole) {
    viewAs(*member);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("activity"));
    const RouteState route = parseLocation(navigator->currentLocation());
    EXPECT_EQ(route.path, "/settings/shared-ledger/activity");
    EXPECT_EQ(route.queryValue(QStringLiteral("groupId")), groupId);
    EXPECT_EQ(route.queryValue(QStringLiteral("groupName")), kGroupName);
    // The raw location is checked too: an unescaped "&" would end the groupName parameter after
    // "Family ". Here "&" becomes %26 and each of the two blanks before "Trip" its own %20.
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/settings/shared-ledger/activity?groupId=") + groupId +
                                                QStringLiteral("&groupName=Family%20%26%20Co%20%20Trip"));
    navigator->pop();
    // A plain member has no budget tile, so the view changes to the owner, and `screen` must be
    // fetched again from the new navigator.
    viewAs(*owner);
    screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("budget"));
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/settings/shared-ledger/budget?groupId=") + groupId);
}

TEST_F(SharedLedgerDetailScreenTest, ThePageClosesItselfOnceWhenItsGroupIsGone) {
    viewAs(*member);
    // Opened without a group id: no group has an empty id.
    navigator->push(QStringLiteral("/settings/shared-ledger/detail"));
    // Still on top right after the push: the page closes later, from the event loop, not while it
    // is being pushed.
    ASSERT_TRUE(detailOnTop());
    EXPECT_TRUE(test::processEventsUntil([&] { return !detailOnTop(); }));
    EXPECT_EQ(navigator->currentLocation(), "/");

    // Signed out while shown: the account is gone, the page goes.
    ASSERT_TRUE(openDetail(groupId));
    // The container uses this same client, so signing it out reaches the open page.
    await(member->client().auth().signOut());
    EXPECT_TRUE(test::processEventsUntil([&] { return !detailOnTop(); }));
    EXPECT_EQ(navigator->currentLocation(), "/");
}

TEST_F(SharedLedgerDetailScreenTest, APageAboveIsNeverClosedInItsPlace) {
    viewAs(*member);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("activity"));
    QWidget* activity = navigator->topScreen();
    ASSERT_NE(activity, screen);
    await(member->client().auth().signOut());
    // The condition never holds, so this just runs events for the full 300 ms, giving a wrong
    // close time to happen.
    test::processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(navigator->topScreen(), activity);
    // Back on top, the page goes by itself.
    navigator->pop();
    // Two pages leave the stack: the test pops the activity page, then the detail page closes
    // itself, which brings back "/".
    EXPECT_TRUE(test::processEventsUntil([&] { return navigator->currentLocation() == QLatin1String("/"); }));
}

TEST_F(SharedLedgerDetailScreenTest, ALeaveFromItsDialogClosesThePageAndNothingBelowIt) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*member);
    // Puts a page between "/" and the detail page. Were the page to close twice, once for the
    // leave and once for the vanished group, this one would be gone as well.
    navigator->push(QStringLiteral("/settings/shared-ledger"));
    QWidget* management = navigator->topScreen();
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("leave"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_leave_dialog"), true));
    EXPECT_TRUE(test::processEventsUntil([&] { return navigator->topScreen() == management; }));
    // A second close could come after the first, so the top page is checked again 200 ms later.
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(navigator->topScreen(), management);
    EXPECT_EQ(snackText(), "Left the separate ledger.");
    EXPECT_EQ(posts(QStringLiteral("leave_shared_ledger_group_v1")), 1);
    // It was the member's only group.
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessSetupRequired>(settledAccess()));
}

TEST_F(SharedLedgerDetailScreenTest, AsTheOnlyPageItKeepsTheProgressRing) {
    viewAs(*member);
    // Built directly instead of pushed, so the navigator holds no entry for it. As a local it is
    // destroyed before `TearDown` resets the container it refers to.
    SharedLedgerDetailScreen alone(*container, QStringLiteral("not-a-group"));
    alone.show();
    ASSERT_TRUE(test::processEventsUntil([&] {
        const AsyncValue<SharedLedgerAccess> access = container->read(sharedLedgerAccessProvider);
        return access.hasValue() && !access.isLoading;
    }));
    // The access has settled by now without such a group; the extra time shows that the ring
    // stays.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(alone.body(), SharedLedgerDetailScreen::Body::progress);
    EXPECT_TRUE(alone.title().isEmpty());
}

TEST_F(SharedLedgerDetailScreenTest, AFailedAccessShowsRetryAndAnEmptyTitle) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*member);
    // Injected before the page opens, so its first load of the groups gets the 503.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/shared_groups"), .status = 503});
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->body(), SharedLedgerDetailScreen::Body::error);
    EXPECT_TRUE(screen->title().isEmpty());
    // The fault has to go before the click, or the retry would fail the same way.
    backend().faults().clear();
    screen->findChild<QPushButton*>(QStringLiteral("shared_ledger_detail_retry"))->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->body() == SharedLedgerDetailScreen::Body::group; }));
    EXPECT_EQ(screen->title(), kGroupName);
    // Recovery happens in the same page object, not in a newly pushed one.
    EXPECT_EQ(navigator->topScreen(), screen);
}

TEST_F(SharedLedgerDetailScreenTest, ExportSavesTheGroupWithoutItsDeletedRows) {
    test::ScopedLanguage english(AppLanguage::English);
    test::TempDir folder;
    auto dialogs = std::make_shared<test::FakeFileDialogs>();
    dialogs->saveAnswer = folder.file(QStringLiteral("family.xlsx"));
    // `viewAs` copies `extraOverrides` into the container it builds, so the fake dialogs must be
    // added before it.
    extraOverrides.push_back(fileDialogsProvider.overrideWithValue(dialogs));
    viewAs(*member);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("export"));
    // The message marks the end of the export; the file is read after it.
    ASSERT_TRUE(test::processEventsUntil([&] { return snackText() == QLatin1String("Separate ledger export file saved."); })) << snackText().toStdString();
    EXPECT_EQ(dialogs->saveAsked, 1);
    const Result<XlsxWorkbook> saved = XlsxReader::read(test::bytesOf(folder.file(QStringLiteral("family.xlsx"))));
    ASSERT_TRUE(saved.isSuccess());
    // Without this flag a workbook lacking the row would pass, since the check inside the loop
    // would never run.
    bool found = false;
    for (const XlsxSheet& sheet : saved.value().sheets)
        for (const XlsxRow& row : sheet.rows)
            if (row.cell(0).text == QLatin1String("Includes deleted/hidden data")) {
                found = true;
                EXPECT_EQ(row.cell(1).number, 0);
            }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quillet
