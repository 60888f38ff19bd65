#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

// The temporary folders that shared images are written to, one per share,
// named "receipt_share…" in the system's temporary folder. A share target
// may read its file after the share sheet returned, so a folder goes only
// when its share reports completion, else at the next share or at quit.
class ReceiptShareFolders {
public:
    static ReceiptShareFolders& instance();

    // Removes what earlier shares left, then makes a fresh folder and gives
    // its path. Throws Error when it cannot be made.
    QString create();
    // The share of this folder completed: the folder goes now.
    void release(const QString& folder);
    // Everything still kept (at quit).
    void removeAll();
    const QStringList& kept() const { return _kept; }

private:
    static void removeFolder(const QString& folder);
    QStringList _kept;
    bool _quitHooked = false;
};

}  // namespace quillet
