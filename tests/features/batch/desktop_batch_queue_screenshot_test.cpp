/*
 * Drives a real queue page through three states for each language and saves a PNG of each.
 * Scripted proxy replies decide how far the reading gets, and event loops run until the queue
 * reaches the wanted state. The queue outlives the pages, so every round begins by emptying it and
 * uses two pages in turn. The pictures themselves are not compared; the checks cover only saving
 * and progress.
 */
#include "batch_queue_page_test_env.h"

#include "features/batch/presentation/desktop/desktop_batch_queue_screen.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Renders the queue page empty, while images are read and ready for review,
// in the three languages, under the build folder for a person to look at.
class DesktopBatchQueueScreenshotTest : public BatchQueuePageTestBase {};

TEST_F(DesktopBatchQueueScreenshotTest, RendersTheEmptyReadingAndReviewStatesInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/batch_queue"));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    // Pending events run before the grab, so the picture shows the page after its latest changes.
    // A failed save is recorded with its path and the remaining pictures are still taken.
    const auto save = [&](QWidget& screen, const QString& state, const char* code) {
        QApplication::processEvents();
        const QString name = QStringLiteral("%1/%2_%3.png").arg(folder, state, QString::fromLatin1(code));
        EXPECT_TRUE(screen.grab().toImage().save(name)) << name.toStdString();
    };
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        // The previous language leaves its items in the queue, and the empty state needs none.
        awaitTask(queue().removeItems(queueIds()));
        {
            DesktopBatchQueueScreen screen(*container);
            screen.resize(1200, 760);
            screen.show();
            save(screen, QStringLiteral("empty"), code);

            // The second image's reading is held: the page shows it being read.
            proxy->queueReply({200, devbackend::GeminiProxyBackend::modelEnvelope(QStringLiteral(
                                        R"([{"store":"스타벅스 강남점","amount":6500,"category":"카페","date":"2026-03-10","time":"08:40"}])"))});
            proxy->queueHeldReply();
            awaitTask(screen.controller().addDroppedFiles(pictures(3, code)));
            // One reply is ready and the next is held, so the first of three pictures completes
            // while the run cannot finish.
            ASSERT_TRUE(processEventsUntil([&] { return queue().state()[0].status == BatchImageStatus::completed; }));
            screen.controller().preview(queue().state()[0].id);
            save(screen, QStringLiteral("analyzing"), code);
        }
        proxy->clear();
        // Back on the page after leaving mid-run: the rest is read, then reviewed.
        BatchImageItem failed = completed(QStringLiteral("failed"), 0);
        // Starts as a completed item, so the status, the payment and the message must all change
        // to make a failed one.
        failed.status = BatchImageStatus::failed;
        failed.parsedData = nullptr;
        failed.errorMessage = QStringLiteral("No payment found in the image");
        enqueue({completed(QStringLiteral("lunch"), 12000, QStringLiteral("김밥천국")), failed});
        DesktopBatchQueueScreen screen(*container);
        screen.resize(1200, 760);
        screen.show();
        // Failed images count as settled too. The controller is asked as well, because the run may
        // still be closing after the last item settles.
        ASSERT_TRUE(processEventsUntil([&] {
            for (const BatchImageItem& item : queue().state())
                if (item.status == BatchImageStatus::pending || item.status == BatchImageStatus::analyzing) return false;
            return !screen.controller().isAnalyzing();
        }));
        screen.controller().preview(queue().state()[0].id);
        save(screen, QStringLiteral("review"), code);
    }
}

}  // namespace
}  // namespace quillet::test
