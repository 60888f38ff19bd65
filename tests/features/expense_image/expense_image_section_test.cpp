/*
 * Drives the receipt card of an expense through its states: loading, thumbnail, expired, broken
 * and nothing. Cards are built under one shared window from the environment's container, so their
 * lookups and dates follow the test clock, and a test waits for the lookup to end before it reads
 * the state. One test goes on into the viewer and deletes the receipt, then checks the row, the
 * file and the card together. The last test covers the collapsible original text card, which needs
 * none of this setup.
 */
#include "image_views_test_env.h"

#include "features/expense_image/presentation/widgets/expense_image_section.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense/presentation/widgets/expense_original_text_section.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Shown = ExpenseImageSection::Shown;

class ExpenseImageSectionTest : public ImageViewsTest {
protected:
    // The flag is read when the overrides are gathered, so a test sets slow first and then calls
    // makeContainer(). With slow off the normal lookup stays in place.
    std::vector<Override> extraOverrides() override {
        if (!slow) return {};
        // The local file after a wait of the product clock, as a download would take.
        return {expenseImageLookupProvider.overrideWithValue(ExpenseImageLookup{
            [this](ExpenseImageRef image) -> QCoro::Task<std::optional<QString>> {
                // Counted before the wait, so the number covers lookups started, not just
                // finished.
                ++lookups;
                // Ends when a test advances the clock by 1000, which lets the test look at the
                // loading state for as long as it needs.
                co_await delay(1000);
                // The image is taken by value and so lives in the coroutine, still readable after
                // the wait. The file is looked for only now, not when the lookup began.
                const std::optional<QString> path = ExpenseImagePathHelper::resolve(image.imageValue);
                if (path && QFile::exists(*path)) co_return path;
                co_return std::nullopt;
            },
            {}})};
    }
    // The caller owns the card although the window is its parent. A card held in a test body is
    // destroyed before the fixture's window, and a destroyed child leaves its parent, so it is not
    // deleted twice.
    std::unique_ptr<ExpenseImageSection> section(const Expense& expense) {
        window.show();
        auto made = std::make_unique<ExpenseImageSection>(*container, expense, [this] { ++removedCalls; }, std::nullopt,
                                                          std::function<QCoro::Task<void>()>(), &window);
        made->resize(360, 90);
        return made;
    }
    // Counts back from the test clock, the same time the days left are measured against, so the
    // expected text does not depend on the day of the run.
    Instant daysAgo(int days, int hours) {
        return Instant::fromDateTime(clock.now().addSecs(-(qint64(days) * 24 + hours) * 3600));
    }
    // Runs the event loop until the card leaves the loading state. The result has to be asserted,
    // since a card still loading has no final state to compare.
    bool settled(ExpenseImageSection& card) {
        return processEventsUntil([&] { return card.shown() != Shown::loading; });
    }

    QWidget window;
    bool slow = false;
    int lookups = 0;
    int removedCalls = 0;
    // Subtitles and dialog texts are compared in Korean, so the language is held for the whole
    // life of the fixture.
    ScopedLanguage korean{AppLanguage::Korean};
};

TEST_F(ExpenseImageSectionTest, AnUploadedPhotoShowsItsDaysLeftOnlyWhileThePushSessionIsOn) {
    Expense expense = storedExpense("GS25", 3000, writePicture("receipt.jpg", QSize(900, 1200)));
    // 10 days and 3 hours of the 60 are used, which leaves 49 whole days and the D-49 below.
    expense.imageUploadedAt = daysAgo(10, 3);
    push->setSessionActive(true, QStringLiteral("user-1"));
    auto active = section(expense);
    ASSERT_TRUE(settled(*active));
    EXPECT_EQ(active->shown(), Shown::thumbnail);
    EXPECT_EQ(active->subtitle(), QString::fromUtf8("클라우드 보관 D-49"));
    EXPECT_TRUE(active->isVisible());
    EXPECT_TRUE(active->findChild<QLabel*>("expenseImageSectionChevron")->isVisible());

    push->setSessionActive(false);
    // A new card is built after the session ends, so this checks what a card shows when made
    // without a session, not a change in the first one.
    auto inactive = section(expense);
    ASSERT_TRUE(settled(*inactive));
    EXPECT_EQ(inactive->shown(), Shown::thumbnail);
    EXPECT_EQ(inactive->subtitle(), QString());
}

TEST_F(ExpenseImageSectionTest, ShowsTheSpinnerWhileTheLookupRuns) {
    slow = true;
    // Builds the container again so that the slow lookup is taken up.
    makeContainer();
    auto card = section(storedExpense("GS25", 3000, writePicture("receipt.jpg")));
    EXPECT_EQ(card->shown(), Shown::loading);
    EXPECT_EQ(card->subtitle(), QString::fromUtf8("클라우드에서 사진을 불러오는 중…"));
    EXPECT_FALSE(card->isTappable());
    clock.advance(1000);
    ASSERT_TRUE(settled(*card));
    EXPECT_EQ(card->shown(), Shown::thumbnail);
}

