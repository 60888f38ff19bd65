/*
 * Exercises the expense entry form when it edits an item of a queue, from the plain mapping
 * functions up to the whole screen. The first two tests call queueEditEntryData,
 * queueEditEntryCategoryName and queueEditLayout with plain values and need no widgets. The
 * QueueEditScreenTest cases open the screen with queueInputs(), drive it through startEditing, key
 * presses and picks, and read back widget geometry or the value the screen closed with. A few
 * cases on the base fixture cover purchase items, scrolling and the date rows of the ordinary
 * form. Screen tests call settle() between an action and the look at its outcome.
 */
#include "entry_screen_test_env.h"

#include "features/expense/presentation/entry/entry_sources_section.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense/presentation/expense_entry_queue_edit.h"
#include "features/expense/presentation/widgets/purchase_item_editor.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "support/log_capture.h"
#include "support/scoped_language.h"

#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace quillet::test {
namespace {

using namespace expense_entry;
using Steps = EntryStepController;

// Has a store, an amount and a date but no chosen category, so a test sets categoryId itself. The
// single-digit month, day, hour and minute make zero padding visible: 9 March, 8:05 has to come
// out as "2026-03-09" and "08:05".
ExpenseEntryReady readyForm() {
    ExpenseEntryReady form;
    form.store = QStringLiteral("Bakery");
    form.amount = 12000;
    form.date = QDateTime(QDate(2026, 3, 9), QTime(8, 5));
    form.categories = {Category{QStringLiteral("food"), QStringLiteral("식비")}, Category{QStringLiteral("other"), QStringLiteral("기타")}};
    return form;
}

TEST(QueueEditEntryData, TheResultMapsTheFormAsTheQueueReadsIt) {
    ScopedLanguage english(AppLanguage::English);
    // No items, no memo, no payment method: none in those fields.
    ExpenseEntryReady form = readyForm();
    form.categoryId = QStringLiteral("food");
    // A default context stands for the main ledger: the kind comes out as "personal" without a
    // shared ledger id, and the category name is looked up in the form's own categories, "food"
    // giving 식비.
    ParsedExpenseData data = queueEditEntryData(form, QueueEditEntryContext{});
    EXPECT_EQ(data.store, QStringLiteral("Bakery"));
    EXPECT_DOUBLE_EQ(data.amount, 12000);
    EXPECT_EQ(data.category, QStringLiteral("식비"));
    EXPECT_EQ(data.date, QStringLiteral("2026-03-09"));
    EXPECT_EQ(data.time, QStringLiteral("08:05"));
    // Fields left out have to be empty optionals, so that a reader of the result can tell "nothing
    // entered" from an empty value.
    EXPECT_FALSE(data.purchaseItems.has_value());
    EXPECT_FALSE(data.memo.has_value());
    EXPECT_FALSE(data.paymentMethodId.has_value());
    EXPECT_EQ(data.ledgerKind, QStringLiteral("personal"));
    EXPECT_FALSE(data.sharedLedgerId.has_value());

    // A method the ledger still knows goes along; one it forgot does not.
    PaymentMethodEntity card;
    card.id = QStringLiteral("pm-1");
    card.name = QStringLiteral("Card");
    QueueEditEntryContext withMethods;
    // The resolver knows pm-1 alone, so the later "pm-gone" fails the lookup and the result
    // carries no id instead of a dangling one.
    withMethods.paymentMethods = PaymentMethodResolver({card});
    form.paymentMethodId = QStringLiteral("pm-1");
    form.memo = QStringLiteral("note");
    EXPECT_EQ(queueEditEntryData(form, withMethods).paymentMethodId, QStringLiteral("pm-1"));
    EXPECT_EQ(queueEditEntryData(form, withMethods).memo, QStringLiteral("note"));
    form.paymentMethodId = QStringLiteral("pm-gone");
    EXPECT_FALSE(queueEditEntryData(form, withMethods).paymentMethodId.has_value());

    // A shared ledger: the loaded category's name, else the draft's name for the same one, else "Other".
    QueueEditEntryContext shared;
    // This context has neither loaded categories nor a draft yet, so the lookup of sc-1 runs
    // through to the fallback name. That name is translated, which is why the test pins the
    // language to English.
    shared.ledger = LedgerRef::shared(QStringLiteral("g-1"));
    form.categoryId = QStringLiteral("sc-1");
    EXPECT_EQ(queueEditEntryData(form, shared).ledgerKind, QStringLiteral("shared"));
    EXPECT_EQ(queueEditEntryData(form, shared).sharedLedgerId, QStringLiteral("g-1"));
    EXPECT_EQ(queueEditEntryCategoryName(form, shared), QStringLiteral("Other"));
    ParsedExpenseData draft;
    draft.ledgerKind = QStringLiteral("shared");
    draft.categoryId = QStringLiteral("sc-1");
    draft.category = QStringLiteral("Groceries");
    shared.parsedData = draft;
    EXPECT_EQ(queueEditEntryCategoryName(form, shared), QStringLiteral("Groceries"));
    SharedCategory loaded;
    loaded.id = QStringLiteral("sc-1");
    loaded.name = QStringLiteral("Market");
    // The draft stays in place here, so Market winning over Groceries proves the order of the two
    // sources and not just that the lookup works.
    shared.loadedSharedCategories = QList<SharedCategory>{loaded};
    EXPECT_EQ(queueEditEntryCategoryName(form, shared), QStringLiteral("Market"));
}

TEST(QueueEditEntryLayout, AnOpenPanelCoversTheSaveBar) {
    // The first argument is the height of an open panel, the second that of the system keyboard.
    // With neither open the bottom padding includes the save bar's height, so the last card can be
    // scrolled clear of the bar.
    const QueueEditLayout closed = queueEditLayout(0, 0, 0);
    EXPECT_TRUE(closed.saveBarVisible);
    EXPECT_DOUBLE_EQ(closed.bottomPadding, kQueueEditSaveBarHeight + 16);
    const QueueEditLayout keypad = queueEditLayout(300, 0, 0);
    // With the bar hidden the padding falls back to the plain 16; the bar's height left in it
    // would show as an empty gap above the panel.
    EXPECT_FALSE(keypad.saveBarVisible);
    EXPECT_DOUBLE_EQ(keypad.bottomEdge, 300);
    EXPECT_DOUBLE_EQ(keypad.bottomPadding, 16);
    const QueueEditLayout typing = queueEditLayout(0, 280, 0);  // the system keyboard, no panel
    // Unlike a panel, the keyboard leaves the bar visible, yet the padding still drops to 16.
    // Whether the bar shows therefore does not decide the padding by itself.
    EXPECT_TRUE(typing.saveBarVisible);
    EXPECT_DOUBLE_EQ(typing.bottomEdge, 280);
    EXPECT_DOUBLE_EQ(typing.bottomPadding, 16);
}

class QueueEditScreenTest : public EntryScreenTest {
protected:
    // The draft has a store but an amount of 0 and no category, so the form opens incomplete and
    // the save button has something to wait for. Each call returns a fresh copy, which a test may
    // change before it opens the screen.
    ExpenseEntryScreenInputs queueInputs() {
        ExpenseEntryScreenInputs inputs;
        inputs.queueEditMode = true;
        inputs.batchItemId = QStringLiteral("batch-3");
        ParsedExpenseData parsed;
        parsed.store = QStringLiteral("Bakery");
        parsed.amount = 0;
        inputs.parsedData = parsed;
        inputs.fromNotification = true;
        return inputs;
    }
    // Looks the bar up by name on each call; a pointer kept in the fixture would dangle once a
    // test resets the screen.
    QWidget* saveBar() const { return child<QWidget>("expense_entry_queue_save_bar"); }
};

TEST_F(QueueEditScreenTest, TheSaveBarSitsUnderTheCardsAndAnOpenKeypadCoversIt) {
    open(queueInputs());
    ASSERT_NE(saveBar(), nullptr);
    auto* save = child<QPushButton>("expense_entry_save_button");
    ASSERT_NE(save, nullptr);
    // The button has to live inside the bar, since hiding the bar behind a keypad must take the
    // button with it.
    EXPECT_EQ(save->parentWidget(), saveBar());
    // Read from a notification without an image: the source card on top.
    ASSERT_NE(screen->sourcesSection(), nullptr);
    EXPECT_NE(screen->sourcesSection()->findChild<QWidget*>(QStringLiteral("entry_source_info_card")), nullptr);
    EXPECT_EQ(screen->sourcesSection()->findChild<QWidget*>(QStringLiteral("entry_receipt_preview_card")), nullptr);
    // What the other modes show and this one does not.
    EXPECT_FALSE(child<QWidget>("expense_entry_fixed_expense_row")->isVisible());
    EXPECT_FALSE(child<QWidget>("expense_entry_installment_chip")->isVisible());
    EXPECT_FALSE(child<QWidget>("expense_entry_error_box")->isVisible());
    // Photo memos would not travel back to the queue with the item.
    EXPECT_FALSE(child<QWidget>("expense_entry_attachment_host")->isVisible());
    // The host exists and is only hidden, while the section it would hold is not created at all,
    // so the lookup finds nothing.
    EXPECT_EQ(child<QWidget>("expenseAttachmentSection"), nullptr);

    // Closes whatever step the form opened on; a panel left open would hide the bar and fail the
    // checks that follow.
    screen->startEditing(Steps::kNone);
    settle();
    EXPECT_TRUE(saveBar()->isVisible());
    EXPECT_FALSE(save->isEnabled());  // no amount, no category
    auto* scroll = child<QScrollArea>("expense_entry_scroll");
    // The same number as queueEditLayout(0, 0, 0) gives, now read from the real layout. Layout
    // margins are whole pixels, hence the cast.
    EXPECT_EQ(scroll->widget()->layout()->contentsMargins().bottom(), int(kQueueEditSaveBarHeight) + 16);
    // geometry() is in the parent's coordinates and rect() is the parent's own area, so equal
    // bottoms mean that the bar sits flush with the lower edge.
    EXPECT_EQ(saveBar()->geometry().bottom(), saveBar()->parentWidget()->rect().bottom());

    screen->startEditing(Steps::kAmount, 0);
    settle();
    EXPECT_FALSE(saveBar()->isVisible());
    EXPECT_EQ(scroll->widget()->layout()->contentsMargins().bottom(), 16);
    // The cards end above the keypad.
    const QWidget* panel = child<QWidget>("expense_entry_panel_host");
    // Each geometry is relative to its own parent, so this comparison holds as long as the scroll
    // area and the panel host share one.
    EXPECT_LE(scroll->geometry().bottom(), panel->geometry().top());

    screen->pressAmountKey(QStringLiteral("5"));
    screen->pressAmountKey(QStringLiteral("done"));  // closes the panel in this mode
    settle();
    // The ordinary form goes on to kTextInput after the amount; here no next step opens and the
    // bar comes back.
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    EXPECT_TRUE(saveBar()->isVisible());
    // Nor does a pick lead on to the amount step, as it would in the ordinary form. With the store
    // from the draft, the amount 5 and now a category, the button turns enabled.
    screen->pickCategory(QStringLiteral("food"));
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(QueueEditScreenTest, SavingHandsTheItemBackAndStoresNothing) {
    open(queueInputs());
    fill(QStringLiteral("Bakery"), 5000, QStringLiteral("cafe"));
    // Counted before saving, because this mode must leave the expenses table as it was: the edited
    // item travels in the close result instead.
    const int rows = expenseRows();
    awaitTask(screen->onSaveTapped());
    settle();
    ASSERT_EQ(closedWith.size(), 1u);
    const QVariantMap result = closedWith.front().toMap();
    // QVariantMap keeps its keys sorted, so this compares the exact set of keys in alphabetical
    // order. A key added to the result fails here even when the other two are intact.
    EXPECT_EQ(result.keys(), (QStringList{QStringLiteral("batchItemId"), QStringLiteral("updatedData")}));
    EXPECT_EQ(result.value(QStringLiteral("batchItemId")).toString(), QStringLiteral("batch-3"));
    const ParsedExpenseData data = result.value(QStringLiteral("updatedData")).value<ParsedExpenseData>();
    EXPECT_DOUBLE_EQ(data.amount, 5000);
    // The form was filled with the id "cafe" while the result holds the category's name.
    EXPECT_EQ(data.category, QStringLiteral("카페"));
    EXPECT_EQ(expenseRows(), rows);

    // Without a batch item id only a log line.
    screen.reset();
    // The first screen's result is still in here and would fail the check for emptiness below.
    closedWith.clear();
    ExpenseEntryScreenInputs noId = queueInputs();
    noId.batchItemId.reset();
    open(noId);
    fill(QStringLiteral("Bakery"), 5000);
    // Capturing starts only after the form is filled, so the line found comes from the save and
    // not from opening the screen.
    LogCapture log;
    awaitTask(screen->onSaveTapped());
    EXPECT_TRUE(closedWith.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Error: batchItemId is null in queueEditMode")));
}

TEST_F(EntryScreenTest, PurchaseItemsCommitATypedAmountFirstAndTheKeypadFollowsTheItems) {
    open();
    PurchaseItemEditor* editor = screen->purchaseItemEditor();
    ASSERT_NE(editor, nullptr);
    // The unit price is typed on the screen's keypad and not in the editor, so the two have to
    // agree on which step is open and which row it belongs to.
    EXPECT_TRUE(editor->usesOwnerKeypad());

    // An empty form: an item of 5,000 makes the amount 5,000, and the keypad shows it.
    screen->startEditing(Steps::kAmount, 0);
    settle();
    // A PurchaseItem lists name, quantity, unit price and total: one Bread at 5000 makes 5000. The
    // amount keypad is already open with 0, so it has to pick up an amount that changed beneath
    // it.
    screen->handlePurchaseItemsChanged({PurchaseItem{QStringLiteral("Bread"), 1, 5000, 5000}});
    settle();
    EXPECT_EQ(form().amount, 5000);
    EXPECT_EQ(screen->amountKeypad().keypadAmount, 5000);

    // The unit-price keypad: the name confirmed, 2.5 seeds 3, "done" completes the row.
    sendIntent(SetPurchaseItems{{PurchaseItem{QStringLiteral("Gum"), 2, 2.5, 5}}});
    editor->showEditForm(0);
    settle();
    editor->nameField()->setText(QStringLiteral("Gum"));
    // Confirming the name is what opens the unit-price step. Emitting the signal directly leaves
    // out key delivery and focus, so the test does not depend on an active window.
    emit editor->nameField()->returnPressed();
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kUnitPrice);
    // The seed is the unit price rounded to a whole number: 2.5 goes up to 3, while the 1.4
    // further down gives 1.
    EXPECT_EQ(screen->unitPriceKeypad().value, 3);
    // The first key replaces the seed instead of extending it: "4" over a seed of 3 has to give 4,
    // not 34.
    screen->pressUnitPriceKey(QStringLiteral("4"));
    screen->pressUnitPriceKey(QStringLiteral("done"));
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    ASSERT_EQ(form().items.size(), 1);
    EXPECT_DOUBLE_EQ(form().items[0].unitPrice, 4);
    // The total is worked out anew from the quantity: 2 pieces at 4 make 8, in place of the old 5.
    EXPECT_DOUBLE_EQ(form().items[0].totalPrice, 8);

    // Hiding the item form while the keypad is open closes it.
    editor->showAddForm();
    settle();
    screen->startEditing(Steps::kUnitPrice);
    settle();
    editor->hideForm();
    settle();
    EXPECT_EQ(screen->steps().activeStep(), Steps::kNone);
    // The value goes back to 0 together with the step, so nothing typed for this item is left for
    // the next one.
    EXPECT_EQ(screen->unitPriceKeypad().value, 0);

    // The seed depends on the row being edited: none while an item is being added, the rounded
    // price for a row that exists, and none again for index 1 in a list of one.
    EXPECT_EQ(entry_form::unitPriceSeed(form().items, std::nullopt), std::nullopt);
    EXPECT_EQ(entry_form::unitPriceSeed({PurchaseItem{QStringLiteral("a"), 1, 1.4, 1.4}}, 0), 1);
    EXPECT_EQ(entry_form::unitPriceSeed({PurchaseItem{QStringLiteral("a"), 1, 1.4, 1.4}}, 1), std::nullopt);
}

TEST_F(EntryScreenTest, TypingAnAmountThenAddingAnItemKeepsThatAmount) {
    open();
    screen->startEditing(Steps::kAmount, 0);
    // The keys go through the keypad, so 1, 2 and 000 make an amount of 12000 that counts as
    // typed. "done" is not pressed, so the keypad is still open when the item arrives.
    for (const char* key : {"1", "2", "000"}) screen->pressAmountKey(QString::fromLatin1(key));
    settle();
    screen->handlePurchaseItemsChanged({PurchaseItem{QStringLiteral("Lunch"), 1, 12000, 12000}});
    settle();
    // The item totals 12000 as well, so this check alone cannot tell a typed amount from one taken
    // over from the items. The check after the removal can, as an amount that followed the items
    // would change with the empty list.
    EXPECT_EQ(form().amount, 12000);
    // Removing it never makes the amount follow.
    screen->handlePurchaseItemsChanged({});
    settle();
    EXPECT_EQ(form().amount, 12000);
}

TEST_F(EntryScreenTest, TheActiveRowGlidesToTheMiddleOnceForEachNewStep) {
    open();
    // Low enough for the cards to overflow; without a scroll range the glide would have nothing to
    // move.
    screen->resize(480, 560);
    settle();
    auto* scroll = child<QScrollArea>("expense_entry_scroll");
    QScrollBar* bar = scroll->verticalScrollBar();
    // The glide takes 250 ms of real time; a loaded machine may need longer
    // to run it to its end.
    const auto glideOver = [bar] {
        // The plain wait comes first because a glide may not have started yet: polling at once
        // could find nothing running and report the end too early.
        QTest::qWait(320);
        return test::processEventsUntil([bar] {
            // A finished animation that has deleted itself leaves no child behind, so an empty
            // list counts as over too.
            for (const QPropertyAnimation* glide : bar->findChildren<QPropertyAnimation*>())
                if (glide->state() != QAbstractAnimation::Stopped) return false;
            return true;
        });
    };
    bar->setValue(0);
    screen->startEditing(Steps::kAmount, 0);
    settle();
    ASSERT_TRUE(glideOver());
    // Asserted ahead of the position: with a maximum of 0 the bar could not leave 0, and the
    // failure would look like a missing glide.
    ASSERT_GT(bar->maximum(), 0);
    const int glided = bar->value();
    EXPECT_GT(glided, 0);
    // The same step again, or a step without a row of its own: no scrolling.
    bar->setValue(0);
    // The bar was put back to 0 by hand, so an unwanted second glide to the same row would show as
    // a value above 0, and glideOver() gives it the time to do so.
    screen->startEditing(Steps::kAmount, 0);
    settle();
    ASSERT_TRUE(glideOver());
    EXPECT_EQ(bar->value(), 0);
    screen->startEditing(Steps::kUnitPrice);
    settle();
    ASSERT_TRUE(glideOver());
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(EntryScreenTest, TheDateRowGivesWayToThePaymentDayRowAndBack) {
    open();
    auto* host = child<QWidget>("expense_entry_date_rows");
    auto* paymentDay = child<QWidget>("expense_entry_payment_day_field");
    ASSERT_NE(host, nullptr);
    sendIntent(ToggleRegisterAsFixedExpense{true});
    // The incoming row shows at once. On the way back the outgoing row is checked only after the
    // wait, as it may stay visible during the change.
    EXPECT_TRUE(paymentDay->isVisible());
    QTest::qWait(260);
    // QWIDGETSIZE_MAX is Qt's value for "no limit". A height limit left over from the change would
    // clip the rows later on.
    EXPECT_EQ(host->maximumHeight(), QWIDGETSIZE_MAX);
    sendIntent(ToggleRegisterAsFixedExpense{false});
    QTest::qWait(260);
    EXPECT_FALSE(paymentDay->isVisible());
    EXPECT_TRUE(child<QWidget>("expense_entry_date_field")->isVisible());
}

TEST_F(QueueEditScreenTest, AnItemWithAnImageShowsThePreviewCardInstead) {
    ExpenseEntryScreenInputs inputs = queueInputs();
    // The test writes no file at this path: the choice of card rests on imagePath being set, not
    // on the picture loading. The inputs still say fromNotification, so the image takes precedence
    // over it.
    inputs.imagePath = env.folder() + QStringLiteral("/receipt.jpg");
    open(inputs);
    EXPECT_NE(screen->sourcesSection()->findChild<QWidget*>(QStringLiteral("entry_receipt_preview_card")), nullptr);
    EXPECT_EQ(screen->sourcesSection()->findChild<QWidget*>(QStringLiteral("entry_source_info_card")), nullptr);
}

// Renders the queue-edit form with the keypad closed and open, and the
// sources viewer, in the three languages, for a person to look at.
TEST_F(QueueEditScreenTest, ScreenshotsOfQueueEditModeAndTheSourcesViewer) {
    // Relative to the working directory, so where the pictures land depends on where the test is
    // started. mkpath also succeeds when the folder exists.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/entry_screen"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, languageCode] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        // The screen goes before the container it works on, and both are made anew for each
        // language, so no text built under the previous one is carried over.
        screen.reset();
        container.reset();
        ExpenseEntryScreenInputs inputs = queueInputs();
        inputs.ocrText = QStringLiteral("[Bank] Card 12,000 Bakery 08:05");
        inputs.notificationAppName = QStringLiteral("Bank");
        inputs.sourceType = PaymentSourceType::autoNotification;
        inputs.linkedSources = QList<LinkedSource>{};
        open(inputs);
        fill(QStringLiteral("Bakery"), 12000);
        screen->startEditing(Steps::kNone);
        settle();
        const QString code = QString::fromLatin1(languageCode);
        ASSERT_TRUE(screen->grab().save(QStringLiteral("%1/queue_edit_%2.png").arg(folder, code)));
        screen->startEditing(Steps::kAmount, 12000);
        settle();
        ASSERT_TRUE(screen->grab().save(QStringLiteral("%1/queue_edit_keypad_%2.png").arg(folder, code)));
        screen->sourcesSection()->showSourcesFullScreen();
        settle();
        EntrySourcesViewer* viewer = screen->sourcesSection()->sourcesViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->grab().save(QStringLiteral("%1/sources_viewer_%2.png").arg(folder, code)));
        viewer->closeViewer();
        settle();

        // Photos and a notification: the tabbed viewer on its photo tab.
        QImage picture(300, 420, QImage::Format_RGB32);
        picture.fill(QColor(0x5E, 0xEA, 0xD4));
        const QString first = env.folder() + QStringLiteral("/source_1.png");
        const QString second = env.folder() + QStringLiteral("/source_2.png");
        ASSERT_TRUE(picture.save(first) && picture.save(second));
        // Built directly and not through the sources section. Each source lists its type, image
        // path, text and app name: two photos without text, and a notification without a path.
        EntrySourcesViewer tabbed({{PaymentSourceType::camera, first, {}, {}},
                                   {PaymentSourceType::gallery, second, {}, {}},
                                   {PaymentSourceType::autoNotification, {}, *inputs.ocrText, QStringLiteral("Bank")}});
        tabbed.resize(480, 900);
        tabbed.show();
        // The photo may not be there right after show(), so the grab waits for it, at most 200
        // rounds of 5 ms or about one second.
        for (int i = 0; i < 200 && !tabbed.photoPage(0)->hasImage(); ++i) QTest::qWait(5);
        ASSERT_TRUE(tabbed.grab().save(QStringLiteral("%1/sources_viewer_photos_%2.png").arg(folder, code)));
    }
}

}  // namespace
}  // namespace quillet::test
