/*
 * Runs delete, leave, claim and rename from the detail screen against the test backend. A test
 * chooses the viewer, opens the screen, taps an action and answers its dialog, then waits for the
 * snack bar, because the result arrives asynchronously. After that it checks what was left behind:
 * the number of posts for each remote function, the stored group choice, and the access state. The
 * mapping from failure messages to texts is also checked directly, without a screen.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_group_actions.h"

#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_text_input_dialog.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "support/scoped_language.h"
#include "shared_ledger_detail_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quillet {
namespace {

namespace Texts = SharedLedgerGroupActionTexts;

class SharedLedgerGroupActionsTest : public test::SharedLedgerDetailFixture {
protected:
    QString labelIn(QWidget* in, const QString& name) {
        auto* label = in ? in->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Waits until the dialog is both present and visible, searching again on each poll. The result
    // is null if the last search found none, so callers check it before use.
    SharedLedgerTextInputDialog* renameDialog() {
        SharedLedgerTextInputDialog* found = nullptr;
        test::processEventsUntil([&] { return (found = window()->findChild<SharedLedgerTextInputDialog*>()) && found->isVisible(); });
        return found;
    }
};

TEST_F(SharedLedgerGroupActionsTest, TheOwnerDeletesIntoTheArchiveAndLeavesNoChoiceBehind) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*owner);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    preferences->setString(SharedLedgerSelectionStore::keyFor(owner->userId()), groupId);
    tap(*screen, QStringLiteral("delete"));
    QWidget* dialog = nullptr;
    // The condition assigns as it polls: once the wait succeeds, `dialog` is the overlay that
    // ended it.
    ASSERT_TRUE(test::processEventsUntil([&] { return (dialog = overlay(QStringLiteral("shared_ledger_delete_dialog"))); }));
    EXPECT_EQ(labelIn(dialog, QStringLiteral("confirm_title")), "Delete separate ledger");
    EXPECT_EQ(labelIn(dialog, QStringLiteral("confirm_message")),
              QStringLiteral("Delete ") + kGroupName +
                  QStringLiteral("? All members will no longer be able to view this ledger data. To leave only yourself, transfer ownership first."));
    // The icon's colour is read from its style sheet. Deleting warns in the danger colour, while
    // leaving, in the next test, uses the primary one.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("confirm_note_icon"))->styleSheet().contains(cssColour(AppColors::danger)));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_delete_dialog"), true));
    // The snack bar marks the end of the action; counting posts or reading the stored choice
    // earlier could catch it half done.
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Deleted the separate ledger.");
    EXPECT_TRUE(snackIs(AppColors::success));
    EXPECT_EQ(posts(QStringLiteral("delete_shared_ledger_group_v1")), 1);
    // The owner's deletion must not also send a leave for the owner.
    EXPECT_EQ(posts(QStringLiteral("leave_shared_ledger_group_v1")), 0);
    EXPECT_EQ(storedChoice(*owner), "<none>");
    // Reads the archive back through the repository, so the deletion is confirmed by the backend
    // and not only by the snack bar's text.
    const Result<QList<DeletedSharedLedgerGroup>> archived = await(container->read(sharedLedgerRepositoryProvider)->getDeletedGroups());
    ASSERT_TRUE(archived.isSuccess());
    ASSERT_EQ(archived.value().size(), 1);
    EXPECT_EQ(archived.value().first().id, groupId);
    // Its only group gone: nothing left to set up from.
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessSetupRequired>(settledAccess()));
}

TEST_F(SharedLedgerGroupActionsTest, AMemberLeavesAndTheChoiceIsClearedEvenWhenItNamedAnotherGroup) {
    test::ScopedLanguage english(AppLanguage::English);
    // A second group the member stays in, so that the access after leaving is still ready and its
    // selection can be checked.
    const QString other = await(owner->createSharedGroup(QStringLiteral("Other")));
    join(*member, other);
    viewAs(*member);
    // Names the group that is not being left. The choice is cleared all the same, so the action
    // does not compare it with the group it leaves.
    preferences->setString(SharedLedgerSelectionStore::keyFor(member->userId()), other);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("leave"));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] { return (dialog = overlay(QStringLiteral("shared_ledger_leave_dialog"))); }));
    EXPECT_EQ(labelIn(dialog, QStringLiteral("confirm_title")), "Leave separate ledger");
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("confirm_note_icon"))->styleSheet().contains(cssColour(AppColors::primary)));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_leave_dialog"), true));
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Left the separate ledger.");
    EXPECT_EQ(posts(QStringLiteral("leave_shared_ledger_group_v1")), 1);
    EXPECT_EQ(storedChoice(*member), "<none>");
    const SharedLedgerAccess access = settledAccess();
    ASSERT_TRUE(std::holds_alternative<SharedLedgerAccessReady>(access));
    // With no stored choice left, the selection falls to the one group that remains.
    EXPECT_EQ(std::get<SharedLedgerAccessReady>(access).selectedGroup.id, other);
    EXPECT_FALSE(std::get<SharedLedgerAccessReady>(access).contains(groupId));
}

TEST_F(SharedLedgerGroupActionsTest, AFailedLeaveOrACancelChangesNothing) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*member);
    preferences->setString(SharedLedgerSelectionStore::keyFor(member->userId()), groupId);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    // Taken once the screen is open; the same count at the end shows that neither the cancel nor
    // the failure made the groups load again.
    const int readsBefore = groupReads();
    tap(*screen, QStringLiteral("leave"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_leave_dialog"), false));
    // The condition never holds, so this is a plain wait of 100 ms. It gives a wrongly sent
    // request time to show up before the count is expected to be 0.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(posts(QStringLiteral("leave_shared_ledger_group_v1")), 0);

    // Added only after the cancelled attempt, so it applies to the confirmed one. The path prefix
    // limits it to the leave call, and the screen's other requests still work.
    backend().faults().inject({.kind = devbackend::FaultKind::serverError,
                               .pathPrefix = QStringLiteral("/rest/v1/rpc/leave_shared_ledger_group_v1"),
                               .status = 503});
    tap(*screen, QStringLiteral("leave"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_leave_dialog"), true));
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Could not leave the separate ledger.");
    EXPECT_TRUE(snackIs(AppColors::danger));
    // The snack bar may come before any follow-up work, so a late clearing of the choice or a
    // reload gets time to show before the checks.
    test::processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(storedChoice(*member), groupId);
    EXPECT_EQ(groupReads(), readsBefore);
    EXPECT_EQ(navigator->topScreen(), screen);
}

TEST_F(SharedLedgerGroupActionsTest, ClaimRefusalsAreToldByTheirFirstMatchingWord) {
    // The first message contains both owner_still_active and admin_priority and must give the text
    // for the former, which fixes the order of the tests. The last contains neither and falls back
    // to the general text.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Failed to claim shared ledger ownership: owner_still_active admin_priority", "The owner is still active, so ownership can't be claimed."},
        {"Failed to claim shared ledger ownership: admin_priority", "When this ledger has admins, only an admin can claim ownership."},
        {"Account connection is required", "Couldn't claim ownership."},
    };
    test::ScopedLanguage english(AppLanguage::English);
    for (const auto& c : cases) {
        const SharedLedgerOutcome outcome = Texts::claimOutcome(Failure(QString::fromLatin1(c.message)));
        EXPECT_EQ(outcome.text, c.shown) << c.message;
        // A refusal is neither a success nor neutral, the combination that appears in the danger
        // colour in the backend part below.
        EXPECT_FALSE(outcome.success || outcome.neutral);
    }
    // A successful claim is reported as neutral, unlike a deletion, whose snack bar has the
    // success colour.
    EXPECT_TRUE(Texts::claimOutcome(Success<void>{}).neutral);

    // Against the backend: the owner is still an active member.
    viewAs(*member);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    tap(*screen, QStringLiteral("claim"));
    ASSERT_TRUE(answer(QStringLiteral("shared_ledger_claim_dialog"), true));
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "The owner is still active, so ownership can't be claimed.");
    EXPECT_TRUE(snackIs(AppColors::danger));
}

TEST_F(SharedLedgerGroupActionsTest, RenameSendsOnlyANewTrimmedNameAndTellsRefusalsApart) {
    test::ScopedLanguage english(AppLanguage::English);
    viewAs(*admin);
    SharedLedgerDetailScreen* screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(membersLoaded());
    QApplication::processEvents();
    // Opens the dialog through the screen's button and confirms the typed text. It returns a bool
    // because the fatal ASSERT macros work only in functions returning void. It also expects the
    // field to start with kGroupName, so it can't be used again once a rename has succeeded.
    const auto rename = [&](const QString& typed) {
        tap(*screen, QStringLiteral("rename"));
        SharedLedgerTextInputDialog* dialog = renameDialog();
        if (!dialog) return false;
        EXPECT_EQ(dialog->field()->text(), kGroupName);
        EXPECT_EQ(dialog->field()->maxLength(), 60);
        dialog->field()->setText(typed);
        dialog->confirm();
        return true;
    };
    // The unchanged name, spaces only, and the unchanged name inside spaces: after trimming, none
    // of them is a new name, so no request and no message may follow.
    for (const QString& nothingNew : QStringList{kGroupName, QStringLiteral("   "), QStringLiteral("  ") + kGroupName + QStringLiteral(" ")}) {
        ASSERT_TRUE(rename(nothingNew));
        // Gives a stray request time to appear, and the closed dialog time to go, since
        // renameDialog() takes the first dialog it finds in the window.
        test::processEventsUntil([] { return false; }, 50);
    }
    EXPECT_EQ(posts(QStringLiteral("rename_shared_ledger_group_v1")), 0);
    EXPECT_TRUE(snackText().isEmpty());

    ASSERT_TRUE(rename(QStringLiteral("  Holiday  ")));
    ASSERT_TRUE(test::processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Name updated.");
    // A rename is reported in neither colour, as a neutral outcome.
    EXPECT_FALSE(snackIs(AppColors::success) || snackIs(AppColors::danger));
    // The title follows the snack bar with some delay, so it is waited for. It must be "Holiday",
    // without the typed spaces.
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->title() == QLatin1String("Holiday"); }));

    // A plain member is refused by the backend as not authorized.
    SharedLedgerGroup group{groupId, QStringLiteral("Holiday"), owner->userId()};
    viewAs(*member);
    screen = openDetail(groupId);
    ASSERT_TRUE(screen);
    // Called directly instead of through the screen's button, so that a plain member's request
    // reaches the backend and is refused there. The task is kept so that its end can be awaited.
    QCoro::Task<void> refused = showRenameSharedLedgerDialog(screen, *container, group);
    SharedLedgerTextInputDialog* dialog = renameDialog();
    ASSERT_TRUE(dialog);
    dialog->field()->setText(QStringLiteral("Mine now"));
    dialog->confirm();
    ASSERT_TRUE(test::processEventsUntil([&] { return refused.isReady(); }));
    EXPECT_EQ(snackText(), "Only the owner or admins can rename this ledger.");
    EXPECT_TRUE(snackIs(AppColors::danger));
    // A refusal for another reason gets the general text, not the one about owners and admins.
    EXPECT_EQ(Texts::renameOutcome(Failure(QStringLiteral("invalid_group_name"))).text, "Couldn't update the name.");
}

}  // namespace
}  // namespace quillet
