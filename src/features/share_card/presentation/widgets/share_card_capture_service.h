#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace quillet {

class ShareCardView;

enum class ShareCardShareStatus { success, dismissed, unavailable };

// What the capture hands to the system; each can be replaced (tests, another
// platform's own share dialog).
struct ShareCardCaptureOperations {
    std::function<QString()> temporaryFolder;
    // One PNG file, opened from a rectangle of the window.
    std::function<QCoro::Task<ShareCardShareStatus>(QWidget* window, QString file, QString mimeType, QRectF origin)> shareFiles;
    // Puts the file into the user's pictures; throws Error when refused.
    std::function<QCoro::Task<void>(QString file)> saveToGallery;
};

// The desktop's: the share menu of `shareSheetProvider`, a copy into the
// Pictures folder, the system's temporary folder.
extern const ValueProvider<ShareCardCaptureOperations> shareCardCaptureOperationsProvider;

// Renders a card to a PNG at three pixels a point (1080 × 1080, 1080 × 1920)
// and shares or saves it.
class ShareCardCaptureService {
public:
    static constexpr qreal kPixelRatio = 3.0;

    explicit ShareCardCaptureService(ShareCardCaptureOperations operations);

    // The written file's path.
    QCoro::Task<Result<QString>> capturePng(QPointer<ShareCardView> boundary, QString typeKey);
    QCoro::Task<Result<ShareCardShareStatus>> captureAndShare(QPointer<ShareCardView> boundary, QString typeKey,
                                                              QPointer<QWidget> window, QRectF origin);
    // The saved file's path.
    QCoro::Task<Result<QString>> captureAndSave(QPointer<ShareCardView> boundary, QString typeKey);

private:
    ShareCardCaptureOperations _operations;
};

}  // namespace quillet