TEST_F(ExpenseImageSectionTest, MissingPhotosShowExpiredBrokenOrNothing) {
    // The row is stored without a picture and the path is set on the copy in memory, so the card
    // gets a path in the receipts folder with no file behind it.
    Expense purged = storedExpense("A", 1000, std::nullopt);
    purged.imagePath = receipts + "/gone.jpg";
    purged.imageUploadedAt = daysAgo(70, 0);
    purged.imagePurgedAt = daysAgo(10, 0);
    auto expired = section(purged);
    ASSERT_TRUE(settled(*expired));
    EXPECT_EQ(expired->shown(), Shown::expired);
    EXPECT_FALSE(expired->isTappable());
    // Clicking an expired card must neither open a viewer nor start a new lookup.
    expired->activate();
    EXPECT_FALSE(expired->viewer());
    EXPECT_EQ(expired->shown(), Shown::expired);

    // With both cloud times gone nothing explains the missing file as expired, so the same path
    // now counts as broken and can be tapped to try again.
    Expense neverUploaded = purged;
    neverUploaded.imageUploadedAt.reset();
    neverUploaded.imagePurgedAt.reset();
    auto broken = section(neverUploaded);  // managed, missing here
    ASSERT_TRUE(settled(*broken));
    EXPECT_EQ(broken->shown(), Shown::broken);
    EXPECT_EQ(broken->subtitle(), QString::fromUtf8("사진을 불러올 수 없어요"));
    EXPECT_TRUE(broken->isTappable());

    // A missing file outside the receipts folder is not reported as broken; the card hides itself
    // instead.
    Expense outside = neverUploaded;
    outside.imagePath = QStringLiteral("/elsewhere/Pictures/gone.jpg");
    auto unmanaged = section(outside);
    ASSERT_TRUE(settled(*unmanaged));
    EXPECT_EQ(unmanaged->shown(), Shown::nothing);
    EXPECT_FALSE(unmanaged->isVisible());

    Expense none = neverUploaded;
    none.imagePath.reset();
    // No waiting is needed here: without a path the card has its final state as soon as it is
    // built.
    EXPECT_EQ(section(none)->shown(), Shown::nothing);
}

TEST_F(ExpenseImageSectionTest, ABrokenCardLooksAgainWhenClicked) {
    slow = true;
    makeContainer();
    Expense expense = storedExpense("A", 1000, std::nullopt);
    expense.imagePath = receipts + "/later.jpg";
    auto card = section(expense);
    clock.advance(1000);
    ASSERT_TRUE(settled(*card));
    ASSERT_EQ(card->shown(), Shown::broken);
    writePicture("later.jpg");  // the download would now succeed
    // On a broken card a click starts the lookup again, and the card is back in the loading state
    // before the call returns.
    card->activate();
    EXPECT_EQ(card->shown(), Shown::loading);
    clock.advance(1000);
    ASSERT_TRUE(settled(*card));
    EXPECT_EQ(card->shown(), Shown::thumbnail);
    // The first try and the retry, with no further lookup after the thumbnail appears.
    EXPECT_EQ(lookups, 2);
}

TEST_F(ExpenseImageSectionTest, DeletingTheReceiptInTheViewerClearsTheRowAndHidesTheCard) {
    window.resize(800, 600);
    window.show();
    const Expense expense = storedExpense("A", 1000, writePicture("receipt.jpg"));
    ExpenseImageSection card(*container, expense, [this] { ++removedCalls; }, std::nullopt, {}, &window);
    card.show();
    ASSERT_TRUE(settled(card));
    const int versionBefore = dataVersion();
    card.activate();
    ASSERT_TRUE(card.viewer());
    // Started without waiting for its end, because it stays open until the dialog is answered
    // further down.
    auto deleting = startTask(card.viewer()->confirmDelete());
    DeleteConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<DeleteConfirmDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel*>("delete_confirm_message")->text(),
              QString::fromUtf8("영수증 사진을 삭제할까요? 기기와 클라우드에서 모두 삭제되고 지출 내역은 유지됩니다."));
    dialog->findChild<QPushButton*>("delete_confirm_delete")->click();
    ASSERT_TRUE(processEventsUntil([&] { return deleting->done; }));
    // Read back from the database: the row is still there and has lost only its picture path.
    EXPECT_FALSE(ExpenseDataSource().getById(*expense.id)->imagePath);
    EXPECT_FALSE(QFile::exists(receipts + "/receipt.jpg"));
    EXPECT_EQ(card.shown(), Shown::nothing);
    EXPECT_EQ(removedCalls, 1);
    // One deletion raises the version by exactly one, so lists that follow it reload once.
    EXPECT_EQ(dataVersion(), versionBefore + 1);
    EXPECT_EQ(analytics.named("expense_image_deleted").back()["kind"], "receipt");
}

TEST(ExpenseOriginalTextSectionTest, StartsCollapsedAndShowsSelectablePlainText) {
    ExpenseOriginalTextSection card(QStringLiteral("<b>GS25</b>\n3,000"));
    // A child counts as visible only when its parents are shown, so without this the check after
    // the first toggle would fail.
    card.show();
    auto* body = card.findChild<QLabel*>("expenseOriginalTextBody");
    EXPECT_FALSE(body->isVisible());
    card.toggle();
    EXPECT_TRUE(body->isVisible());
    // As plain text the tags in the message are shown as typed instead of making the store name
    // bold.
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
    EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    card.toggle();
    EXPECT_FALSE(body->isVisible());
}

}  // namespace
}  // namespace quillet::test
