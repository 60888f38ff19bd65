/*
 * Builds real widgets over a test container, waits until their pictures are in, and saves grabs of
 * them as PNG files, one pair per language. Expenses and memo rows are prepared once in the
 * database and the receipts folder. Each pass of the language loop then makes a new container,
 * lays out a page of cards, text sections, draft memos and a list strip, and grabs it. The same
 * strip is then moved to a second window, where it opens the viewer for the other grab. Apart from
 * the waits, only the saving of the files is checked; how they look is left to a person.
 */
#include "image_views_test_env.h"

#include "features/expense_image/presentation/widgets/expense_attachment_section.h"
#include "features/expense_image/presentation/widgets/expense_image_section.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"
#include "features/expense/presentation/widgets/expense_original_text_section.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Renders the receipt card in its states, the photo-memo row, a list strip
// and the viewer in the three languages, so that a person can look at them
// under the build folder.
class ImageViewsScreenshotTest : public ImageViewsTest {
protected:
    std::vector<Override> extraOverrides() override {
        // The card's spinner: one lookup that waits on the product clock.
        return {expenseImageLookupProvider.overrideWithValue(ExpenseImageLookup{
            [](ExpenseImageRef image) -> QCoro::Task<std::optional<QString>> {
                // The fixture's clock is fixed and this test never advances it, so a path ending
                // in slow.jpg stays in its lookup and the card keeps its spinner for the grab.
                if (image.imageValue && image.imageValue->endsWith("slow.jpg")) co_await delay(60'000);
                // A path whose file does not exist gives nullopt, which is how gone.jpg reaches
                // the cards as a missing picture.
                const std::optional<QString> path = ExpenseImagePathHelper::resolve(image.imageValue);
                if (path && QFile::exists(*path)) co_return path;
                co_return std::nullopt;
            },
            [](ExpenseImageRef image) -> QCoro::Task<std::optional<QString>> {
                // The same lookup without the wait, so slow.jpg simply comes back as missing here.
                const std::optional<QString> path = ExpenseImagePathHelper::resolve(image.imageValue);
                if (path && QFile::exists(*path)) co_return path;
                co_return std::nullopt;
            }})};
    }
    // A receipt-like picture: white paper with dark lines.
    QString writeReceipt(const QString& name, QColor tint) {
        QImage image(QSize(600, 800), QImage::Format_RGB32);
        image.fill(QColor(0xF4, 0xF1, 0xEA));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 600, 90), tint);
        // Line widths vary with y: 140 gives 300, 188 gives 420, 236 gives 340. The widest is 460,
        // which ends at x = 520, inside the 600 pixel paper.
        for (int y = 140; y < 760; y += 48) painter.fillRect(QRect(60, y, 300 + (y % 5) * 40, 14), QColor(0x55, 0x55, 0x55));
        // Painting has to be finished before the image is encoded below.
        painter.end();
        const QString path = receipts + "/" + name;
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
};

