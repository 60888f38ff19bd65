/*
 * Turns a spreadsheet of unknown layout into ledger entries in two phases joined by a
 * SmartImportAnalysis. The analysis reads the workbook on a worker, turns away template files and
 * oversized ones, gets a recipe from the cache or the AI service, validates it and runs it once
 * over the workbook. The commit takes the entries of that run, settles a category for each expense
 * and passes them to the template import's saving step. The work sits in free coroutines that
 * receive copies of the service's members; only the category service comes by reference and must
 * outlive them.
 */
#include "features/spreadsheet/data/smart_import_service.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/spreadsheet/data/import_workbook_file.h"
#include "features/spreadsheet/domain/recipe_executor.h"
#include "features/spreadsheet/domain/recipe_validator.h"
#include "features/spreadsheet/domain/workbook_probe.h"
#include "models/category.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

void smartImportLog(const QString& message) { log::info(u"SmartImport", message); }

SmartImportOutcome unrecognized(const QString& reason) { return SmartImportUnrecognized{reason}; }

// Sums in 64 bits and clamps to the int maximum, so that many large sheets cannot wrap round to a
// small or negative total that would pass the row limit.
int totalRowsOf(const XlsxWorkbook& workbook) {
    qint64 rows = 0;
    for (const XlsxSheet& sheet : workbook.sheets) rows += sheet.usedRowCount();
    return int(std::min<qint64>(rows, std::numeric_limits<int>::max()));
}

// Distinct non-empty category texts of the expenses, first seen first; each
// goes through the recipe's map to an app category name, then to its id.
QList<SmartImportCategoryMapping> mapCategories(const RecipeParseResult& dryRun, const ImportRecipe& recipe,
                                                const QList<Category>& categories) {
    QHash<QString, QString> idByName;
    for (const Category& category : categories) idByName.insert(category.name, category.id);  // the later one wins
    QList<SmartImportCategoryMapping> mapping;
    QSet<QString> seen;
    for (const RecipeEntry& entry : dryRun.entries) {
        if (entry.isIncome || entry.category.isEmpty() || seen.contains(entry.category)) continue;
        seen.insert(entry.category);
        // With a map from "Food" to "Groceries", the text "Food" is looked up as "Groceries",
        // while an unmapped "Taxi" is looked up as "Taxi" itself. A text that leads to no category
        // stays in the list without an id.
        const QString target = recipe.categoryMap.value(entry.category, entry.category);
        const auto found = idByName.constFind(target);
        mapping.append({entry.category, found == idByName.constEnd() ? std::nullopt : std::optional<QString>(*found)});
    }
    return mapping;
}

