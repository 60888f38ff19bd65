/*
 * Hands each refresh a set of ids that later writes fill in. The journal holds the sets only
 * weakly, so a refresh ends its record by dropping the pointer and needs no closing call.
 */
#include "features/shared_ledger/data/mirror_refresh_journal.h"

#include <QHash>

#include <algorithm>

namespace quillet {

MirrorRefreshJournal& MirrorRefreshJournal::of(const QString& table) {
    static QHash<QString, MirrorRefreshJournal> journals;
    return journals[table];
}

MirrorRefreshJournal::Written MirrorRefreshJournal::open() {
    Written record = std::make_shared<QSet<QString>>();
    // Sweeping here keeps ended records from piling up when no write comes between refreshes.
    std::erase_if(_open, [](const std::weak_ptr<QSet<QString>>& held) { return held.expired(); });
    _open.push_back(record);
    return record;
}

void MirrorRefreshJournal::noteWrite(const QString& cloudId) {
    if (cloudId.isEmpty()) return;
    std::erase_if(_open, [](const std::weak_ptr<QSet<QString>>& held) { return held.expired(); });
    for (const std::weak_ptr<QSet<QString>>& held : _open)
        if (const Written record = held.lock()) record->insert(cloudId);
}

}  // namespace quillet