TEST_F(ImageViewsScreenshotTest, RendersTheSectionsTheStripAndTheViewer) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/image_views"));
    // mkpath also succeeds when the folder is already there, so a later run writes over the
    // earlier pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    // The push service outlives the containers made in the loop, so the session is set once for
    // all languages.
    push->setSessionActive(true, QStringLiteral("user-1"));
    // storedExpense inserts and reads back, so this copy has the cloudId that the memos below are
    // attached to.
    Expense uploaded = storedExpense(QString::fromUtf8("동네/마트:1호점"), 4500.4, writeReceipt("receipt.jpg", QColor(0x00, 0xB4, 0xB4)));
    uploaded.memo = QString::fromUtf8("장보기");
    // 10 days and 3 hours before the fixed clock: 20 March 15:00 becomes 10 March 12:00. This and
    // the memo are set on the copy in memory only, not in the database.
    uploaded.imageUploadedAt = Instant::fromDateTime(clock.now().addSecs(-(10 * 24 + 3) * 3600));
    QStringList memoNames;
    const QColor tints[] = {QColor(0xF5, 0x9E, 0x0B), QColor(0x22, 0xC5, 0x5E), QColor(0xEF, 0x44, 0x44), QColor(0x63, 0x66, 0xF1)};
    for (int i = 0; i < 4; ++i) {
        memoNames << QStringLiteral("memo_%1.jpg").arg(i);
        writeReceipt(memoNames.last(), tints[i]);
        awaitTask(memoStore().insert(*uploaded.cloudId, memoNames.last()));
    }
    // No file is written for slow.jpg or gone.jpg. The three variants differ from the stored
    // expense only in their image fields.
    Expense slow = uploaded;
    slow.imagePath = receipts + "/slow.jpg";
    Expense expired = uploaded;
    expired.imagePath = receipts + "/gone.jpg";
    expired.imagePurgedAt = Instant::fromDateTime(clock.now().addDays(-2));
    // The file is missing as in the expired case, but with no purge time to explain it.
    Expense broken = expired;
    broken.imagePurgedAt.reset();
    broken.imageUploadedAt = Instant::fromDateTime(clock.now().addDays(-3));

    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        // The page of the previous pass is already destroyed here, so no widget still refers to
        // the container being replaced.
        makeContainer();
        QWidget page;
        page.setObjectName("screenshotPage");
        // The selector names the page itself, so the background rule does not spread to the child
        // widgets.
        page.setStyleSheet("#screenshotPage { background: palette(window); }");
        page.resize(420, 860);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        QList<ExpenseImageSection*> cards;
        // The order matters: the wait below takes cards[1] to be the uploaded receipt.
        for (const Expense& expense : {slow, uploaded, expired, broken}) {
            cards << new ExpenseImageSection(*container, expense, [] {}, std::nullopt, {}, &page);
            column->addWidget(cards.last());
        }
        column->addWidget(new ExpenseOriginalTextSection(QString::fromUtf8("GS25 역삼점\n카드승인 4,500원"), &page));
        auto* expanded = new ExpenseOriginalTextSection(QString::fromUtf8("동네마트 1호점\n합계 4,500"), &page);
        expanded->setExpanded(true);
        column->addWidget(expanded);
        ExpenseAttachmentSection::Inputs drafts;
        drafts.draftFileNames = memoNames.mid(0, 3);
        auto* memos = new ExpenseAttachmentSection(*container, drafts, &page);
        column->addWidget(memos);
        auto* strip = new ExpenseListImageThumb(*container, uploaded, std::nullopt, 56, &page);
        column->addWidget(strip);
        column->addStretch(1);
        page.show();
        strip->refresh();
        // The expense has a receipt and four memos, yet the strip is expected to hold three tiles.
        // Waiting for the last tile of both strip and drafts keeps half-loaded rows out of the
        // grab.
        ASSERT_TRUE(processEventsUntil([&] {
            return cards[1]->shown() == ExpenseImageSection::Shown::thumbnail && strip->tileCount() == 3 &&
                   strip->tileAt(2)->hasImage() && memos->tileAt(2) && memos->tileAt(2)->hasImage();
        }));
        // The predicate is never true, so events are processed for the whole span and the result
        // is ignored.
        processEventsUntil([] { return false; }, 300);  // thumbnails decode on workers
        ASSERT_TRUE(page.grab().save(QStringLiteral("%1/sections_%2.png").arg(folder, QString::fromLatin1(code))));

        QWidget window;
        window.resize(900, 640);
        window.show();
        // The page has been grabbed by now, so the strip can leave it. It goes under the window
        // first, so that the viewer it opens is part of the window's grab.
        strip->setParent(&window);
        strip->openViewer(0);
        ExpenseImageViewerScreen* viewer = strip->viewer();
        ASSERT_TRUE(viewer);
        ASSERT_TRUE(processEventsUntil([&] { return viewer->pageAt(0)->hasImage(); }));
        ASSERT_TRUE(window.grab().save(QStringLiteral("%1/viewer_%2.png").arg(folder, QString::fromLatin1(code))));
        // The strip is taken from the window and deleted by hand, ahead of the viewer, while the
        // container it was built with still exists.
        strip->setParent(nullptr);
        delete strip;
        delete viewer;
    }
}

}  // namespace
}  // namespace quillet::test