// The checks run from cheap to costly: the file's outcome, the sheet names, the row total, the
// cached recipe, and only then a request to the AI service. The first one that fails ends the
// analysis with its outcome.
QCoro::Task<SmartImportOutcome> analyzeSmartImport(CategoryService& categories, std::shared_ptr<GeminiService> gemini,
                                                   RecipeCache cache, QString path) {
    ImportWorkbookFile file = co_await ImportWorkbookFile::readOnWorker(path);
    switch (file.outcome) {
        case ImportWorkbookFile::Outcome::notFound: co_return unrecognized(QStringLiteral("file_not_found"));
        case ImportWorkbookFile::Outcome::tooLarge: co_return SmartImportTooLarge{};
        case ImportWorkbookFile::Outcome::failed:
            smartImportLog(QStringLiteral("decode failed: ") + file.error);
            co_return unrecognized(QStringLiteral("decode_failed"));
        case ImportWorkbookFile::Outcome::decoded: break;
    }
    const XlsxWorkbook& workbook = file.workbook;
    // One matching sheet name is enough. This comes before the row limit, so a template with too
    // many rows is still answered as a template file.
    for (const XlsxSheet& sheet : workbook.sheets)
        if (SmartImportService::templateExpenseSheetNames().contains(sheet.name)) co_return SmartImportTemplateFile{};
    if (totalRowsOf(workbook) > SmartImportService::kMaxTotalRows) co_return SmartImportTooLarge{};

    const WorkbookProbeResult probe = WorkbookProbe::probe(workbook);
    ImportRecipe recipe;
    bool fromCache = false;
    // The fingerprint looked up here travels on in the analysis and is the key under which the
    // commit stores the recipe.
    if (std::optional<ImportRecipe> cached = cache.get(probe.fingerprint)) {
        recipe = std::move(*cached);
        fromCache = true;
    } else {
        const QList<Category> list = co_await categories.getCategories();
        QStringList names = GeminiService::buildPersonalAiCategoryNames(list);
        QString sample = probe.sample;
        const std::optional<Json> reply = co_await gemini->requestImportRecipe(std::move(names), std::move(sample));
        if (!reply) co_return unrecognized(QStringLiteral("ai_no_response"));
        Result<ImportRecipe> parsed = ImportRecipe::fromJson(*reply);
        if (parsed.isFailure()) co_return unrecognized(parsed.message());
        recipe = std::move(parsed).value();
    }

    // A cached recipe that no longer fits is an answer too: asking the AI
    // service again would only cost a request for the same layout.
    const Result<ImportRecipe> checked = RecipeValidator::validate(recipe, RecipeExecutor::shapeOf(workbook));
    if (checked.isFailure()) co_return unrecognized(checked.message());

    RecipeParseResult dryRun = RecipeExecutor::execute(workbook, recipe);
    // The check for entries is separate from the rate, so a run that gave none is refused whatever
    // rate it reports.
    if (dryRun.entries.isEmpty() || dryRun.successRate() < SmartImportService::kMinSuccessRate)
        co_return unrecognized(QStringLiteral("dry_run_failed"));

    // Both paths need the list for the mapping, and the cached one has not read it yet.
    const QList<Category> list = co_await categories.getCategories();
    SmartImportAnalysis analysis;
    // Built before the moves below, because it reads both the recipe and the dry run.
    analysis.categoryMapping = mapCategories(dryRun, recipe, list);
    analysis.recipe = std::move(recipe);
    analysis.fingerprint = probe.fingerprint;
    analysis.fromCache = fromCache;
    analysis.parseResult = std::move(dryRun);
    co_return SmartImportReady{std::move(analysis)};
}

QString skippedRowMessage(const RecipeRowSkip& skip, const ImportLocalizedStrings& strings) {
    // Row indexes count from 0 and a spreadsheet's rows from 1: index 4 is reported as row 5.
    const int row = skip.rowIndex + 1;
    switch (skip.reason) {
        case RecipeRowSkipReason::invalidDateFormat: return strings.importErrorDateFormatInvalid(row);
        case RecipeRowSkipReason::invalidAmount: return strings.importErrorAmountInvalid(row);
        case RecipeRowSkipReason::dateTooOld: return strings.importErrorDateTooOld(row);
        case RecipeRowSkipReason::unknownEntryType: return strings.importErrorParseFailed(row);
    }
    // The switch has no default, so a compiler can warn when a new reason is left out; such a
    // value still gets the general parse message.
    return strings.importErrorParseFailed(row);
}

// Must equal what the template import computes for the same day: the date is part of the content
// key by which the saving step finds repeats, whichever way a row came in.
qint64 smartImportMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch(); }

