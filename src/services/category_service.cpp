/*
 * Answers category lookups from one static list and two hash indexes, by id and by name, that hold
 * positions in it. replaceCache and clearCache change the list, the indexes and the loaded flag
 * together, which keeps the positions valid. The coroutines write through ExpenseDatabase and then
 * refill the cache by reading the table, except reorderCategories, which caches the list it was
 * given. A database error skips the cache replacement that would have followed it.
 */
#include "services/category_service.h"

#include "data/expense_database.h"
#include "services/category_budget_history_port.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

QList<Category> CategoryService::s_categories;
QHash<QString, qsizetype> CategoryService::s_indexById;
QHash<QString, qsizetype> CategoryService::s_indexByName;
bool CategoryService::s_loaded = false;

CategoryService& CategoryService::instance() {
    static CategoryService service;
    return service;
}

QCoro::Task<CategoryService*> CategoryService::getInstance() {
    CategoryService& service = instance();
    if (!s_loaded) co_await service.getCategories();
    co_return &service;
}

Category CategoryService::fallbackCategory() {
    Category other;
    other.id = QString::fromLatin1(kOtherCategoryId);
    other.name = QStringLiteral("기타");
    other.emoji = QString::fromUtf8(kFallbackIcon);
    return other;
}

void CategoryService::replaceCache(QList<Category> categories) {
    s_categories = std::move(categories);
    s_indexById.clear();
    s_indexByName.clear();
    for (qsizetype i = 0; i < s_categories.size(); ++i) {
        // insert would overwrite an earlier position, so the test keeps the first one: two rows
        // with the same name at 0 and 3 leave the name at 0.
        if (!s_indexByName.contains(s_categories[i].name)) s_indexByName.insert(s_categories[i].name, i);
    }
    // Should the table hold an id twice, the first row answers, as a scan would.
    for (qsizetype i = s_categories.size() - 1; i >= 0; --i) s_indexById.insert(s_categories[i].id, i);
    // Set for an empty list too, so a table without rows counts as loaded and getInstance does not
    // read it again.
    s_loaded = true;
}

void CategoryService::clearCache() {
    s_categories.clear();
    s_indexById.clear();
    s_indexByName.clear();
    s_loaded = false;
}

// The pointer leads into s_categories and must not be kept past the next replaceCache or
// clearCache. The lookups below copy what they need before they return.
const Category* CategoryService::find(const QString& categoryId) {
    const auto found = s_indexById.constFind(categoryId);
    return found == s_indexById.constEnd() ? nullptr : &s_categories[*found];
}

const Category* CategoryService::other() { return find(QString::fromLatin1(kOtherCategoryId)); }

QString CategoryService::getNameSync(const QString& categoryId) {
    if (!s_loaded) return categoryId;
    if (const Category* category = find(categoryId)) return category->name;
    if (const Category* fallback = other()) return fallback->name;
    return fallbackCategory().name;
}

QString CategoryService::getEmojiSync(const QString& categoryId) {
    if (!s_loaded) return QString::fromUtf8(kFallbackIcon);
    if (const Category* category = find(categoryId)) return category->emoji;
    if (const Category* fallback = other()) return fallback->emoji;
    return QString::fromUtf8(kFallbackIcon);
}

std::optional<Category> CategoryService::getCategorySync(const QString& categoryId) {
    if (!s_loaded) return std::nullopt;
    // Unlike the name and emoji lookups, an unknown id gives none here and not the "other"
    // category.
    if (const Category* category = find(categoryId)) return *category;
    return std::nullopt;
}

std::optional<QString> CategoryService::getIdByNameSync(const QString& name) {
    if (!s_loaded) return std::nullopt;
    const auto found = s_indexByName.constFind(name);
    if (found == s_indexByName.constEnd()) return std::nullopt;
    const QString& id = s_categories[*found].id;
    // A matching row with an empty id counts as not found, so a returned id is never empty.
    if (id.isEmpty()) return std::nullopt;
    return id;
}

QCoro::Task<QList<Category>> CategoryService::getCategories() {
    QList<Category> categories = co_await ExpenseDatabase::instance().getAllCategories();
    replaceCache(categories);
    co_return categories;
}

QCoro::Task<QList<Category>> CategoryService::addCategory(QString name, QString icon) {
    // Reads the table first, so the duplicate test sees the stored rows and not an older cache.
    // The comparison is exact: "Food" and "food" are two names. A duplicate returns the current
    // list without an insert or an error.
    const QList<Category> current = co_await getCategories();
    for (const Category& category : current) {
        if (category.name == name) co_return current;
    }
    Category added;
    added.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    added.name = name;
    added.emoji = icon;
    co_await ExpenseDatabase::instance().insertCategory(added);
    QList<Category> categories = co_await getCategories();
    co_return categories;
}

QCoro::Task<QList<Category>> CategoryService::updateCategory(QString id, QString name, QString icon) {
    // The built-in "other" is left unchanged, as is an id with no row. Both still return the fresh
    // list, so the caller gets no sign that nothing was written.
    if (id != QLatin1String(kOtherCategoryId)) {
        ExpenseDatabase& database = ExpenseDatabase::instance();
        const std::optional<Category> existing = co_await database.getCategoryById(id);
        if (existing) {
            Category::Changes changes;
            changes.emoji = icon;
            changes.name = name;
            const Category updated = existing->copyWith(changes);
            co_await database.updateCategory(updated);
        }
    }
    QList<Category> categories = co_await getCategories();
    co_return categories;
}

QCoro::Task<QList<Category>> CategoryService::deleteCategory(QString id) {
    // The row of "other" is kept because getNameSync and getEmojiSync fall back to it for unknown
    // ids.
    if (id != QLatin1String(kOtherCategoryId)) co_await ExpenseDatabase::instance().deleteCategory(id);
    QList<Category> categories = co_await getCategories();
    co_return categories;
}

QCoro::Task<void> CategoryService::reorderCategories(QList<Category> categories) {
    // Stored before the cache changes, so a failed write leaves the old order on both the screens'
    // lookups and cachedCategories.
    co_await ExpenseDatabase::instance().reorderCategories(categories);
    replaceCache(std::move(categories));
}

QCoro::Task<QList<Category>> CategoryService::updateCategoryBudget(QString id, std::optional<qint64> amount) {
    ExpenseDatabase& database = ExpenseDatabase::instance();
    const std::optional<Category> existing = co_await database.getCategoryById(id);
    if (existing) {
        // None and 0 are different amounts here: going from none to 0 records a row, 5000 to 5000
        // does not. The history comes first, so an error there leaves the category's stored budget
        // untouched.
        if (existing->budgetAmount != amount) co_await recordCategoryBudgetChange(database.rowPushTarget(), id, amount);
        Category::Changes changes;
        changes.budgetAmount = amount;
        // True only for none; an amount of 0 is stored as a budget and does not clear it.
        changes.clearBudgetAmount = !amount;
        const Category updated = existing->copyWith(changes);
        co_await database.updateCategory(updated);
    }
    QList<Category> categories = co_await getCategories();
    co_return categories;
}

}  // namespace quillet
