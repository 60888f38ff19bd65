/*
 * Sorts pending entries into those to save and those already known, by counting per content key
 * and not by pairing rows one to one. A first pass counts stored rows, a second adds existing ids
 * which those rows did not explain, and a third walks the pending list and uses the counts up.
 */
#include "features/spreadsheet/domain/import_deduplication.h"

#include <QHash>
#include <QUuid>

namespace quillet {

namespace {

struct ImportKeyCounts {
    int live = 0;
    int deleted = 0;
};

}  // namespace

ImportDeduplicationPlan ImportDeduplication::plan(const QStringList& contentKeys, const QStringList& derivedIds,
                                                  const QSet<QString>& existingIds,
                                                  const QList<StoredImportContent>& stored) {
    QSet<QString> pendingKeys(contentKeys.cbegin(), contentKeys.cend());
    QHash<QString, ImportKeyCounts> counts;
    QSet<QString> matchedIds;
    for (const StoredImportContent& row : stored) {
        if (!pendingKeys.contains(row.contentKey)) continue;
        ImportKeyCounts& count = counts[row.contentKey];
        if (row.deleted) ++count.deleted;
        else ++count.live;
        if (row.cloudId) matchedIds.insert(*row.cloudId);
    }
    for (qsizetype index = 0; index < contentKeys.size(); ++index) {
        // contentKeys and derivedIds are parallel lists, so both need an element at this index.
        const QString& id = derivedIds[index];
        // Ids already seen on a matching row are left out, or one stored entry would count twice.
        if (existingIds.contains(id) && !matchedIds.contains(id)) ++counts[contentKeys[index]].live;
    }

    ImportDeduplicationPlan plan;
    QHash<QString, int> skipped;
    for (qsizetype index = 0; index < contentKeys.size(); ++index) {
        const QString& key = contentKeys[index];
        const ImportKeyCounts count = counts.value(key);
        int& skippedSoFar = skipped[key];
        // With one live and one deleted row, three pending entries of a key give one duplicate,
        // one previouslyDeleted and one kept.
        if (skippedSoFar < count.live + count.deleted) {
            if (skippedSoFar < count.live) ++plan.duplicates;
            else ++plan.previouslyDeleted;
            ++skippedSoFar;
            continue;
        }
        const QString& id = derivedIds[index];
        plan.keptPositions << int(index);
        plan.keptIds << (existingIds.contains(id) ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id);
    }
    return plan;
}

}  // namespace quillet
