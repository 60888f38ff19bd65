/*
 * Runs text recognition end to end: a line is painted into an image file, its path goes to the
 * receipt service, and the text found by Tesseract comes back through the method channel. The
 * recognizer must be installed before the service is used, and the channel's handler is cleared at
 * the end. A separate test covers the mapping from language tags to Tesseract's names.
 */
#include "native/tesseract_text_recognizer.h"

#include "core/currency/currency_config.h"
#include "features/receipt/data/ocr_service.h"
#include "platform/channel/method_channel.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::awaitTask;

namespace {

// A receipt line drawn large and black on white, as a scan would show it.
QString receiptImage(const test::TempDir& folder, const QString& text) {
    QImage image(1400, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The font needs Hangul glyphs for the Korean case. Qt substitutes another family without an
    // error if this one is not installed, which can change what is recognized.
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    // The name is the same on each call, so a new drawing overwrites the last one. Recognition has
    // to be finished before the next image is made.
    const QString path = folder.file(QStringLiteral("receipt.png"));
    image.save(path);
    return path;
}

}  // namespace

TEST(TesseractTextRecognizerTest, ReadsAReceiptThroughTheChannel) {
    ASSERT_TRUE(TesseractTextRecognizer::install());
    test::TempDir folder;
    struct Case {
        const char* currency;
        QString drawn;
        QStringList expected;
    };
    const Case cases[] = {
        {"USD", QStringLiteral("TOTAL 12500"), {QStringLiteral("TOTAL"), QStringLiteral("12500")}},
        {"KRW", QStringLiteral("합계 12500"), {QStringLiteral("합계"), QStringLiteral("12500")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        const OcrService service(CurrencyConfig::fromCode(QString::fromLatin1(c.currency)));
        const Result<OcrResult> result = awaitTask(service.recognizeText(receiptImage(folder, c.drawn)));
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        // Words are looked for one by one, so differences in spacing or line breaks in the
        // recognized text do not matter.
        for (const QString& word : c.expected) EXPECT_TRUE(result.value().text.contains(word)) << result.value().text.toStdString();
    }
    // A file that cannot be read comes back as a failed result with a message for the user, not as
    // an exception.
    const Result<OcrResult> unreadable = awaitTask(OcrService(CurrencyConfig::fromCode(QStringLiteral("USD")))
                                                       .recognizeText(folder.file(QStringLiteral("missing.png"))));
    EXPECT_EQ(unreadable.message(), QStringLiteral("텍스트 인식에 실패했습니다"));
    // The handler is set per channel name, not per service object, so it would otherwise outlive
    // this test.
    MethodChannel::setHandler(OcrService::kChannel, {});
}

TEST(TesseractTextRecognizerTest, MapsChannelLanguagesToInstalledData) {
    // The order of the tags is kept, and the names are joined with the plus sign that Tesseract
    // expects. A tag without a mapping, such as the French one below, ends up as English.
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({QStringLiteral("ko-KR"), QStringLiteral("en-US")}), QStringLiteral("kor+eng"));
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({QStringLiteral("ja-JP"), QStringLiteral("en-US")}), QStringLiteral("jpn+eng"));
    EXPECT_EQ(TesseractTextRecognizer::tesseractLanguages({QStringLiteral("fr-FR")}), QStringLiteral("eng"));
}
