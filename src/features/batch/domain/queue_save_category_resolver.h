#pragma once

#include "models/parsed_expense_data.h"
#include "services/category_correction_service.h"

#include <QString>

#include <optional>

namespace quillet {

// The category a personal expense from a queue item is saved under, and the
// AI suggestion recorded with it.
struct QueueSaveCategoryResolution {
    QString categoryId;
    std::optional<QString> aiSuggestedCategoryId;

    bool operator==(const QueueSaveCategoryResolution&) const = default;
};

class QueueSaveCategoryResolver {
public:
    // The parsed category id when the category cache knows it, else the id of
    // the cached category of the parsed name, else "other".
    static QString parsedCandidateId(const ParsedExpenseData& parsed);

    // An item the user edited keeps its candidate and records the AI's first
    // reading; otherwise the user's history at the store may outvote the
    // candidate, which is then recorded as the suggestion. A failing
    // correction falls back to the candidate.
    static QueueSaveCategoryResolution resolve(const QString& candidateId, const CategoryCorrectionService& correction,
                                               const std::optional<QString>& aiCategoryId, const QString& store,
                                               bool isUserEdited);
};

}  // namespace quillet
