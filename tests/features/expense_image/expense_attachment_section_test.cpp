/*
 * Drives the strip of photo memos on an expense the way a user would, through its add tile, the
 * viewer and the delete dialog. In draft mode the section keeps file names and hands each new list
 * back through a callback; in saved mode it works on the memo store for an expense's cloud id. The
 * file dialog's answer is set before each add, and the tests then check files, callbacks, snack
 * messages, analytics and the data version.
 */
#include "image_views_test_env.h"

#include "features/expense_image/presentation/widgets/expense_attachment_section.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "widgets/snack_message.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseAttachmentSectionTest : public ImageViewsTest {
protected:
    // Draft mode comes from leaving out the cloud id and giving a callback; each list handed back
    // is kept in order, so the last one is the current state.
    ExpenseAttachmentSection* draftSection(QStringList drafts = {}) {
        ExpenseAttachmentSection::Inputs inputs;
        inputs.draftFileNames = drafts;
        inputs.onDraftsChanged = [this](QStringList names) { handedBack.push_back(names); };
        return show(new ExpenseAttachmentSection(*container, inputs, &window));
    }
    // Saved memos load after the section is built, so this waits for the load before a test counts
    // tiles. Without a cloud id the section still reports itself loaded.
    ExpenseAttachmentSection* savedSection(std::optional<QString> cloudId) {
        ExpenseAttachmentSection::Inputs inputs;
        inputs.expenseCloudId = cloudId;
        auto* section = show(new ExpenseAttachmentSection(*container, inputs, &window));
        processEventsUntil([&] { return section->isLoaded(); });
        return section;
    }
    // The window has to be shown as well, since a Qt widget is not visible while its parent is
    // hidden. The window is also the section's parent and so deletes it.
    ExpenseAttachmentSection* show(ExpenseAttachmentSection* section) {
        window.resize(600, 400);
        window.show();
        section->setGeometry(0, 0, 600, 200);
        return section;
    }
    QString snackText() { return SnackMessage::of(&window)->text(); }
    QStringList memoFiles() { return QDir(receipts).entryList({"memo_*"}, QDir::Files); }

    QWidget window;
    std::vector<QStringList> handedBack;
    // The tests compare message texts, so the language is held at English for the life of the
    // fixture.
    ScopedLanguage english{AppLanguage::English};
};

TEST_F(ExpenseAttachmentSectionTest, APickedPngIsStoredUnchangedAsAMemoJpgDraft) {
    ExpenseAttachmentSection* section = draftSection();
    EXPECT_TRUE(section->isVisible());
    EXPECT_EQ(section->count(), 0);
    EXPECT_TRUE(section->findChild<QWidget*>("expenseAttachmentAdd")->isVisible());  // the add tile alone

    dialogs->openAnswer = writeOutside("picked.png", "PNG");
    awaitTask(section->addPhoto());

    ASSERT_EQ(handedBack.size(), 1u);
    ASSERT_EQ(handedBack[0].size(), 1);
    const QString name = handedBack[0][0];
    // A random version 4 UUID between "memo_" and ".jpg"; the fixed 4 at the start of the third
    // group is the version.
    static const QRegularExpression memoName(QStringLiteral("^memo_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.jpg$"));
    EXPECT_TRUE(memoName.match(name).hasMatch()) << name.toStdString();
    // Only the name turns into .jpg; the PNG bytes are copied as they are.
    EXPECT_EQ(bytesOf(receipts + "/" + name), bytesOf(dialogs->openAnswer));
    EXPECT_EQ(section->count(), 1);
    EXPECT_FALSE(section->isBusy());
    const Json added = analytics.named("expense_attachment_added").back();
    EXPECT_EQ(added["source"], "file");
    EXPECT_EQ(added["count_after"], 1);
    EXPECT_EQ(added["draft"], true);
}

TEST_F(ExpenseAttachmentSectionTest, AFileOverTenMebibytesIsRefusedAndNothingIsStored) {
    ExpenseAttachmentSection* section = draftSection();
    const QString big = env.folder() + "/big.jpg";
    // One byte over the limit: 10 * 1024 * 1024 is 10485760, so this file has 10485761.
    ASSERT_TRUE(writeBytes(big, QByteArray(10 * 1024 * 1024 + 1, 'x')));
    dialogs->openAnswer = big;
    awaitTask(section->addPhoto());
    EXPECT_TRUE(handedBack.empty());
    EXPECT_TRUE(memoFiles().isEmpty());
    EXPECT_EQ(snackText(), "Couldn't attach the photo");
    EXPECT_FALSE(section->isBusy());

    // An empty answer is how the dialog reports a cancel, and it must not hand back any names.
    dialogs->openAnswer.clear();  // cancelled
    awaitTask(section->addPhoto());
    EXPECT_TRUE(handedBack.empty());
}

