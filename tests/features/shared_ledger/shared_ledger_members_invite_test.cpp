/*
 * Exercises inviting and member management from the group detail page, from the wording of the
 * texts up to the calls that reach the development backend. A test picks who is signed in with
 * viewAs(), opens the page, taps a tile, finds the dialog that appears and drives it like a user.
 * Results arrive through the event loop, so the tests wait for a visible change before they check
 * the rest. The backend's procedures and faults are altered where a particular answer or failure
 * is needed, and a recording share sheet collects the shared text.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_invite_dialog.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_members_sheet.h"

#include "features/shared_ledger/domain/shared_ledger_member_rules.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "support/scoped_language.h"
#include "support/visible_dialog.h"
#include "shared_ledger_detail_fixture.h"
#include "widgets/share_sheet.h"

#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

namespace Texts = SharedLedgerGroupActionTexts;
using Action = SharedMemberAction;

// The page's complete tile list for an admin who used to be the owner. It is compared as a whole,
// so the order counts, and it ends in "leave" where the owner's list ends in "delete".
const QStringList kFormerOwnerTiles{"budget", "activity", "members", "invite", "rename", "export", "claim", "leave"};

// Notes the texts handed to the share sheet.
class RecordingTextShare : public ShareSheet {
public:
    QStringList texts;
    QCoro::Task<ShareSheetResult> share(QWidget*, QString, QString, QRectF) override { co_return ShareSheetResult{}; }
    QCoro::Task<ShareSheetResult> shareText(QWidget*, QString text, QRectF) override {
        // The text is stored before the result is returned, so a test that waits for an entry in
        // texts can read it at once.
        texts << text;
        co_return ShareSheetResult{true, true};
    }
};

class SharedLedgerMembersInviteTest : public test::SharedLedgerDetailFixture {
protected:
    void SetUp() override {
        SharedLedgerDetailFixture::SetUp();
        // The override captures a shared pointer to the same object that the test reads through
        // shares. It owns a share of it and does not depend on the fixture's this pointer.
        std::shared_ptr<RecordingTextShare> sheet = shares;
        extraOverrides.push_back(shareSheetProvider.overrideWith([sheet](Ref&) { return std::shared_ptr<ShareSheet>(sheet); }));
    }
    // Returns null when no sheet became visible, so callers assert on the result. The wait needs
    // both conditions: the list state alone could be met by the older list while the fresh one is
    // still loading, and a test would then read outdated roles.
    SharedLedgerMembersSheet* openMembers(SharedLedgerDetailScreen& screen) {
        tap(screen, QStringLiteral("members"));
        SharedLedgerMembersSheet* sheet = test::visibleDialog<SharedLedgerMembersSheet>(*window());
        // The list the page already held shows at once; the fresh one follows.
        if (sheet)
            test::processEventsUntil([&] {
                return sheet->state() == SharedLedgerMembersSheet::State::list && !container->read(sharedLedgerMembersProvider(groupId)).isLoading;
            });
        return sheet;
    }
    // The names of a row's menu entries; empty when the row has no menu.
    static QStringList menuOf(SharedLedgerMembersSheet& sheet, const test::PhoneSimulator& who) {
        QStringList names;
        // A row without any permitted action has no button, and the null check turns that into an
        // empty list that tests can compare directly.
        if (QToolButton* button = sheet.menuButton(who.userId()))
            for (QAction* action : button->menu()->actions()) names << action->objectName();
        return names;
    }
    // The marker also serves as the sign that a removed member has left the list, since an absent
    // row gives it.
    static QString subtitleOf(SharedLedgerMembersSheet& sheet, const test::PhoneSimulator& who) {
        QWidget* row = sheet.findChild<QWidget*>(QStringLiteral("shared_ledger_member_") + who.userId());
        auto* label = row ? row->findChild<QLabel*>(QStringLiteral("shared_ledger_member_subtitle")) : nullptr;
        return label ? label->text() : QStringLiteral("<no row>");
    }
    // Triggers the entry with the given object name, after which the tests confirm the dialog with
    // answer(). The return type has to be void because ASSERT_TRUE leaves the function with a
    // plain return.
    void choose(SharedLedgerMembersSheet& sheet, const test::PhoneSimulator& who, const QString& entry) {
        QToolButton* button = sheet.menuButton(who.userId());
        ASSERT_TRUE(button);
        for (QAction* action : button->menu()->actions())
            if (action->objectName() == entry) action->trigger();
    }
    // Member actions report on the sheet itself, so this reads the sheet's own message and not the
    // one on the main window.
    QString sheetSnack(SharedLedgerMembersSheet& sheet) { return SnackMessage::of(&sheet)->text(); }

    std::shared_ptr<RecordingTextShare> shares = std::make_shared<RecordingTextShare>();
};

TEST(SharedLedgerGroupActionTextsTest, TheShareTextCarriesTheCodeInCapitalsInTheLinkAndAsReturnedAtTheEnd) {
    // The code has spaces around it and small letters so that its two uses can be told apart. The
    // link needs it trimmed and in capitals, AB12CD, while the last line repeats it untouched,
    // which is why the expected texts have extra spaces around ab12cd.
    const SharedLedgerInvite invite{QStringLiteral(" ab12cd "), QStringLiteral("Trip & Co")};
    const struct {
        AppLanguage language;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {AppLanguage::Korean, "Trip & Co 별도 가계부에 초대해요!", "링크를 누르면 바로 참여할 수 있어요: ", "(앱에서 직접 입력할 초대 코드:  ab12cd )"},
        {AppLanguage::Japanese, "「Trip & Co」サブ家計簿に招待します！", "リンクをタップすると参加できます: ", "（アプリで入力する招待コード:  ab12cd ）"},
        {AppLanguage::English, "You're invited to the 'Trip & Co' separate ledger!", "Tap the link to join: ", "(Invite code for manual entry:  ab12cd )"},
    };
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        const QStringList lines = Texts::inviteShareText(invite).split(QLatin1Char('\n'));
        // The line count is asserted before the lines are indexed, since reading past the end of
        // the list would stop the whole run.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QString::fromUtf8(c.first));
        // Only the start and the end of the link line are compared, so the address between them
        // can differ without breaking the test.
        EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.second))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("/invite/AB12CD"))) << lines[1].toStdString();
        EXPECT_EQ(lines[2], QString::fromUtf8(c.third));
    }
}

TEST(SharedLedgerGroupActionTextsTest, MenusFollowTheMemberRulesAndAnUnknownWordIsAMember) {
    test::ScopedLanguage english(AppLanguage::English);
    // The fourth value marks the row as the current user's own. It is left out for the other rows,
    // which are therefore treated as other people.
    const SharedLedgerMember self{QStringLiteral("me"), QStringLiteral("Me"), QStringLiteral("owner"), true};
    const SharedLedgerMember ownerRow{QStringLiteral("o"), QStringLiteral("O"), QStringLiteral("owner")};
    const SharedLedgerMember adminRow{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("admin")};
    const SharedLedgerMember memberRow{QStringLiteral("m"), QStringLiteral("M"), QStringLiteral("member")};
    const SharedLedgerMember guestRow{QStringLiteral("g"), QStringLiteral("G"), QStringLiteral("guest")};
    const QString ownerRole = QStringLiteral("owner");
    const QString adminRole = QStringLiteral("admin");
    const QString memberRole = QStringLiteral("member");
    // One rule, changing a role, shows up as two different entries: an admin can be made a member
    // and a member an admin. For the word guest there is no opposite role, so an owner gets only
    // transfer and removal. The lists are compared in menu order.
    const struct {
        std::optional<QString> acting;
        SharedLedgerMember target;
        QList<Action> actions;
    } cases[] = {
        {ownerRole, self, {}},
        {adminRole, ownerRow, {}},
        {ownerRole, adminRow, {Action::makeMember, Action::transferOwnership, Action::remove}},
        {ownerRole, memberRow, {Action::makeAdmin, Action::transferOwnership, Action::remove}},
        {ownerRole, guestRow, {Action::transferOwnership, Action::remove}},
        {adminRole, adminRow, {}},
        {adminRole, memberRow, {Action::remove}},
        {memberRole, memberRow, {}},
        {std::nullopt, memberRow, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SharedLedgerMembersSheet::actionsFor(c.acting, c.target), c.actions)
            << c.acting.value_or(QStringLiteral("none")).toStdString() << " on " << c.target.role.toStdString();
    }
    // The unknown word is labelled as a member here, although the menu above gives it no role
    // change.
    EXPECT_EQ(Texts::memberSubtitle(QStringLiteral("guest"), false), "Member");
    EXPECT_EQ(Texts::memberSubtitle(QStringLiteral("admin"), true), "Admin · You");
    // This scope and the next one are stacked on the English one, and each applies from its line
    // on. They end in reverse order when the test returns.
    test::ScopedLanguage korean(AppLanguage::Korean);
    EXPECT_EQ(Texts::memberSubtitle(QStringLiteral("owner"), true), "소유자 · 나");
    test::ScopedLanguage japanese(AppLanguage::Japanese);
    EXPECT_EQ(Texts::memberSubtitle(QStringLiteral("member"), true), "メンバー · 自分");
}

TEST_F(SharedLedgerMembersInviteTest, TheInviteShowsTheCodeAsReturnedCopiesItAndSharesTheLink) {
    test::ScopedLanguage english(AppLanguage::English);
    devbackend::SharedLedgerGroups& groups = devbackend::SharedLedgerGroups::of(backend());
    // Wraps the normal invite creation and lowers the code in the answer alone, leaving the stored
    // row as it was written. The dialog must then show the answer's spelling, and the link must
    // still carry capitals.
    backend().registerProcedure({QStringLiteral("create_shared_ledger_invite_v1"), [&groups](const devbackend::ProcedureCall& call) {
                                     Json answer = groups.createInvite(call);
                                     answer[0]["invite_code"] = toStd(jsonString(answer[0]["invite_code"]).toLower());
                                     return answer;
                                 }});
    viewAs(*owner);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("invite"));
    SharedLedgerInviteDialog* dialog = test::visibleDialog<SharedLedgerInviteDialog>(*window());
    ASSERT_TRUE(dialog);
    QString stored;
    // The loop keeps the code of the last row. The assertion after it matters because an empty
    // code would make the comparisons below meaningless.
    for (const Json& row : backend().rows(QStringLiteral("shared_group_invites"))) stored = jsonString(row.value("invite_code", Json()));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(dialog->codeLabel()->text(), stored.toLower());

    // Emptied first so that text left from before cannot pass for a successful copy.
    QApplication::clipboard()->clear();
    dialog->findChild<QPushButton*>(QStringLiteral("shared_ledger_invite_copy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), stored.toLower());
    EXPECT_TRUE(test::processEventsUntil([&] { return snackText() == QLatin1String("Invite code copied."); }));
    // Copying must leave the dialog open, because the share button is pressed in it next.
    EXPECT_TRUE(dialog->isVisible());

    dialog->findChild<QPushButton*>(QStringLiteral("shared_ledger_invite_share"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !shares->texts.isEmpty(); }));
    EXPECT_EQ(shares->texts.first(), Texts::inviteShareText({stored.toLower(), kGroupName}));
    EXPECT_TRUE(shares->texts.first().contains(QStringLiteral("/invite/") + stored.toUpper()));

    // A copy whose message would come after the dialog closed shows none.
    SnackMessage::of(window())->clear();
    // The copy is started and the dialog closed with no events run by the test in between, so the
    // message would be due after the dialog has gone.
    dialog->copyCode();
    dialog->findChild<QPushButton*>(QStringLiteral("shared_ledger_invite_ok"))->click();
    // The condition is never true, so events run for the whole time limit and a late message gets
    // its chance to appear before the check.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(snackText().isEmpty());
}

TEST_F(SharedLedgerMembersInviteTest, AFullGroupsInviteTellsItIsFull) {
    test::ScopedLanguage english(AppLanguage::English);
    // The procedure fails with the word group_full as its message, and that word is what has to
    // lead to the specific text. Another reason, such as "offline" at the end of this test, gets
    // the general one.
    backend().registerProcedure({QStringLiteral("create_shared_ledger_invite_v1"), [](const devbackend::ProcedureCall&) -> Json {
                                     throw devbackend::DevError(400, QStringLiteral("P0001"), QStringLiteral("group_full"));
                                 }});
    viewAs(*owner);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("invite"));
    // Waits for any message and compares it afterwards, so a wrong text shows up in the failure
    // output and not as a bare timeout.
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "This separate ledger is already full.");
    EXPECT_TRUE(snackIs(AppColors::danger));
    EXPECT_EQ(Texts::inviteFailure(QStringLiteral("offline")).text, "Could not create an invite code.");
}

TEST_F(SharedLedgerMembersInviteTest, TheSheetOffersWhatTheRulesAllowAndARoleChangeReloadsIt) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*owner);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    SharedLedgerMembersSheet* sheet = openMembers(*screen);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("shared_ledger_members_heading"))->text(), kGroupName + QStringLiteral(" members"));
    EXPECT_EQ(subtitleOf(*sheet, *owner), "Owner · You");
    EXPECT_EQ(menuOf(*sheet, *owner), QStringList());
    EXPECT_EQ(menuOf(*sheet, *admin), (QStringList{"makeMember", "transferOwnership", "remove"}));
    EXPECT_EQ(menuOf(*sheet, *member), (QStringList{"makeAdmin", "transferOwnership", "remove"}));
    EXPECT_EQ(sheet->menuButton(admin->userId())->toolTip(), "Member actions");

    choose(*sheet, *member, QStringLiteral("makeAdmin"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_member_role_dialog"), true, sheet));
    // The new subtitle proves that the list was loaded again after the change. The menu is read
    // after that, and its role entry must have flipped from makeAdmin to makeMember.
    ASSERT_TRUE(test::processEventsUntil([&] { return subtitleOf(*sheet, *member) == QLatin1String("Admin"); }));
    EXPECT_EQ(menuOf(*sheet, *member), (QStringList{"makeMember", "transferOwnership", "remove"}));
    EXPECT_EQ(sheetSnack(*sheet), "Member role updated.");
    // The old sheet has to be gone before the next one is opened, otherwise the search for a
    // visible sheet could return the old one.
    sheet->reject();
    test::processEventsUntil([&] { return !sheet->isVisible(); });
    QApplication::processEvents();

    // An unknown role word: labelled Member, offered transfer and removal only.
    setRoleWord(*member, QStringLiteral("guest"));
    sheet = openMembers(*screen);
    ASSERT_TRUE(sheet);
    // The page may still hold the list in which this member was an admin, so the test waits for
    // the changed word to arrive before it reads the menu.
    ASSERT_TRUE(test::processEventsUntil([&] { return subtitleOf(*sheet, *member) == QLatin1String("Member"); }));
    EXPECT_EQ(menuOf(*sheet, *member), (QStringList{"transferOwnership", "remove"}));
}

TEST_F(SharedLedgerMembersInviteTest, AnAdminMayOnlyRemovePlainMembersAndAFailureKeepsTheList) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*admin);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    SharedLedgerMembersSheet* sheet = openMembers(*screen);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(menuOf(*sheet, *owner), QStringList());
    EXPECT_EQ(menuOf(*sheet, *admin), QStringList());
    EXPECT_EQ(subtitleOf(*sheet, *admin), "Admin · You");
    EXPECT_EQ(menuOf(*sheet, *member), QStringList{"remove"});

    // The prefix limits the fault to the removal call. Loading the list still works, so a reload
    // after the failure would go through and be counted.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError,
                               .pathPrefix = QStringLiteral("/rest/v1/rpc/remove_shared_ledger_member_v1"),
                               .status = 503});
    // Taken before the action, as the baseline for showing that a failed removal does not load the
    // list again.
    const int loads = posts(QStringLiteral("list_shared_ledger_members_v1"));
    choose(*sheet, *member, QStringLiteral("remove"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_member_remove_dialog"), true, sheet));
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheetSnack(*sheet).isEmpty(); }));
    EXPECT_EQ(sheetSnack(*sheet), "Could not remove the member.");
    EXPECT_TRUE(SnackMessage::of(sheet)->styleSheet().contains(AppColors::danger.name()));
    // Runs events for the full time limit so that an unwanted reload would have been sent by the
    // time the calls are counted.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(posts(QStringLiteral("list_shared_ledger_members_v1")), loads);
    EXPECT_EQ(subtitleOf(*sheet, *member), "Member");

    backend().faults().clear();
    choose(*sheet, *member, QStringLiteral("remove"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_member_remove_dialog"), true, sheet));
    // Waits for the row to disappear and not for a message, because the text of the failed attempt
    // may still be on the sheet and would end such a wait at once.
    EXPECT_TRUE(test::processEventsUntil([&] { return subtitleOf(*sheet, *member) == QLatin1String("<no row>"); }));
    EXPECT_EQ(sheetSnack(*sheet), "Member removed.");
}

TEST_F(SharedLedgerMembersInviteTest, ATransferReevaluatesTheAccessAndShrinksTheFormerOwnersMenus) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*owner);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    // Confirms the starting point: the signed-in user still has the owner's page, so the shorter
    // tile list at the end is a real change.
    ASSERT_EQ(screen->tileNames().last(), "delete");
    SharedLedgerMembersSheet* sheet = openMembers(*screen);
    ASSERT_TRUE(sheet);
    // Counted after the page and the sheet have loaded, so that a higher number later comes from
    // the transfer and not from opening them.
    const int reads = groupReads();
    choose(*sheet, *admin, QStringLiteral("transferOwnership"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_member_transfer_dialog"), true, sheet));
    ASSERT_TRUE(test::processEventsUntil([&] { return !sheetSnack(*sheet).isEmpty(); }));
    EXPECT_EQ(sheetSnack(*sheet), "Ownership transferred.");
    // The former owner's subtitle changes once the new list is in. The menus below then follow
    // from acting as an admin: nothing on the new owner's row and only removal on a plain
    // member's.
    ASSERT_TRUE(test::processEventsUntil([&] { return subtitleOf(*sheet, *owner) == QStringLiteral("Admin · You"); })) << subtitleOf(*sheet, *owner).toStdString();
    EXPECT_EQ(subtitleOf(*sheet, *admin), "Owner");
    EXPECT_EQ(menuOf(*sheet, *admin), QStringList());
    EXPECT_EQ(menuOf(*sheet, *member), QStringList{"remove"});
    EXPECT_TRUE(test::processEventsUntil([&] { return groupReads() > reads; }));
    // The page behind it now counts the former owner as an admin.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->tileNames() == kFormerOwnerTiles; }));
}

}  // namespace
}  // namespace quillet
