/*
 * Drives the desktop expense entry panel by widget clicks and form events to check what it does
 * with shared ledgers: saving a new entry there, locking the ledger field, and moving a stored
 * expense from the main ledger. The tests set switches on the inherited test doubles, invalidate
 * providers where a changed answer must be read again, then open a screen and act on it. The
 * outcome is read from the recorded writes or move requests, the snack text, the dialogs and the
 * navigator depth, where 2 means the panel is still open. Texts are compared in Korean, so the
 * tests fix the language first.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense/presentation/desktop/desktop_locked_ledger_chip.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "support/scoped_language.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// Fixture for panels that deal with shared ledgers. A shared save runs openShared, fill, save in
// that order, because the category id sent by fill belongs to the ledger chosen in openShared.
class DesktopSharedLedgerTest : public DesktopEntryPanelTest {
protected:
    // A new entry switched to a shared ledger with its ledger field (an
    // "/expense/add" for a shared ledger opens the shared-ledger entry page).
    DesktopExpenseEntryScreen* openShared(const QString& groupId = QStringLiteral("g-home")) {
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
        // A null return means the screen did not open or has no ledger field to choose from, so
        // callers assert on the pointer before using it.
        if (!screen || !chip(screen)) return nullptr;
        chip(screen)->choose(LedgerRef::shared(groupId));
        // The choice takes effect through the event loop. The result of the wait is dropped: if
        // the ledger does not change in time the screen is returned all the same, and the caller's
        // own expectations have to notice.
        processEventsUntil([&] { return screen->ledger() == LedgerRef::shared(groupId); });
        settle();
        return screen;
    }
    // Leaves the store empty unless one is given, which is how a test reaches the rule that an
    // empty store takes the category's name. The amount is fixed at 12000, and expectations on
    // rows count on it.
    static void fill(DesktopExpenseEntryScreen* screen, const QString& categoryId, const QString& store = {}) {
        screen->send(UpdateAmount{12000});
        screen->send(UpdateStore{store});
        screen->send(SelectCategory{categoryId});
        settle();
    }
    void save(DesktopExpenseEntryScreen* screen) {
        QTest::mouseClick(saveButton(screen), Qt::LeftButton);
        // Two endings count: the panel was popped (depth 1) after a good save, or it is still open
        // and no longer busy after a refused or failed one. Waiting for the pop alone would use up
        // the whole limit in each failing case.
        processEventsUntil([&] { return navigator->depth() == 1 || !screen->isSavingShared(); }, 1000);
        settle();
    }
    // Looks the field up afresh on each call, because the screen can swap it for the locked one
    // while it is open and a kept pointer could go stale. Null means the choosable field is not
    // there at the moment.
    LedgerDropdownChip* chip(DesktopExpenseEntryScreen* screen) {
        return screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_expense_ledger_chip"));
    }
    // The locked field is a separate widget with its own object name, so tests tell the two states
    // apart by which lookup returns non-null.
    DesktopLockedLedgerChip* lockedChip(DesktopExpenseEntryScreen* screen) {
        return screen->findChild<DesktopLockedLedgerChip*>(QStringLiteral("desktop_expense_ledger_chip_locked"));
    }
    // Joins the texts of all labels in the dialog, so a test can search for a sentence without
    // knowing which label holds it. The separator keeps two neighbouring labels from reading as
    // one sentence.
    QString dialogText(ExpenseEntryDialogFrame* frame) {
        QStringList texts;
        for (QLabel* label : frame->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char('|'));
    }
    // Stores a new row on each call and returns its id. It sets neither instalment nor fixed
    // expense columns, the two things that lock a stored expense in its ledger.
    qint64 plainRow() { return storedExpense(QStringLiteral("Cafe"), 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0))); }
};

// Runs one save per case against a single panel flow. The first case is the one that stores a row;
// each of the others must leave the store empty, show its own text and keep the form open.
TEST_F(DesktopSharedLedgerTest, TheSharedSaveChecksItsGroupCategoryAndUserAndWritesOnce) {
    ScopedLanguage korean(AppLanguage::Korean);
    struct Case {
        const char* name;
        // Runs after the common reset and before the providers are invalidated, so a case states
        // just what differs from the normal setup.
        std::function<void()> arrange;
        QString group;
        QString category;
        QString snack;
        int storedAfter;
    };
    const std::vector<Case> cases{
        {"an empty store gets the category's name", [] {}, "g-home", "s-food", "가계부 지출을 저장했어요.", 1},
        {"a category of another ledger", [] {}, "g-home", "food", "가계부 카테고리를 불러오지 못했어요.", 0},
        {"categories that fail to load",
         [this] {
             // The group is added as well, so the user does have it and the save stops at the
             // categories. Without it the case could end in the text for an unknown group, as
             // "g-gone" does.
             failCategories = true;
             ledgers.groups.append({QStringLiteral("g-work"), QStringLiteral("회사")});
         },
         "g-work", "s-food", "가계부 카테고리를 불러오지 못했어요.", 0},
        {"a refused write", [this] { ledgers.refuse = true; }, "g-home", "s-food",
         "다른 멤버가 기록한 지출은 작성자와 관리자만 수정·삭제할 수 있어요.", 0},
        {"a failed write", [this] { ledgers.failNext = 1; }, "g-home", "s-food", "가계부 지출을 저장하지 못했어요.", 0},
        {"nobody signed in", [this] { signedIn = false; },
         "g-home", "s-food",
         "별도 가계부는 백업과 공유를 위해 계정 연결 후 사용할 수 있어요. 함께 쓰는 멤버도 최신 버전에서만 별도 가계부를 볼 수 있어요.", 0},
        {"a group the user does not have", [] {}, "g-gone", "s-food", "이 가계부를 찾을 수 없어요. 가계부 목록을 확인해 주세요.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so every switch that an arrange step may turn is put back
        // first. Otherwise a refusal set by one case would decide the next.
        ledgers.stored.clear();
        ledgers.writes.clear();
        ledgers.refuse = false;
        ledgers.failNext = 0;
        failCategories = false;
        signedIn = true;
        ledgers.groups = {{QStringLiteral("g-home"), QStringLiteral("우리집")}};
        c.arrange();
        // Drops the values cached from the previous case, so that the panel opened below reads the
        // groups, the sign-in state and the categories just arranged.
        container->invalidate(sharedLedgerAccessProvider);
        container->invalidate(authRepositoryProvider);
        container->invalidate(sharedCategoriesRemoteProvider);
        DesktopExpenseEntryScreen* screen = openShared(c.group);
        ASSERT_TRUE(screen);
        fill(screen, c.category);
        // A payment method of the main ledger does not travel to the shared row.
        screen->send(SelectPaymentMethod{QStringLiteral("pm-personal")});
        save(screen);
        EXPECT_EQ(snack(), c.snack);
        EXPECT_EQ(ledgers.stored.size(), c.storedAfter);
        // Success is checked in full: the panel closes with true, and the row carries the
        // category's name 식비 as its store because fill sent an empty one.
        if (c.storedAfter == 1) {
            EXPECT_TRUE(closed());
            EXPECT_EQ(**result, QVariant(true));
            const SharedExpense& row = ledgers.stored.first();
            EXPECT_EQ(row.store, QStringLiteral("식비"));
            EXPECT_EQ(row.sharedCategoryId, QStringLiteral("s-food"));
            EXPECT_EQ(row.groupId, QStringLiteral("g-home"));
            EXPECT_EQ(row.createdByUserId, userIdOf(*client));
            EXPECT_EQ(row.amount, 12000.0);
            EXPECT_FALSE(row.paymentMethodId);
            // Exactly one event is right here although the recorder is not cleared between cases:
            // the saving case runs first, and no later case enters this branch.
            ASSERT_EQ(analytics.named(QStringLiteral("add_transaction")).size(), 1u);
            EXPECT_EQ(jsonString(analytics.named(QStringLiteral("add_transaction"))[0]["ledger_scope"]), QStringLiteral("shared"));
        } else {
            // The form stays with its values, and nothing is left busy.
            EXPECT_EQ(navigator->depth(), 2);
            EXPECT_FALSE(screen->isSavingShared());
            EXPECT_EQ(form(*screen).amount, 12000);
            // A failed save leaves the panel on the navigator. It is popped here so that the next
            // case starts from depth 1 again, which closed() and the depth check rely on.
            navigator->pop();
            settle();
        }
    }
}

// The row ids and the instalment group id must survive a failed save. If a retry made new ones, a
// first attempt that had in fact reached the ledger would leave a second series beside it.
TEST_F(DesktopSharedLedgerTest, ASeriesRetriedAfterAFailureWritesTheSameRowsAndItsPhotosGoToPaymentOne) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = openShared();
    ASSERT_TRUE(screen);
    fill(screen, QStringLiteral("s-food"), QStringLiteral("가구점"));
    screen->send(SelectInstallment{3});
    QStringList drafts{QStringLiteral("memo_a.jpg"), QStringLiteral("memo_b.jpg")};
    // The drafts must exist as files under the receipts folder, since the test later checks that
    // they are still there. Each QFile closes at the end of its turn, which flushes the bytes.
    for (const QString& name : drafts) {
        QFile file(receipts + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("photo");
    }
    screen->replaceDraftMemoPhotos(drafts);
    // Fails the next write once, so the first save below fails and the second goes through without
    // any further change.
    ledgers.failNext = 1;
    save(screen);
    EXPECT_EQ(snack(), QStringLiteral("가계부 지출을 저장하지 못했어요."));
    // The group id is still held by the screen after the failure; the retry takes it from there.
    ASSERT_TRUE(screen->sharedInstallmentGroupId());
    save(screen);
    ASSERT_TRUE(closed());
    // The failed attempt is recorded too, so two entries mean one failure and one success, not two
    // stored series.
    ASSERT_EQ(ledgers.writes.size(), 2);
    QStringList first;
    QStringList second;
    // Collects the row ids of both attempts in payment order. A row without an id adds an empty
    // string, which keeps the positions aligned for the comparison.
    for (const SharedExpense& row : ledgers.writes[0]) first << row.cloudId.value_or(QString());
    for (const SharedExpense& row : ledgers.writes[1]) second << row.cloudId.value_or(QString());
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ledgers.writes[1][0].installmentGroupId, ledgers.writes[0][0].installmentGroupId);
    // 12,000 in three: 4,000 each.
    EXPECT_EQ(ledgers.writes[1][2].amount, 4000.0);
    // Both photos belong to payment 1, and their files are kept.
    ASSERT_EQ(ledgers.attached.size(), 2u);
    // first[0] is the id of payment 1, so this fails if a photo goes to payment 2 or 3, or is
    // spread over the series.
    for (const auto& [cloudId, name] : ledgers.attached) EXPECT_EQ(cloudId, first[0]);
    // Destroys objects that wait on deleteLater now. Cleanup done when the closed panel is
    // destroyed has then already run, and the check for the files below would notice if it removed
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& name : drafts) EXPECT_TRUE(QFile::exists(receipts + QLatin1Char('/') + name)) << name.toStdString();

    // Photos that cannot be attached are kept as files and the user is told.
    ledgers.failAttach = true;
    screen = openShared();
    fill(screen, QStringLiteral("s-food"), QStringLiteral("Single"));
    QFile file(receipts + QStringLiteral("/memo_c.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("photo");
    // This file object lives until the end of the test, unlike those in the loop above, so it is
    // closed by hand to get the bytes on disk before the save.
    file.close();
    screen->replaceDraftMemoPhotos({QStringLiteral("memo_c.jpg")});
    save(screen);
    // The expense itself is saved and the panel closes; the failed attachment changes just the
    // message, not the outcome.
    ASSERT_TRUE(closed());
    EXPECT_EQ(snack(), QStringLiteral("사진을 첨부하지 못했어요"));
    EXPECT_TRUE(QFile::exists(receipts + QStringLiteral("/memo_c.jpg")));
}

// Holds the first save in the middle of its checks and tries to start another in two ways. One
// write at the end shows that neither got through.
TEST_F(DesktopSharedLedgerTest, ASecondClickOnSaveWhileTheFirstChecksWritesNothing) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = openShared();
    ASSERT_TRUE(screen);
    fill(screen, QStringLiteral("s-food"), QStringLiteral("가구점"));
    // The duplicate check's day read takes its time.
    ledgers.holdDayReads = true;
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    settle();
    // The busy state must be set before the day read returns, because that wait is the time in
    // which a second click can arrive.
    EXPECT_TRUE(screen->isSavingShared());
    EXPECT_FALSE(saveButton(screen)->isEnabled());
    // A disabled button ignores the click, so this covers the mouse. The direct call on the next
    // line goes round the button and tests the guard inside onSaveTapped itself.
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    auto again = startTask(screen->onSaveTapped());  // as a save key would
    settle();
    // The second task has to finish while the read is still held. If it were waiting too, it would
    // go on to write once the read is released.
    EXPECT_TRUE(again->done);
    ledgers.holdDayReads = false;
    ASSERT_TRUE(closed());
    EXPECT_EQ(ledgers.writes.size(), 1);
    EXPECT_EQ(snack(), QStringLiteral("가계부 지출을 저장했어요."));
}

TEST_F(DesktopSharedLedgerTest, TheLedgerFieldShowsOnlyWithSharedLedgersAndLocksWhatCannotMove) {
    ScopedLanguage korean(AppLanguage::Korean);
    // Without any group there is nothing to choose between, so the ledger row stays hidden.
    ledgers.groups.clear();
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->formPanel()->ledgerRow()->isVisible());
    navigator->pop();
    settle();

    ledgers.groups = {{QStringLiteral("g-home"), QStringLiteral("우리집")}};
    // The empty list from the first part is cached; without this the second screen would still be
    // given no groups.
    container->invalidate(sharedLedgerAccessProvider);
    screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen->formPanel()->ledgerRow()->isVisible());
    ASSERT_TRUE(chip(screen));
    EXPECT_TRUE(chip(screen)->text().startsWith(QStringLiteral("기본 가계부")));
    // A new entry never locks, whatever its instalments.
    screen->send(SelectInstallment{3});
    settle();
    EXPECT_FALSE(lockedChip(screen));
    navigator->pop();
    settle();

    const QDateTime when(QDate(2026, 3, 10), QTime(9, 0));
    // Payment 2 of 6 in the series "grp". Moving this one row would split the series, which is the
    // reason the expected text gives.
    const qint64 series = storedExpense(QStringLiteral("TV"), 50000, when,
                                        Row{{QStringLiteral("is_installment"), 1}, {QStringLiteral("installment_months"), 6},
                                            {QStringLiteral("installment_current"), 2}, {QStringLiteral("installment_group_id"), QStringLiteral("grp")}});
    const qint64 fixed = storedExpense(QStringLiteral("Gym"), 30000, when,
                                       Row{{QStringLiteral("is_fixed_expense"), 1}, {QStringLiteral("fixed_expense_id"), QStringLiteral("fx")}});
    const struct {
        qint64 id;
        QString text;
    } locked[] = {{series, QStringLiteral("할부 지출은 가계부를 옮길 수 없어요. 회차가 나뉘어 있어 한 건만 옮기면 할부가 깨져요.")},
                  {fixed, QStringLiteral("고정지출로 등록된 지출은 옮길 수 없어요. 먼저 고정지출 연결을 해제해 주세요.")}};
    for (const auto& c : locked) {
        screen = open(QStringLiteral("/expense/%1").arg(c.id));
        // The stored row loads after the screen opens, so the locked field appears a little later
        // than the screen itself.
        ASSERT_TRUE(processEventsUntil([&] { return lockedChip(screen) != nullptr; }));
        EXPECT_EQ(lockedChip(screen)->findChild<QLabel*>(QStringLiteral("desktop_expense_ledger_chip_label"))->text(), QStringLiteral("기본 가계부"));
        // A click on the locked field opens an explanation in place of a list of ledgers.
        QTest::mouseClick(lockedChip(screen), Qt::LeftButton);
        ExpenseEntryDialogFrame* blocked = dialog(QStringLiteral("ledgerMoveBlockedDialog"));
        ASSERT_TRUE(blocked);
        EXPECT_TRUE(dialogText(blocked).contains(c.text));
        press(blocked, QStringLiteral("okButton"));
        navigator->pop();
        settle();
    }

    // Months of 2 or more on an edit lock the field; a lump sum frees it.
    screen = open(QStringLiteral("/expense/edit/%1").arg(plainRow()));
    ASSERT_TRUE(processEventsUntil([&] { return chip(screen) != nullptr; }));
    screen->send(SelectInstallment{2});
    ASSERT_TRUE(processEventsUntil([&] { return lockedChip(screen) != nullptr; }));
    screen->send(ClearInstallment{});
    // Both conditions are needed: the choosable field must be back and the locked one gone, not
    // the two side by side.
    EXPECT_TRUE(processEventsUntil([&] { return chip(screen) != nullptr && lockedChip(screen) == nullptr; }));
}

// Takes one stored expense per case through pick, confirm and move, with the move service
// answering as the case says. What the panel sends is the same in every case; the text and the
// closing depend on the answer.
TEST_F(DesktopSharedLedgerTest, AMoveIsConfirmedAndEachOutcomeEndsInItsText) {
    ScopedLanguage korean(AppLanguage::Korean);
    struct Case {
        const char* name;
        // An empty optional stands for a service that raises instead of returning a result. The
        // panel must treat it like a general failure.
        std::optional<Result<ExpenseLedgerMoveOutcome>> answer;
        QString snack;  // empty: nothing shown
        bool closes;
    };
    // Both successes close the panel and all failures keep it open. A move already in flight shows
    // no text, and an invalid request shares the general text with a raised error.
    const std::vector<Case> cases{
        {"moved", Success<ExpenseLedgerMoveOutcome>{ExpenseLedgerMoveOutcome{}}, "'우리집'(으)로 옮겼어요", true},
        {"moved without its image", Success<ExpenseLedgerMoveOutcome>{ExpenseLedgerMoveOutcome{true}},
         "'우리집'(으)로 옮겼어요. 영수증 이미지는 이 기기에 없어 옮기지 못했어요.", true},
        {"in flight", Failure(ExpenseLedgerMoveService::kInFlight), "", false},
        {"source missing", Failure(ExpenseLedgerMoveService::kSourceMissing),
         "원본 지출을 찾을 수 없어요. 다른 기기나 멤버가 이미 삭제했을 수 있어요.", false},
        {"both sides unknown", Failure(ExpenseLedgerMoveService::kBothSidesUnknown),
         "이동 중 오류가 났어요. 두 가계부에 지출이 모두 남아 있을 수 있으니 확인해 주세요.", false},
        {"image copy failed", Failure(ExpenseLedgerMoveService::kImageCopyFailed),
         "영수증 이미지를 옮기지 못해 이동을 멈췄어요. 저장 공간을 확인하고 다시 시도해 주세요.", false},
        {"not authorised", Failure(QStringLiteral("not_authorized: Failed to save shared expense")),
         "다른 멤버가 기록한 지출은 작성자와 관리자만 수정·삭제할 수 있어요.", false},
        {"invalid request", Failure(ExpenseLedgerMoveService::kInvalidRequest), "가계부 이동에 실패했어요. 다시 시도해 주세요.", false},
        {"the service raises", std::nullopt, "가계부 이동에 실패했어요. 다시 시도해 주세요.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mover->answer = c.answer;
        mover->requests.clear();
        // The message label belongs to the window and outlives the panel. It is emptied so that
        // the silent case cannot pass or fail on the text of the case before it.
        SnackMessage::of(&window)->setText(QString());
        // Each case stores its own row, since a panel opened on it ends differently each time. The
        // case name in the store, such as "Cafe moved", is looked for again in the request.
        const qint64 id = storedExpense(QStringLiteral("Cafe ") + QString::fromLatin1(c.name), 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(id));
        ASSERT_TRUE(processEventsUntil([&] { return chip(screen) != nullptr; }));
        chip(screen)->choose(LedgerRef::shared(QStringLiteral("g-home")));
        // The category follows by name: 식비 of the main ledger is 식비 of the group.
        ASSERT_TRUE(processEventsUntil([&] { return form(*screen).categoryId == QStringLiteral("s-food"); }));
        // The pick alone moves nothing: it marks the move as pending, counts as an edit and turns
        // the save button into a move button.
        EXPECT_TRUE(screen->isLedgerMovePending());
        EXPECT_TRUE(screen->hasStartedEditing());
        EXPECT_TRUE(saveButton(screen)->text().startsWith(QStringLiteral("이동")));
        QTest::mouseClick(saveButton(screen), Qt::LeftButton);
        ExpenseEntryDialogFrame* confirm = dialog(QStringLiteral("ledgerMoveConfirmDialog"));
        ASSERT_TRUE(confirm);
        EXPECT_TRUE(dialogText(confirm).contains(QStringLiteral("'우리집'(으)로 옮길까요?")));
        press(confirm, QStringLiteral("desktop_expense_ledger_move_confirm_button"));
        // The request must appear after the confirmation. The list was cleared for this case, so
        // first() below is this case's request.
        ASSERT_TRUE(processEventsUntil([&] { return !mover->requests.isEmpty(); }));
        settle();
        const ExpenseLedgerMoveRequest& request = mover->requests.first();
        EXPECT_EQ(request.source, LedgerRef::personal());
        EXPECT_EQ(request.target, LedgerRef::shared(QStringLiteral("g-home")));
        EXPECT_EQ(request.localId, id);
        EXPECT_EQ(request.fields.categoryId, QStringLiteral("s-food"));
        EXPECT_EQ(request.fields.store, QStringLiteral("Cafe ") + QString::fromLatin1(c.name));
        EXPECT_EQ(request.actorUserId, userIdOf(*client));
        EXPECT_EQ(snack(), c.snack);
        EXPECT_FALSE(screen->isMovingLedger());
        if (c.closes) {
            EXPECT_TRUE(closed());
            EXPECT_EQ(**result, QVariant(true));
        } else {
            // The move stays pending; the user may try again.
            EXPECT_EQ(navigator->depth(), 2);
            EXPECT_TRUE(screen->isLedgerMovePending());
            EXPECT_TRUE(saveButton(screen)->isEnabled());
            navigator->pop();
            settle();
        }
    }
    // Counted over the whole loop: of the nine cases only the two successes log a move.
    EXPECT_EQ(analytics.count(QStringLiteral("move_transaction_ledger")), 2);
}

// Walks one screen through three refusals: offline at the pick, offline at the save, and a target
// group that is gone at the save. The move stays pending after the last two, so they need no new
// pick.
TEST_F(DesktopSharedLedgerTest, OfflineAndVanishedTargetsAreRefusedWhenPickedAndWhenMoved) {
    ScopedLanguage korean(AppLanguage::Korean);
    // The service would accept any request, so an empty request list at the end shows that the
    // refusals come before it is called.
    mover->answer = Success<ExpenseLedgerMoveOutcome>{ExpenseLedgerMoveOutcome{}};
    const QString offlineText = QStringLiteral("별도 가계부가 관련된 이동은 인터넷 연결이 필요해요.");
    const QString goneText = QStringLiteral("이 가계부를 찾을 수 없어요. 가계부 목록을 확인해 주세요.");
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(plainRow()));
    ASSERT_TRUE(processEventsUntil([&] { return chip(screen) != nullptr; }));

    // Offline at the pick: refused, the ledger stays.
    connectivity->kinds = {QStringLiteral("none")};
    chip(screen)->choose(LedgerRef::shared(QStringLiteral("g-home")));
    ExpenseEntryDialogFrame* blocked = dialog(QStringLiteral("ledgerMoveBlockedDialog"));
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(dialogText(blocked).contains(offlineText));
    press(blocked, QStringLiteral("okButton"));
    EXPECT_FALSE(screen->isLedgerMovePending());

    // Online at the pick, offline when saving.
    connectivity->kinds = {QStringLiteral("wifi")};
    chip(screen)->choose(LedgerRef::shared(QStringLiteral("g-home")));
    ASSERT_TRUE(processEventsUntil([&] { return screen->isLedgerMovePending(); }));
    // Connectivity drops after the pick was accepted, which shows that it is read again at the
    // save and not remembered.
    connectivity->kinds = {QStringLiteral("none")};
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    // The confirmation still appears while offline; the refusal follows once the user has
    // confirmed.
    press(dialog(QStringLiteral("ledgerMoveConfirmDialog")), QStringLiteral("desktop_expense_ledger_move_confirm_button"));
    blocked = dialog(QStringLiteral("ledgerMoveBlockedDialog"));
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(dialogText(blocked).contains(offlineText));
    press(blocked, QStringLiteral("okButton"));

    // The group went away before the save.
    connectivity->kinds = {QStringLiteral("wifi")};
    ledgers.groups = {{QStringLiteral("g-other"), QStringLiteral("회사")}};
    container->invalidate(sharedLedgerAccessProvider);
    // Waits until the screen itself holds the new list, as a save before that could still find
    // "g-home". The test for an empty list comes first because first() needs an element.
    processEventsUntil([&] { return !screen->knownGroups().isEmpty() && screen->knownGroups().first().id == QStringLiteral("g-other"); });
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    press(dialog(QStringLiteral("ledgerMoveConfirmDialog")), QStringLiteral("desktop_expense_ledger_move_confirm_button"));
    blocked = dialog(QStringLiteral("ledgerMoveBlockedDialog"));
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(dialogText(blocked).contains(goneText));
    press(blocked, QStringLiteral("okButton"));
    EXPECT_TRUE(mover->requests.isEmpty());

    // Choosing the main ledger again clears the pending move.
    chip(screen)->choose(LedgerRef::personal());
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isLedgerMovePending(); }));
    // The button is back to its plain save text, so the next click would save an edit and not
    // start a move.
    EXPECT_EQ(saveButton(screen)->text(), QStringLiteral("저장"));
    // The category chosen first comes back without asking the group.
    EXPECT_EQ(form(*screen).categoryId, QStringLiteral("food"));
}

}  // namespace
}  // namespace quillet::test
