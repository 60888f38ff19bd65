#pragma once

#include "models/category.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// All personal categories in one process-wide cache, so that a list row can
// draw a category's name and icon without waiting for the database. The
// table-changing operations go through ExpenseDatabase and leave the list
// they read afterwards in the cache. Everything runs on the UI thread.
class CategoryService {
public:
    // The icon of the built-in "other" and of everything before the first load.
    static constexpr char kFallbackIcon[] = "📋";
    static constexpr char kOtherCategoryId[] = "other";

    static CategoryService& instance();
    // The instance, with the cache loaded once (start-up awaits it).
    static QCoro::Task<CategoryService*> getInstance();

    // Synchronous lookups; they never fail. Before the first load a name is
    // the id itself and an icon "📋"; an unknown id gets the cached "other"
    // (or "기타" / "📋" without one).
    static QString getNameSync(const QString& categoryId);
    static QString getEmojiSync(const QString& categoryId);
    static std::optional<Category> getCategorySync(const QString& categoryId);
    // The id of the first category whose name is exactly `name`.
    static std::optional<QString> getIdByNameSync(const QString& name);

    static bool isLoaded() { return s_loaded; }
    static const QList<Category>& cachedCategories() { return s_categories; }
    // Replaces the cache whole and marks it loaded.
    static void replaceCache(QList<Category> categories);

    // Table reads and changes. Each returns the list read afresh afterwards,
    // which becomes the cache; database errors reach the caller and leave the
    // cache as it was.
    QCoro::Task<QList<Category>> getCategories();
    QCoro::Task<QList<Category>> addCategory(QString name, QString icon);
    QCoro::Task<QList<Category>> updateCategory(QString id, QString name, QString icon);
    QCoro::Task<QList<Category>> deleteCategory(QString id);
    // Stores the order and makes the given list the cache without reading.
    QCoro::Task<void> reorderCategories(QList<Category> categories);
    // Records a category-budget history row when the amount changes (none
    // clears the budget), then stores the budget.
    QCoro::Task<QList<Category>> updateCategoryBudget(QString id, std::optional<qint64> amount);

    // The fallback used when the cache has no "other": id "other", "기타", "📋".
    static Category fallbackCategory();

    // Empties the cache and marks it not loaded, so that the next read loads
    // the table again. The local purge calls it: the next account must not
    // see the previous one's categories.
    static void clearCache();
    // Tests start each case clean.
    static void resetCacheForTesting() { clearCache(); }

private:
    CategoryService() = default;

    static const Category* find(const QString& categoryId);
    static const Category* other();

    static QList<Category> s_categories;
    static QHash<QString, qsizetype> s_indexById;
    static QHash<QString, qsizetype> s_indexByName;  // the first category of each name
    static bool s_loaded;
};

}  // namespace quillet
