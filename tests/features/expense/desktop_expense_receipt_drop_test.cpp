/*
 * Drops files on the desktop expense panel and follows them through the analysis to the form, the
 * preview or a refusal. A fake proxy holds the queued replies and records the requests, so a test
 * can tell a file that was refused locally from one that was sent. Time limits and retry pauses
 * run on a clock the tests advance themselves, while processEventsUntil waits in real time for the
 * event loop. Replies must be queued before the drop that uses them. Further tests cover screens
 * that refuse drops, the preview of a queue item, and image decoding on its own.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense/presentation/desktop/desktop_receipt_preview_panel.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/receipt/data/image_storage_service.h"
#include "services/gemini_service.h"
#include "support/scoped_language.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// The amount has a fraction so that the shown and the stored value differ. The text holds Korean,
// so it has to be read as UTF-8.
const char* kCafeReceipt =
    R"([{"store":"Cafe Drop","amount":990.5,"category":"식비","date":"2026-03-11","time":"14:30","memo":"2 lattes"}])";

class DesktopReceiptDropTest : public DesktopEntryPanelTest {
protected:
    // Gives null when the top screen is not the overlay, so the result is asserted before use.
    DesktopExpenseOverlay* overlay() const { return qobject_cast<DesktopExpenseOverlay*>(navigator->topScreen()); }
    // Returns true at once when no analysis is running, so callers also check the number of
    // requests to know that one took place.
    bool analysed(DesktopExpenseEntryScreen* screen) {
        return processEventsUntil([&] { return !screen->isAnalyzing(); }, 3000);
    }
};

TEST_F(DesktopReceiptDropTest, ADroppedReceiptFillsTheFormWidensThePanelAndShowsItsPreview) {
    ScopedLanguage korean(AppLanguage::Korean);
    proxy->addModelRule(QString(), QString::fromUtf8(kCafeReceipt));
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->acceptsReceiptDrops());
    // Hovering shows the drop layer.
    const QString receipt = picture(QStringLiteral("receipt.PNG"));
    drop(screen, {receipt}, false);
    EXPECT_TRUE(screen->isDragHovering());
    EXPECT_TRUE(screen->dropOverlay()->isVisible());
    EXPECT_EQ(screen->dropOverlay()->findChild<QLabel*>(QStringLiteral("desktop_expense_drop_text"))->text(),
              QStringLiteral("영수증을 놓으면 자동으로 분석합니다"));

    // Three files: only the first is read.
    drop(screen, {receipt, picture(QStringLiteral("b.png")), picture(QStringLiteral("c.png"))});
    EXPECT_FALSE(screen->isDragHovering());
    ASSERT_TRUE(analysed(screen));
    ASSERT_EQ(proxy->requests().size(), 1u);
    EXPECT_EQ(jsonString(proxy->requests()[0]["type"]), QStringLiteral("payment_vision"));

    const ExpenseEntryReady& filled = form(*screen);
    // Won show whole units, but the save keeps what the receipt said.
    EXPECT_EQ(filled.amount, 990);
    EXPECT_EQ(filled.amountToStore(), 990.5);
    EXPECT_EQ(screen->formPanel()->amountField()->text(), QStringLiteral("990"));
    EXPECT_EQ(filled.store, QStringLiteral("Cafe Drop"));
    EXPECT_EQ(screen->formPanel()->storeField()->text(), QStringLiteral("Cafe Drop"));
    // The reply carries the category name "식비", and the form holds the id it was matched to. The
    // suggestion is kept in a field of its own, apart from the category in use.
    EXPECT_EQ(filled.categoryId, QStringLiteral("food"));
    // The reply's separate date and time strings are joined into one value.
    EXPECT_EQ(filled.date, QDateTime(QDate(2026, 3, 11), QTime(14, 30)));
    EXPECT_EQ(filled.memo, QStringLiteral("2 lattes"));
    EXPECT_EQ(filled.inputSource, ExpenseInputSource::scan);
    EXPECT_EQ(filled.aiSuggestedCategoryId, QStringLiteral("food"));
    // The form and the screen both point at the dropped file itself, the first of the three.
    EXPECT_EQ(filled.receiptImagePath, receipt);
    EXPECT_EQ(screen->droppedImagePath(), receipt);
    // The read receipt alone is input worth asking about before closing.
    EXPECT_TRUE(screen->hasUnsavedInput());

    ASSERT_TRUE(overlay());
    EXPECT_TRUE(overlay()->controller().expanded());
    // The controller reports expanded before the surface has its final width, so the width is
    // compared only after the animation ends.
    ASSERT_TRUE(processEventsUntil([&] { return !overlay()->isAnimatingWidth(); }));
    EXPECT_EQ(overlay()->surface()->width(), DesktopExpenseOverlay::kWideWidth);
    ASSERT_TRUE(screen->previewPanel()->isVisible());
    QPushButton* again = screen->previewPanel()->reanalyseButton();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), QStringLiteral("다시 분석"));
    EXPECT_TRUE(again->isEnabled());
    EXPECT_TRUE(screen->previewPanel()->imageLabel()->property("decoded").toBool());

    // "다시 분석" reads the dropped image again.
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(analysed(screen));
    EXPECT_EQ(proxy->requests().size(), 2u);
}

TEST_F(DesktopReceiptDropTest, AnImageOverTheReceiptCapIsRefusedBeforeItIsRead) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    const QString huge = env.folder() + QStringLiteral("/huge.png");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without any picture data. One byte over the cap is the
    // smallest size that must be refused, so this pins the limit exactly.
    ASSERT_TRUE(file.resize(ImageStorageService::kMaxImageBytes + 1));
    file.close();
    drop(screen, {huge});
    settle();
    EXPECT_EQ(snack(), QStringLiteral("이미지 크기가 10MB를 초과합니다"));
    EXPECT_TRUE(proxy->requests().empty());
    // A refused file leaves no path behind, so no preview can be built from it.
    EXPECT_FALSE(screen->droppedImagePath());
    EXPECT_FALSE(screen->isAnalyzing());
}

TEST_F(DesktopReceiptDropTest, OnlyImagesAreReadAndADropDuringAnAnalysisIsIgnored) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    const QString pdf = env.folder() + QStringLiteral("/notes.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    drop(screen, {pdf});
    settle();
    EXPECT_EQ(snack(), QStringLiteral("이미지 파일만 분석할 수 있습니다"));
    EXPECT_TRUE(proxy->requests().empty());
    EXPECT_FALSE(screen->droppedImagePath());

    // A held reply keeps the first analysis open, which gives the second drop something to collide
    // with.
    proxy->queueHeldReply();
    drop(screen, {picture(QStringLiteral("first.jpg"))});
    // Waiting for the first request to arrive makes the later count of 1 meaningful: a second
    // request would raise it to 2.
    ASSERT_TRUE(processEventsUntil([&] { return proxy->requests().size() == 1; }));
    EXPECT_TRUE(screen->isAnalyzing());
    EXPECT_TRUE(screen->dropOverlay()->isVisible());
    EXPECT_EQ(screen->dropOverlay()->findChild<QLabel*>(QStringLiteral("desktop_expense_drop_text"))->text(), QStringLiteral("영수증 분석 중..."));
    EXPECT_TRUE(screen->dropOverlay()->findChild<QWidget*>(QStringLiteral("desktop_expense_analyzing_spinner"))->isVisible());
    drop(screen, {picture(QStringLiteral("second.jpg"))});
    settle();
    EXPECT_EQ(proxy->requests().size(), 1u);
    // The time limit runs on the product clock.
    clock.advance(GeminiService::kImageTimeoutMs);
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isAnalyzing(); }, 3000));
    // Running out of time ends in the same dialog as a busy server.
    EXPECT_EQ(refusals->shown, QStringList{QStringLiteral("busy")});
    EXPECT_FALSE(screen->droppedImagePath());
}

TEST_F(DesktopReceiptDropTest, EachRefusalOfTheServiceEndsInItsMessage) {
    ScopedLanguage korean(AppLanguage::Korean);
    // One way the service can refuse: what the proxy is told to do, and the one dialog or snack
    // that must follow.
    struct Case {
        const char* name;
        std::function<void(devbackend::GeminiProxyBackend&)> queue;
        QString dialog;  // recorded dialog, or empty
        QString snack;   // expected snack, or empty
        // Product time the case needs before it can end. The loop below allows 2000 ms more.
        qint64 waitMs = 0;
    };
    // The daily count has reached its limit (2 of 2) while the monthly one has not (5 of 30),
    // hence the "daily" at the end of the recorded dialog.
    const Json rateLimit{{"rate_limit", Json{{"daily_count", 2}, {"daily_limit", 2}, {"monthly_count", 5}, {"monthly_limit", 30},
                                             {"is_daily_exceeded", true}}}};
    // Three cases answer with status 503, and the error code decides between them: maintenance
    // shows the server's own text as a snack, while a busy code or a plain 503 on each attempt
    // ends in the busy dialog.
    const std::vector<Case> cases{
        {"busy code", [](auto& p) { p.queueError(503, QStringLiteral("AI_SERVER_BUSY")); }, QStringLiteral("busy"), {}},
        {"503 after the retries",
         [](auto& p) {
             // One 503 for each attempt the client may make, so that no retry finds a different
             // answer.
             for (int i = 0; i < GeminiService::kMaxAttempts; ++i) p.queueReply({503, Json{{"error", "unavailable"}}});
         },
         QStringLiteral("busy"), {}, 3000},
        {"held past the limit", [](auto& p) { p.queueHeldReply(); }, QStringLiteral("busy"), {}, GeminiService::kImageTimeoutMs},
        {"rate limit", [&](auto& p) { p.queueError(429, QStringLiteral("RATE_LIMIT_EXCEEDED"), QStringLiteral("limit"), rateLimit); },
         QStringLiteral("rate_limit:desktop_expense_drop:daily"), {}},
        {"maintenance",
         [](auto& p) {
             p.queueError(503, QStringLiteral("MAINTENANCE"), QStringLiteral("점검 중입니다 (10:00까지)"),
                          Json{{"maintenance", Json{{"enabled", true}}}});
         },
         {}, QStringLiteral("점검 중입니다 (10:00까지)")},
        {"no payment", [](auto& p) { p.addModelRule(QString(), QStringLiteral("[]")); }, {}, QStringLiteral("영수증 분석 결과를 가져올 수 없습니다")},
        {"another error", [](auto& p) { p.queueError(400, QStringLiteral("INVALID_REQUEST")); }, {},
         QStringLiteral("영수증 분석 중 오류가 발생했습니다")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The proxy, the recorded dialogs and the snack are shared by all cases. Without this
        // reset, a message left by the case before could pass for the current one.
        proxy->clear();
        refusals->shown.clear();
        SnackMessage::of(&window)->setText(QString());
        c.queue(*proxy);
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
        ASSERT_TRUE(screen);
        drop(screen, {picture(QStringLiteral("r.jpg"))});
        // The clock may move only once the request is out, so that the waiting time counts against
        // a request in progress.
        ASSERT_TRUE(processEventsUntil([&] { return !proxy->requests().empty(); }));
        // The retry pauses and the time limit run on the product clock.
        for (qint64 waited = 0; waited < c.waitMs + 2000 && screen->isAnalyzing(); waited += 500) {
            // Small steps let each retry pause start after the reply before it has been handled,
            // which one big jump would not. With waitMs = 3000 the loop runs at most ten times,
            // 5000 ms in all, and stops early when the analysis ends.
            clock.advance(500);
            processEventsUntil([&] { return !screen->isAnalyzing(); }, 100);
        }
        ASSERT_TRUE(processEventsUntil([&] { return !screen->isAnalyzing(); }, 3000));
        // The whole list is compared, so an unexpected or repeated dialog fails the case too.
        EXPECT_EQ(refusals->shown, c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog});
        if (!c.snack.isEmpty()) {
            EXPECT_EQ(snack(), c.snack);
        }
        // The form and the receipt stay as they were.
        EXPECT_EQ(form(*screen).amount, 0);
        EXPECT_FALSE(form(*screen).receiptImagePath);
        EXPECT_FALSE(screen->droppedImagePath());
        navigator->pop();
        settle();
    }

    // An error the client does not map: the generic text and a log line.
    proxy->clear();
    // Here the connection breaks, so the client gets no status or error code to go by.
    backend().faults().inject({.kind = devbackend::FaultKind::dropConnection, .pathPrefix = QStringLiteral("/functions/v1/gemini-proxy")});
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    drop(screen, {picture(QStringLiteral("x.jpg"))});
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isAnalyzing(); }, 5000));
    EXPECT_EQ(snack(), QStringLiteral("영수증 분석 중 오류가 발생했습니다"));
}

TEST_F(DesktopReceiptDropTest, DetailEditAndQueueEditScreensRefuseDrops) {
    ScopedLanguage korean(AppLanguage::Korean);
    const qint64 id = storedExpense(QStringLiteral("Cafe"), 4500, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Queued");
    parsed.amount = 1200;
    parsed.category = QStringLiteral("식비 ");  // a trailing space matches no category
    // Pairs of a route and its extras. The add route normally takes drops, and here it is the
    // queue extras that turn them off.
    const std::vector<std::pair<QString, QVariantMap>> screens{
        {QStringLiteral("/expense/%1").arg(id), {}},
        {QStringLiteral("/expense/edit/%1").arg(id), {}},
        {QStringLiteral("/expense/add"),
         {{QStringLiteral("queueEditMode"), true}, {QStringLiteral("batchItemId"), QStringLiteral("b1")},
          {QStringLiteral("parsedData"), QVariant::fromValue(parsed)}}},
    };
    for (const auto& [location, extra] : screens) {
        SCOPED_TRACE(location.toStdString());
        DesktopExpenseEntryScreen* screen = open(location, extra);
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->acceptsReceiptDrops());
        // With this Qt flag off, the widget gets no drag events from the window system. The drop
        // is still tried below to show that nothing starts.
        EXPECT_FALSE(screen->acceptDrops());
        drop(screen, {picture(QStringLiteral("r.jpg"))});
        settle();
        EXPECT_FALSE(screen->isAnalyzing());
        EXPECT_FALSE(screen->dropOverlay()->isVisible());
        if (extra.contains(QStringLiteral("parsedData"))) {
            // Applied once: the name with a trailing space falls back to "기타".
            EXPECT_EQ(form(*screen).categoryId, QStringLiteral("other"));
            EXPECT_EQ(form(*screen).amount, 1200);
            // No image path was passed with this item, so there is nothing to preview.
            EXPECT_FALSE(screen->previewPanel()->isVisible());
        }
        navigator->pop();
        settle();
    }
    // Checked after the loop, so it covers the three screens together.
    EXPECT_TRUE(proxy->requests().empty());
}

TEST_F(DesktopReceiptDropTest, AQueueItemPreviewCountsItsOwnSourceAndShowsItsText) {
    ScopedLanguage korean(AppLanguage::Korean);
    // The first linked source has text and no image, the second an image and no text, so both
    // kinds are in the list.
    LinkedSource one;
    one.sourceType = PaymentSourceType::autoNotification;
    one.appName = QStringLiteral("KB Pay");
    one.ocrText = QStringLiteral("승인 12,000원");
    LinkedSource two;
    two.sourceType = PaymentSourceType::gallery;
    two.imagePath = picture(QStringLiteral("linked.png"));
    const QString image = picture(QStringLiteral("queued.jpg"));
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Queued");
    parsed.amount = 12000;
    parsed.category = QStringLiteral("식비");
    DesktopExpenseEntryScreen* screen =
        open(QStringLiteral("/expense/add"), {{QStringLiteral("queueEditMode"), true},
                                              {QStringLiteral("batchItemId"), QStringLiteral("b1")},
                                              {QStringLiteral("parsedData"), QVariant::fromValue(parsed)},
                                              {QStringLiteral("imagePath"), image},
                                              {QStringLiteral("ocrText"), QStringLiteral("GS25 12,000")},
                                              {QStringLiteral("sourceType"), QStringLiteral("gallery")},
                                              {QStringLiteral("linkedSources"), LinkedSource::listToJson({one, two})}});
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->previewPanel()->isVisible());
    // The item's own image counts as one and the linked sources as two, which gives 3.
    EXPECT_EQ(screen->previewPanel()->findChild<QLabel*>(QStringLiteral("desktop_receipt_linked_heading"))->text(), QStringLiteral("첨부 원본 (3)"));
    EXPECT_EQ(screen->previewPanel()->findChild<QLabel*>(QStringLiteral("desktop_receipt_ocr_text"))->text(), QStringLiteral("GS25 12,000"));
    EXPECT_EQ(screen->previewPanel()->findChild<QLabel*>(QStringLiteral("desktop_receipt_source_label"))->text(), QStringLiteral("gallery"));
    // A queue item is not read again.
    EXPECT_FALSE(screen->previewPanel()->reanalyseButton());
    EXPECT_TRUE(proxy->requests().empty());
}

// Decoding is a static function, so this test needs neither the panel environment nor a window.
TEST(DesktopReceiptPreviewPanelTest, ImagesDecodeAtTheWidthShownWithTheirOrientation) {
    TempDir folder;
    QImage tall(40, 80, QImage::Format_RGB32);
    tall.fill(Qt::white);
    const QString plain = folder.file(QStringLiteral("tall.png"));
    ASSERT_TRUE(tall.save(plain, "PNG"));
    // Width 40 shrinks to 20, and the height follows from 80 to 40 to keep the proportions.
    EXPECT_EQ(DesktopReceiptPreviewPanel::decodeToWidth(plain, 20).size(), QSize(20, 40));
    EXPECT_EQ(DesktopReceiptPreviewPanel::decodeToWidth(plain, 200).size(), QSize(40, 80));  // never enlarged
    const QString webp = folder.file(QStringLiteral("tall.webp"));
    // Writing WebP depends on an image plugin of Qt. Where it is not installed, save returns false
    // and the check is skipped.
    if (tall.save(webp, "WEBP")) {
        EXPECT_EQ(DesktopReceiptPreviewPanel::decodeToWidth(webp, 20).width(), 20);
    }
    const QString broken = folder.file(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // The name ends in .jpg but the content is plain text. Decoding must then give a null image,
    // which callers can test for.
    EXPECT_TRUE(DesktopReceiptPreviewPanel::decodeToWidth(broken, 100).isNull());
}

}  // namespace
}  // namespace quillet::test
