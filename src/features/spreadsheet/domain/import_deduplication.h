#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// A stored row as the duplicate check sees it.
struct StoredImportContent {
    QString contentKey;
    std::optional<QString> cloudId;
    bool deleted = false;
};

// Which pending entries of one kind an import saves, and under which ids.
struct ImportDeduplicationPlan {
    QList<int> keptPositions;  // positions in the pending list, in order
    QStringList keptIds;       // the id of each kept entry
    int duplicates = 0;
    int previouslyDeleted = 0;
};

// Matches pending entries with what the ledger holds by content key, in hash
// maps: every stored row of a key stands for one pending entry of that key,
// and so does a derived id that exists without a matching row (an entry of
// an earlier import edited since). Live rows count as duplicates before
// deleted ones; the rest are kept under their derived id, or a random one
// when that id is taken.
class ImportDeduplication {
public:
    static ImportDeduplicationPlan plan(const QStringList& contentKeys, const QStringList& derivedIds,
                                        const QSet<QString>& existingIds, const QList<StoredImportContent>& stored);
};

}  // namespace quillet
