/*
 * Builds a batch reply in which each given id, duplicates included, carries the same error.
 */
#include "services/batch_response.h"

namespace quillet {

BatchResponse BatchResponse::allFailed(const QStringList& ids, const QString& error) {
    BatchResponse response;
    for (const QString& id : ids) response.items.append({id, false, std::nullopt, error});
    return response;
}

}  // namespace quillet
