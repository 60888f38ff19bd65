/*
 * Checks how a share card view becomes a PNG file in a capture folder, and what happens to files
 * already there. The fixture points the service at a temporary folder and fixes the time, which
 * the file name carries. The first test looks at the image itself; the second captures twice and
 * then swaps the folder for a link, to pin down what a capture may delete or write.
 */
#include "features/share_card/presentation/widgets/share_card_capture_service.h"

#include "features/share_card/data/share_card_capture_folder.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class ShareCardCaptureTest : public ::testing::Test {
protected:
    // Each call gives a new service, so a later capture can learn of an earlier one just from the
    // folder on disk.
    ShareCardCaptureService service() {
        ShareCardCaptureOperations operations;
        operations.temporaryFolder = [this] { return temp.path(); };
        return ShareCardCaptureService(operations);
    }
    QString folder() const { return temp.file(ShareCardCaptureFolder::folderName()); }

    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    test::TempDir temp;
    ShareCard card = ShareCard::of(NoSpendCardData{QStringLiteral("3/1 ~ 3/10"), true, 4, 10});
};

TEST_F(ShareCardCaptureTest, WritesAPngOfThreePixelsAPointThatIsNotBlank) {
    // The card is 360 points wide and 360 or 640 high; at three pixels a point that gives 1080 by
    // 1080 and 1080 by 1920.
    for (const auto& [ratio, size] : {std::pair{ShareCardRatio::square, QSize(1080, 1080)}, std::pair{ShareCardRatio::story, QSize(1080, 1920)}}) {
        ShareCardView view(card, ratio);
        view.setDisplayScale(0.5);  // shown small on the sheet, captured whole
        const Result<QString> path = test::awaitTask(service().capturePng(&view, QStringLiteral("no_spend")));
        ASSERT_TRUE(path) << path.message().toStdString();
        EXPECT_EQ(QFileInfo(path.value()).fileName(),
                  QStringLiteral("tallibo_no_spend_%1.png").arg(clock.now().toMSecsSinceEpoch()));
        const QImage image(path.value());
        EXPECT_EQ(image.size(), size);
        // The loops below look at every third pixel in both directions, so the square image gives
        // 360 x 360 samples. A blank image would give no teal at all.
        const QColor teal(0xFF00B4B4);
        int tealPixels = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixelColor(x, y) == teal) ++tealPixels;
        EXPECT_GT(tealPixels, 100);  // the day count is drawn
    }
    // A missing view must come back as a failed result with this message, not as a crash.
    EXPECT_EQ(test::awaitTask(service().capturePng(nullptr, QStringLiteral("no_spend"))).message(), "share card boundary not ready");
}

TEST_F(ShareCardCaptureTest, OnlyEarlierCapturesGoAndAFolderThatIsALinkIsRefused) {
    ShareCardView view(card, ShareCardRatio::square);
    ASSERT_TRUE(test::awaitTask(service().capturePng(&view, QStringLiteral("no_spend"))));
    // Another program's files, and a link named like a capture, stay.
    QFile other(QDir(folder()).filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();
    test::TempDir elsewhere;
    QFile target(elsewhere.file(QStringLiteral("victim.png")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), QDir(folder()).filePath(QStringLiteral("tallibo_link_1.png"))));
    // The file name holds the time, so without this step the second capture would reuse the first
    // name and the removal of the old file would not be tested.
    clock.advance(10);
    const Result<QString> second = test::awaitTask(service().capturePng(&view, QStringLiteral("no_spend")));
    ASSERT_TRUE(second);
    // The count would be 4 if the first capture had stayed and 2 if the link had been removed.
    // QDir::System also lists a link whose target is gone.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::System).size(), 3);  // the last capture, the file, the link
    EXPECT_TRUE(QFile::exists(other.fileName()));
    EXPECT_TRUE(QFile::exists(target.fileName()));

    // A link in place of the folder: nothing is written or deleted through it.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // This works because the folder was removed just before: QFile::link does not replace an
    // existing name.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    const Result<QString> refused = test::awaitTask(service().capturePng(&view, QStringLiteral("no_spend")));
    EXPECT_TRUE(refused.isFailure());
    EXPECT_TRUE(QFile::exists(target.fileName()));
    // The one file is the link target from above, so no PNG was written through the link.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace quillet