TEST_F(ExpenseAttachmentSectionTest, AtTenMemosTheAddTileOnlyShowsTheLimit) {
    QStringList drafts;
    // Names alone are enough here, because the limit goes by the number of drafts and the files
    // are never written.
    for (int i = 0; i < 10; ++i) drafts << QStringLiteral("memo_%1.jpg").arg(i);
    ExpenseAttachmentSection* section = draftSection(drafts);
    EXPECT_TRUE(section->findChild<QWidget*>("expenseAttachmentAdd")->isVisible());
    dialogs->openAnswer = writeOutside("picked.png");
    awaitTask(section->addPhoto());
    // The limit is checked before the dialog opens, so the user is not asked to pick a photo that
    // would be turned down.
    EXPECT_EQ(dialogs->opened, 0);
    EXPECT_EQ(snackText(), "You can attach up to 10 photo memos");
    EXPECT_TRUE(handedBack.empty());
}

TEST_F(ExpenseAttachmentSectionTest, SavedModeWithoutACloudIdShowsNothing) {
    ExpenseAttachmentSection* section = savedSection(std::nullopt);
    EXPECT_TRUE(section->isLoaded());
    // The section hides itself completely, add tile included, because there is no expense to
    // attach a memo to.
    EXPECT_FALSE(section->isVisible());
}

TEST_F(ExpenseAttachmentSectionTest, SavedModeAddsToTheStoreAndDeletesThroughTheViewer) {
    addMemo("expense-1", "memo_old.jpg");
    ExpenseAttachmentSection* section = savedSection(QStringLiteral("expense-1"));
    ASSERT_EQ(section->count(), 1);
    // The picture arrives after the tile, so finding the tile does not yet mean it has an image.
    ASSERT_TRUE(processEventsUntil([&] { return section->tileAt(0)->hasImage(); }));

    const int versionBefore = dataVersion();
    dialogs->openAnswer = writeOutside("picked.png");
    awaitTask(section->addPhoto());
    EXPECT_EQ(section->count(), 2);
    EXPECT_EQ(awaitTask(memoStore().getByExpense("expense-1")).size(), 2);
    EXPECT_EQ(analytics.named("expense_attachment_added").back()["draft"], false);
    // A saved memo raises the data version once, which is how other views learn of the change.
    EXPECT_EQ(dataVersion(), versionBefore + 1);

    // Index 1 is the photo just added, since the older memo comes first.
    section->openViewerAt(1);
    ExpenseImageViewerScreen* viewer = section->viewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->currentIndex(), 1);
    // Started and not awaited: the task cannot finish until the dialog is answered, and the click
    // that answers it comes further down in this same test.
    auto deleting = startTask(viewer->confirmDelete());
    DeleteConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<DeleteConfirmDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel*>("delete_confirm_message")->text(),
              "Delete this photo memo? The cloud copy will also be deleted.");
    dialog->findChild<QPushButton*>("delete_confirm_delete")->click();
    ASSERT_TRUE(processEventsUntil([&] { return deleting->done; }));
    EXPECT_EQ(section->count(), 1);
    EXPECT_EQ(awaitTask(memoStore().getByExpense("expense-1")).size(), 1);
    // One step for the add and one for the delete.
    EXPECT_EQ(dataVersion(), versionBefore + 2);
    EXPECT_EQ(analytics.named("expense_image_deleted").back()["kind"], "attachment");
}

TEST_F(ExpenseAttachmentSectionTest, DeletingADraftInTheViewerRemovesItsFileAndName) {
    writePicture("memo_a.jpg");
    writePicture("memo_b.jpg");
    ExpenseAttachmentSection* section = draftSection({"memo_a.jpg", "memo_b.jpg"});
    section->openViewerAt(0);
    // A draft goes through the same viewer and confirmation as a saved memo, so the task again has
    // to run while the test presses the button.
    auto deleting = startTask(section->viewer()->confirmDelete());
    DeleteConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<DeleteConfirmDialog*>()) != nullptr; }));
    dialog->findChild<QPushButton*>("delete_confirm_delete")->click();
    ASSERT_TRUE(processEventsUntil([&] { return deleting->done; }));
    // The chosen draft's file goes at once, without waiting for the expense to be saved, and the
    // other draft's file stays.
    EXPECT_FALSE(QFile::exists(receipts + "/memo_a.jpg"));
    EXPECT_TRUE(QFile::exists(receipts + "/memo_b.jpg"));
    ASSERT_FALSE(handedBack.empty());
    // The owner of the drafts and the section itself have to end up with the same shortened list.
    EXPECT_EQ(handedBack.back(), QStringList({"memo_b.jpg"}));
    EXPECT_EQ(section->draftFileNames(), QStringList({"memo_b.jpg"}));
}

}  // namespace
}  // namespace quillet::test