std::optional<QString> textOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The skipped rows of the dry run become messages and its entries become pending rows; ids,
// duplicate checks and storing are left to the saving step. An exception before the save reaches
// the caller, while the save itself reports its failures in the result.
QCoro::Task<ImportResult> commitSmartImport(UniversalImportService templateImport, CategoryService& categoryService,
                                            RecipeCache cache, SmartImportAnalysis analysis,
                                            QMap<QString, QString> overrides, ImportLocalizedStrings strings) {
    const QList<Category> categories = co_await categoryService.getCategories();
    if (categories.isEmpty()) throw Error(QStringLiteral("No categories"));
    QHash<QString, QString> nameById;
    for (const Category& category : categories) nameById.insert(category.id, category.name);
    const QString fallbackId = nameById.contains(QString::fromLatin1(CategoryService::kOtherCategoryId))
                                   ? QString::fromLatin1(CategoryService::kOtherCategoryId)
                                   : categories.first().id;

    const RecipeParseResult& dryRun = analysis.parseResult;
    QStringList errors;
    for (const RecipeRowSkip& skip : dryRun.skipped) errors << skippedRowMessage(skip, strings);
    // The starting skip count of the saving step, which adds the rows that it fails to store.
    const int leftOut = analysis.leftOutCount();

    QList<PendingImportExpense> expenses;
    QList<PendingImportIncome> incomes;
    for (const RecipeEntry& entry : dryRun.entries) {
        if (entry.isIncome) {
            Income income;
            income.amount = entry.amount;
            income.date = smartImportMidnight(entry.date);
            // No category id is set on an income here, so its category text survives only as the
            // source, and only when the store text is empty.
            income.source = textOrNone(!entry.store.isEmpty() ? entry.store : entry.category);
            income.memo = textOrNone(entry.memo);
            incomes.append({std::move(income), entry.rowIndex});
            continue;
        }
        // Overrides are keyed by the category text of the file, the same text that mapCategories
        // puts into each mapping, not by the name it was mapped to.
        QString categoryId = fallbackId;
        if (const auto chosen = overrides.constFind(entry.category); chosen != overrides.constEnd())
            categoryId = *chosen;
        else if (std::optional<QString> mapped = analysis.mappedCategoryId(entry.category))
            categoryId = *mapped;
        Expense expense;
        // An entry without a store but with the category text "Taxi" is saved under the store
        // "Taxi". With neither, the name of the chosen category stands in, and the localized
        // default when that id has no name.
        expense.store = !entry.store.isEmpty()    ? entry.store
                        : !entry.category.isEmpty() ? entry.category
                        : nameById.contains(categoryId) ? nameById.value(categoryId)
                                                        : strings.importDefaultCategory;
        expense.amount = entry.amount;
        expense.categoryId = categoryId;
        expense.date = smartImportMidnight(entry.date);
        expense.memo = textOrNone(entry.memo);
        expenses.append({std::move(expense), entry.rowIndex});
    }

    // Copied, since the recipe is needed whole for the cache after the save. The label goes in
    // front of the messages of incomes that could not be saved.
    QString incomeLabel = analysis.recipe.sheet;
    ImportResult result = co_await templateImport.savePendingEntries(std::move(errors), std::move(incomeLabel), std::move(strings),
                                                                     std::move(expenses), std::move(incomes), leftOut);
    // The saving step also reports success when it found only repeats, so importing the same file
    // again renews the cached recipe.
    if (result.isSuccess) cache.put(analysis.fingerprint, analysis.recipe);
    co_return result;
}

}  // namespace

SmartImportService::SmartImportService(UniversalImportService templateImport, CategoryService& categories,
                                       std::shared_ptr<GeminiService> gemini, RecipeCache cache)
    : _templateImport(std::move(templateImport)), _categories(categories), _gemini(std::move(gemini)), _cache(std::move(cache)) {}

SmartImportService SmartImportService::forPersonalLedger(ProviderContainer& container) {
    return SmartImportService(UniversalImportService::forPersonalLedger(container), CategoryService::instance(),
                              container.read(geminiServiceProvider), RecipeCache(container.read(sharedPreferencesProvider)));
}

const QStringList& SmartImportService::templateExpenseSheetNames() {
    // The template import's sheet lookup holds the same three names. Both lists have to agree, or
    // a template would be sent through the AI path.
    static const QStringList names{QStringLiteral("지출내역"), QStringLiteral("Expenses"), QStringLiteral("支出一覧")};
    return names;
}

QCoro::Task<SmartImportOutcome> SmartImportService::analyze(QString path) const {
    // Hands back the free coroutine's task without being a coroutine itself, so nothing that runs
    // after the first wait refers to this object.
    return analyzeSmartImport(_categories, _gemini, _cache, std::move(path));
}

QCoro::Task<ImportResult> SmartImportService::commit(SmartImportAnalysis analysis, QMap<QString, QString> overrides,
                                                     ImportLocalizedStrings strings) const {
    return commitSmartImport(_templateImport, _categories, _cache, std::move(analysis), std::move(overrides),
                             std::move(strings));
}

}  // namespace quillet
