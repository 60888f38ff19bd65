/*
 * Reads text from an image file with Tesseract and serves it over a method channel. A channel call
 * runs recognize on a pool thread, while the coroutine waits for the result without blocking its
 * own thread. The language codes and the data folder are worked out from the disk on each call, so
 * nothing is cached between calls.
 */
#include "native/tesseract_text_recognizer.h"

#include "base/log.h"
#include "platform/channel/method_channel.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <tesseract/baseapi.h>

#include <memory>
#include <stdexcept>

namespace quillet {

namespace {

const QString kChannel = QStringLiteral("com.tallibo/text_recognition");

// Where Debian puts the language data (the environment may point elsewhere).
QString tessdataFolder() {
    // A configured folder wins without a look at its content. Otherwise the first folder holding
    // the English data is taken, with version 5 tried before 4.
    const QByteArray configured = qgetenv("TESSDATA_PREFIX");
    if (!configured.isEmpty()) return QString::fromLocal8Bit(configured);
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"})
        if (QFileInfo(QString::fromLatin1(folder) + QStringLiteral("/eng.traineddata")).isFile()) return QString::fromLatin1(folder);
    return {};
}

bool hasData(const QString& code) {
    const QString folder = tessdataFolder();
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + code + QStringLiteral(".traineddata")).isFile();
}

// Matches by prefix, so "ko" and "ko-KR" both give "kor". A language outside these three gives an
// empty code, which tesseractLanguages skips.
QString codeOf(const QString& language) {
    if (language.startsWith(QLatin1String("ko"))) return QStringLiteral("kor");
    if (language.startsWith(QLatin1String("ja"))) return QStringLiteral("jpn");
    if (language.startsWith(QLatin1String("en"))) return QStringLiteral("eng");
    return {};
}

QCoro::Task<QVariant> handle(QString method, QVariantMap arguments) {
    if (method != QLatin1String("recognizeText")) throw MissingPluginError(kChannel, method);
    const QString path = arguments.value(QStringLiteral("imagePath")).toString();
    const QStringList languages = arguments.value(QStringLiteral("languages")).toStringList();
    // QPromise cannot be copied, while the pool's task may have to be; the shared pointer also
    // keeps the promise alive until the task has finished with it.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, languages] {
        try {
            promise->addResult(TesseractTextRecognizer::recognize(path, languages));
        } catch (...) {
            // An exception must not leave a pool task, so it travels in the future and is thrown
            // again at the co_await below. Without finish() that wait would not end.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    QString text = co_await future;
    co_return QVariant(text);
}

}  // namespace

QString TesseractTextRecognizer::tesseractLanguages(const QStringList& languages) {
    QStringList codes;
    for (const QString& language : languages) {
        const QString code = codeOf(language);
        // Codes keep the order of the request and appear once: "ko-KR", "en-US", "ko" give
        // "kor+eng" when both are installed. If none is usable, English stands in; an empty result
        // means that its data is missing as well.
        if (!code.isEmpty() && !codes.contains(code) && hasData(code)) codes << code;
    }
    if (codes.isEmpty() && hasData(QStringLiteral("eng"))) codes << QStringLiteral("eng");
    return codes.join(QLatin1Char('+'));
}

QString TesseractTextRecognizer::recognize(const QString& imagePath, const QStringList& languages) {
    QImageReader reader(imagePath);
    reader.setAutoTransform(true);  // a phone photo turned by its EXIF orientation
    const QImage decoded = reader.read();
    if (decoded.isNull()) throw std::runtime_error("image could not be read: " + reader.errorString().toStdString());
    const QImage gray = decoded.convertToFormat(QImage::Format_Grayscale8);

    const QString codes = tesseractLanguages(languages);
    if (codes.isEmpty()) throw std::runtime_error("no language data for Tesseract");
    tesseract::TessBaseAPI engine;
    if (engine.Init(QFile::encodeName(tessdataFolder()).constData(), codes.toLatin1().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("Tesseract could not start for " + codes.toStdString());
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    // One byte per pixel, as Grayscale8 stores it. The line length has to come from bytesPerLine
    // because QImage pads each line to a multiple of four bytes: a width of 601 takes 604, and
    // passing the width would skew the picture.
    engine.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    // Has to follow SetImage, since the resolution belongs to the image that was set.
    engine.SetSourceResolution(300);
    // The text is a new[] array owned by the caller, so it needs the array form of unique_ptr and
    // stays valid after End().
    const std::unique_ptr<char[]> raw(engine.GetUTF8Text());
    engine.End();
    if (!raw) throw std::runtime_error("Tesseract gave no text");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(raw.get()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}

bool TesseractTextRecognizer::install() {
    if (!hasData(QStringLiteral("eng"))) {
        log::info(u"OcrService", QStringLiteral("no Tesseract language data; text recognition is off"));
        return false;
    }
    MethodChannel::setHandler(kChannel, handle);
    return true;
}

}  // namespace quillet
