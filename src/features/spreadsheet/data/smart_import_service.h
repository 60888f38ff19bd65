#pragma once

#include "features/spreadsheet/data/recipe_cache.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/domain/import_result.h"
#include "features/spreadsheet/domain/smart_import_outcome.h"

#include <QMap>
#include <QString>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;
class GeminiService;
class ProviderContainer;

// Imports any spreadsheet of expenses and incomes in two steps. `analyze`
// checks the file, takes the recipe of its layout from the cache or asks
// the AI service for one (only the masked sample and the category names
// leave the machine), and makes a dry run; `commit` saves the dry run's rows
// through the template import's saving step and then caches the recipe.
// Build one per import; it keeps no state between calls.
class SmartImportService {
public:
    static constexpr qint64 kMaxFileBytes = UniversalImportService::kMaxImportFileBytes;
    // Rows of all sheets together.
    static constexpr int kMaxTotalRows = UniversalImportService::kMaxImportRows;
    // The share of read rows a dry run must turn into entries; exactly this passes.
    static constexpr double kMinSuccessRate = 0.5;

    SmartImportService(UniversalImportService templateImport, CategoryService& categories,
                       std::shared_ptr<GeminiService> gemini, RecipeCache cache);
    // Over the container's personal stores, AI client and preferences.
    static SmartImportService forPersonalLedger(ProviderContainer& container);

    // The expense sheet names of the app's template in the three languages.
    static const QStringList& templateExpenseSheetNames();

    // Writes and caches nothing. Raises the AI client's GeminiApiException
    // and GeminiServerBusyException; every other problem is an outcome.
    QCoro::Task<SmartImportOutcome> analyze(QString path) const;

    // Saves the analysis's dry-run rows (the file is not read again): an
    // override wins over the mapping, which wins over the fallback category
    // ("other", else the first). Raises when the categories cannot be read
    // or there is none; a failed save is a failed ImportResult and leaves the
    // cache as it was.
    QCoro::Task<ImportResult> commit(SmartImportAnalysis analysis, QMap<QString, QString> overrides,
                                     ImportLocalizedStrings strings) const;

private:
    UniversalImportService _templateImport;
    CategoryService& _categories;
    std::shared_ptr<GeminiService> _gemini;
    RecipeCache _cache;
};

}  // namespace quillet
