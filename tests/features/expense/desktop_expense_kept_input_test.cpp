/*
 * Opens the desktop expense panel on stored expenses and on queue items, acts on it as a user
 * would, and checks which input survives. The fixture adds helpers to the shared panel environment
 * that reach the attachment store behind the panel, click its close button and open a queue item.
 * Loading, saving and closing finish on the event loop, so the tests settle or wait for a
 * condition before they look at the form, the dialogs or the stored rows.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense_image/presentation/widgets/expense_attachment_section.h"
#include "support/scoped_language.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// What the side panel keeps of what the user added or picked.
class DesktopKeptInputTest : public DesktopEntryPanelTest {
protected:
    std::shared_ptr<ExpenseAttachmentStore> memos() { return container->read(expenseAttachmentStoreProvider(LedgerRef::personal())); }
    void closeWithButton(DesktopExpenseEntryScreen* screen) {
        QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("desktop_expense_close_button")), Qt::LeftButton);
        settle();
    }
    DesktopExpenseEntryScreen* openQueueItem(const ParsedExpenseData& parsed) {
        return open(QStringLiteral("/expense/add"), {{QStringLiteral("queueEditMode"), true},
                                                     {QStringLiteral("batchItemId"), QStringLiteral("b1")},
                                                     {QStringLiteral("parsedData"), QVariant::fromValue(parsed)}});
    }
};

TEST_F(DesktopKeptInputTest, AnOpenedExpenseShowsItsPhotoMemosAndKeepsOneAddedThere) {
    // The route takes the local id, while photo memos are stored under the cloud id, so the test
    // needs both for one expense.
    const qint64 id = storedExpense(QStringLiteral("Cafe"), 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QString cloudId = QStringLiteral("c-Cafe");
    QImage old(24, 24, QImage::Format_RGB32);
    old.fill(QColor(90, 140, 200));
    ASSERT_TRUE(old.save(receipts + QStringLiteral("/memo_old.jpg"), "JPG"));
    awaitTask(memos()->insert(cloudId, QStringLiteral("memo_old.jpg")));
    // Both routes open the same expense, so memos add up: the first pass goes from 1 to 2 and the
    // second from 2 to 3. That is why the count is read on each pass instead of being fixed.
    for (const QString& route : {QStringLiteral("/expense/%1"), QStringLiteral("/expense/edit/%1")}) {
        SCOPED_TRACE(route.toStdString());
        DesktopExpenseEntryScreen* screen = open(route.arg(id));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(processEventsUntil([&] { return form(*screen).originalExpense.has_value(); }));
        settle();
        ExpenseAttachmentSection* section = screen->formPanel()->photoMemos();
        ASSERT_TRUE(section);
        // Outside draft mode an added photo goes to the store at once. The panel can therefore
        // close without a save and the memo is still found below.
        EXPECT_FALSE(section->isDraftMode());
        ASSERT_TRUE(processEventsUntil([&] { return section->isLoaded(); }));
        const int before = section->count();
        EXPECT_GE(before, 1);

        // The answer must be set before addPhoto, which takes its file from the dialog.
        fileDialogs->openAnswer = picture(QStringLiteral("picked.png"));
        awaitTask(section->addPhoto());
        EXPECT_EQ(section->count(), before + 1);
        // Nothing else changed: the panel closes without asking.
        closeWithButton(screen);
        ASSERT_TRUE(closed());
        const QList<ExpenseAttachment> stored = awaitTask(memos()->getByExpense(cloudId));
        ASSERT_EQ(stored.size(), before + 1);
        for (const ExpenseAttachment& memo : stored)
            EXPECT_TRUE(QFileInfo::exists(receipts + QLatin1Char('/') + memo.fileName.value_or(QString())));
    }
}

TEST_F(DesktopKeptInputTest, AChangedPaymentMethodIsAskedAboutBeforeTheDetailCloses) {
    ScopedLanguage korean(AppLanguage::Korean);
    const qint64 id = storedExpense(QStringLiteral("Cafe"), 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(id));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(processEventsUntil([&] { return form(*screen).originalExpense.has_value(); }));
    screen->markStartedEditing();
    // The choice is sent straight to the screen, without going through a payment control, so the
    // test rests on the discard question alone.
    screen->send(SelectPaymentMethod{QStringLiteral("card")});
    settle();
    closeWithButton(screen);
    ExpenseEntryDialogFrame* asked = dialog(QStringLiteral("discardChangesDialog"));
    ASSERT_TRUE(asked);
    press(asked, QStringLiteral("cancelButton"));
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(form(*screen).paymentMethodId, QStringLiteral("card"));
    // Cancelling must leave the change pending, so a second close has to ask again.
    closeWithButton(screen);
    press(dialog(QStringLiteral("discardChangesDialog")), QStringLiteral("discardButton"));
    EXPECT_TRUE(closed());
}

TEST_F(DesktopKeptInputTest, AQueueItemOffersNoPhotoMemosAndKeepsTheCategoryTheUserChose) {
    ScopedLanguage korean(AppLanguage::Korean);
    // The store's history would move a payment at "Cafe" to "기타" (only a
    // payment with an input source counts as history).
    storedExpense(QStringLiteral("Cafe"), 3000, QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                  Row{{QStringLiteral("categoryId"), QStringLiteral("other")}, {QStringLiteral("input_source"), QStringLiteral("manual")}});
    struct Case {
        const char* name;
        std::optional<QString> categoryId;
        QString wanted;
    };
    const Case cases[] = {
        {"as the AI read it, the history corrects it", std::nullopt, QStringLiteral("other")},
        {"as the user corrected it, the choice stands", QStringLiteral(" food "), QStringLiteral("food")},
        {"a chosen category that is gone, the history again", QStringLiteral("deleted"), QStringLiteral("other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedExpenseData parsed;
        parsed.store = QStringLiteral("Cafe");
        parsed.amount = 5000;
        // The name "식비" stands for "food", so a result of "other" can only have come from the
        // store's history.
        parsed.category = QStringLiteral("식비");
        parsed.categoryId = c.categoryId;
        DesktopExpenseEntryScreen* screen = openQueueItem(parsed);
        ASSERT_TRUE(screen);
        // The category is filled in after the screen opens, and an empty id means it has not been
        // settled yet.
        ASSERT_TRUE(processEventsUntil([&] { return !form(*screen).categoryId.isEmpty(); }));
        EXPECT_EQ(form(*screen).categoryId, c.wanted);
        // The item goes back to the queue with its values only.
        EXPECT_FALSE(screen->formPanel()->photoMemos());
        // The row exists but stays hidden, whereas the memo section is not created at all.
        EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("desktop_expense_photo_memo_row"))->isVisible());
        navigator->pop();
        settle();
    }
}

}  // namespace
}  // namespace quillet::test
