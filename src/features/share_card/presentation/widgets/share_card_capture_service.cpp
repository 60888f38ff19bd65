/*
 * Draws a card into an image, writes it as a PNG into the capture folder, then hands that file to
 * the share or save operation. Both captureAndShare and captureAndSave go through capturePng first
 * and stop at its failure, so an operation is only called with a written file. The outside steps
 * are functions the service is given, and the provider here supplies the desktop's set. Standard
 * exceptions from drawing, writing or an operation are turned into a Failure, so callers test the
 * result instead of catching them.
 */
#include "features/share_card/presentation/widgets/share_card_capture_service.h"

#include "base/error.h"
#include "features/share_card/data/share_card_capture_folder.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "widgets/share_sheet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

namespace quillet {

namespace {

// A copy, not a move: the next capture empties the capture folder.
void copyIntoPictures(const QString& file) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // mkpath also succeeds when the folder is already there, so this throws only without a usable
    // location.
    if (pictures.isEmpty() || !QDir().mkpath(pictures)) throw Error(QStringLiteral("gallery access denied"));
    const QFileInfo source(file);
    QString target = QDir(pictures).filePath(source.fileName());
    // QFile::copy refuses to overwrite, so a free name is needed first: with card.png and
    // card_2.png present, the copy becomes card_3.png.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(pictures).filePath(source.completeBaseName() + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png"));
    if (!QFile::copy(file, target)) throw Error(QStringLiteral("Could not copy the picture into ") + pictures);
}

}  // namespace

const ValueProvider<ShareCardCaptureOperations> shareCardCaptureOperationsProvider{
    [](Ref& ref) {
        // The lambda below runs after this Ref is gone, so it keeps the container's pointer; the
        // container must outlive the operations.
        ProviderContainer* container = &ref.container();
        ShareCardCaptureOperations operations;
        operations.temporaryFolder = [] { return QDir::tempPath(); };
        operations.shareFiles = [container](QWidget* window, QString file, QString mimeType,
                                            QRectF origin) -> QCoro::Task<ShareCardShareStatus> {
            // Read at each share, and held here so the sheet stays alive across the co_await.
            std::shared_ptr<ShareSheet> sheet = container->read(shareSheetProvider);
            const ShareSheetResult result = co_await sheet->share(window, file, mimeType, origin);
            co_return result.shared ? ShareCardShareStatus::success : ShareCardShareStatus::dismissed;
        };
        operations.saveToGallery = [](QString file) -> QCoro::Task<void> {
            // An Error thrown here is kept in the task and comes out at the co_await in
            // captureAndSave.
            copyIntoPictures(file);  // the desktop needs no gallery permission
            co_return;
        };
        return operations;
    },
    QStringLiteral("shareCardCaptureOperationsProvider")};

ShareCardCaptureService::ShareCardCaptureService(ShareCardCaptureOperations operations) : _operations(std::move(operations)) {}

QCoro::Task<Result<QString>> ShareCardCaptureService::capturePng(QPointer<ShareCardView> boundary, QString typeKey) {
    // The QPointer is null once the view is deleted, and a view without a size has not been laid
    // out for drawing.
    if (!boundary || boundary->width() <= 0 || boundary->height() <= 0)
        co_return Failure(QStringLiteral("share card boundary not ready"));
    try {
        QByteArray bytes;
        {
            // The card at its own size times three, whatever it is shown at.
            const QSize pixels = ShareCardView::cardSize(boundary->ratio()) * kPixelRatio;
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels, so it must be filled before drawing;
            // whatever the card leaves unpainted comes out white.
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(kPixelRatio, kPixelRatio);
            boundary->paintCard(painter);
            // Drawing has to be finished before the image is encoded.
            painter.end();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }  // the image goes as soon as its bytes exist
        // Stops before the folder is prepared, so no empty file is written.
        if (bytes.isEmpty()) co_return Failure(QStringLiteral("share card encode failed"));
        const QString temporary = _operations.temporaryFolder ? _operations.temporaryFolder() : QString();
        const Result<QString> folder = ShareCardCaptureFolder::prepare(temporary);
        if (!folder) co_return folder.failure();
        const QString path =
            QDir(folder.value()).filePath(ShareCardCaptureFolder::fileName(typeKey, Clock::current().now().toMSecsSinceEpoch()));
        // QSaveFile writes to a temporary file and renames it on commit, so a failed or short
        // write leaves no partial PNG at the path.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            co_return Failure(QStringLiteral("share card not written: ") + file.errorString());
        co_return Success<QString>{path};
    } catch (const std::exception& error) {
        co_return Failure(messageOf(error), std::current_exception());
    }
}

QCoro::Task<Result<ShareCardShareStatus>> ShareCardCaptureService::captureAndShare(QPointer<ShareCardView> boundary,
                                                                                   QString typeKey, QPointer<QWidget> window,
                                                                                   QRectF origin) {
    const Result<QString> captured = co_await capturePng(boundary, typeKey);
    if (!captured) co_return captured.failure();
    try {
        // The window may have closed during the capture, in which case data() gives null. A
        // dismissed share is still a Success; only an exception becomes a Failure.
        const ShareCardShareStatus status =
            co_await _operations.shareFiles(window.data(), captured.value(), QStringLiteral("image/png"), origin);
        co_return Success<ShareCardShareStatus>{status};
    } catch (const std::exception& error) {
        co_return Failure(messageOf(error), std::current_exception());
    }
}

QCoro::Task<Result<QString>> ShareCardCaptureService::captureAndSave(QPointer<ShareCardView> boundary, QString typeKey) {
    const Result<QString> captured = co_await capturePng(boundary, typeKey);
    if (!captured) co_return captured;
    try {
        // saveToGallery returns no path, so the result below is the path of the captured file.
        co_await _operations.saveToGallery(captured.value());
        co_return captured;
    } catch (const std::exception& error) {
        co_return Failure(messageOf(error), std::current_exception());
    }
}

}  // namespace quillet
