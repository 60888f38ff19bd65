/*
 * Chooses the category for a personal expense in two steps: parsedCandidateId turns the parsed
 * data into one candidate id, and resolve decides whether the store correction may replace it. A
 * candidate is found even for data without a usable category, and a failed correction is logged
 * rather than passed on, so saving can go ahead.
 */
#include "features/batch/domain/queue_save_category_resolver.h"

#include "base/log.h"
#include "services/category_service.h"

#include <exception>

namespace quillet {

namespace {

const auto kQueueSaveCategoryResolverTag = QStringLiteral("QueueSaveCategoryResolver");
const QString kOther = QString::fromLatin1(CategoryService::kOtherCategoryId);

}  // namespace

QString QueueSaveCategoryResolver::parsedCandidateId(const ParsedExpenseData& parsed) {
    // A missing id and one of blanks both become empty here and fall through to the name.
    const QString id = parsed.categoryId.value_or(QString()).trimmed();
    if (!id.isEmpty() && CategoryService::getCategorySync(id)) return id;
    if (parsed.category.isEmpty()) return kOther;
    return CategoryService::getIdByNameSync(parsed.category).value_or(kOther);
}

QueueSaveCategoryResolution QueueSaveCategoryResolver::resolve(const QString& candidateId,
                                                               const CategoryCorrectionService& correction,
                                                               const std::optional<QString>& aiCategoryId,
                                                               const QString& store, bool isUserEdited) {
    if (isUserEdited) return {candidateId, aiCategoryId};
    // The correction is looked up by store, so without one the candidate stands.
    if (store.isEmpty()) return {candidateId, candidateId};
    try {
        return {correction.correctCategory(candidateId, store), candidateId};
    } catch (const std::exception& error) {
        log::warning(kQueueSaveCategoryResolverTag, QStringLiteral("카테고리 보정 실패: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        log::warning(kQueueSaveCategoryResolverTag, QStringLiteral("카테고리 보정 실패: unknown error"));
    }
    return {candidateId, candidateId};
}

}  // namespace quillet
