#pragma once

#include "base/result.h"

#include <QString>

namespace quillet {

// The folder captured cards are written to: the app's own, this user's,
// inside the temporary folder. Each capture empties it of earlier captures
// first, so only the last picture stays.
class ShareCardCaptureFolder {
public:
    // The folder's name inside the temporary folder.
    static QString folderName();
    // "tallibo_budget_review_1741600800000.png": built from our own key and
    // the time, never from outside text.
    static QString fileName(const QString& typeKey, qint64 epochMs);

    // Makes the folder (this user's alone) or, when it exists, checks that it
    // is ours and not a link, then deletes the earlier captures in it (plain
    // files named like fileName; nothing else). Gives the folder's path.
    static Result<QString> prepare(const QString& temporaryFolder);
};

}  // namespace quillet
