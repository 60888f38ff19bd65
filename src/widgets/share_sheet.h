#pragma once

#include "platform/state/provider.h"

#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// What the share sheet reported when it returned.
struct ShareSheetResult {
    bool shared = false;     // a target took the file
    // The target is done with the file (or none took it): the caller may
    // delete it now. When false the target may still read it later.
    bool completed = true;
};

// The system's share sheet, behind one interface so that tests can answer
// it: one file with its MIME type, or a text, opened from a rectangle of the
// window.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<ShareSheetResult> share(QWidget* window, QString filePath, QString mimeType, QRectF origin) = 0;
    // A sheet that shares no text answers that nothing took it.
    virtual QCoro::Task<ShareSheetResult> shareText(QWidget* window, QString text, QRectF origin);
};

// This desktop has no system share sheet: a small menu at the origin copies
// the picture to the clipboard or opens the file in the program the system
// gives it. Either target may read the file after the menu closed. A text is
// offered for copying only.
extern const Provider<ShareSheet> shareSheetProvider;

}  // namespace quillet
