#pragma once

#include "models/category.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// The category whose delete dialog is open, with how many live expenses it holds.
struct CategoryDeleteInfo {
    Category category;
    int expenseCount = 0;
    bool operator==(const CategoryDeleteInfo&) const = default;
};

struct CategoryManagementLoading {
    bool operator==(const CategoryManagementLoading&) const = default;
};

struct CategoryManagementLoaded {
    QList<Category> categories;  // the store's order, or the last reorder's
    bool showAddDialog = false;
    std::optional<Category> editingCategory;
    std::optional<CategoryDeleteInfo> deleteInfo;
    bool isProcessing = false;
    // Message keys or store failure texts; the page turns them into the user's language.
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;

    QList<Category> defaultCategories() const;
    QList<Category> customCategories() const;
    // Every other category, default or not, in list order.
    QList<Category> getMovableCategories(const QString& categoryId) const;

    bool operator==(const CategoryManagementLoaded&) const = default;
};

struct CategoryManagementError {
    QString message;
    bool operator==(const CategoryManagementError&) const = default;
};

using CategoryManagementUiState =
    std::variant<CategoryManagementLoading, CategoryManagementLoaded, CategoryManagementError>;

struct LoadCategories {};
struct OpenAddDialog {};
struct CloseAddDialog {};
struct AddCategory {
    QString name;  // as typed
    QString icon;
};
struct OpenEditDialog {
    Category category;
};
struct CloseEditDialog {};
struct UpdateCategory {
    QString id;
    QString name;
    QString icon;
};
struct OpenDeleteDialog {
    Category category;
};
struct CloseDeleteDialog {};
struct DeleteCategory {
    QString id;
    std::optional<QString> targetId;  // none: the view model picks one
};
// Positions within the custom categories; the new one counts after the removal.
struct ReorderCategories {
    int oldIndex = 0;
    int newIndex = 0;
};
using CategoryManagementIntent =
    std::variant<LoadCategories, OpenAddDialog, CloseAddDialog, AddCategory, OpenEditDialog, CloseEditDialog,
                 UpdateCategory, OpenDeleteDialog, CloseDeleteDialog, DeleteCategory, ReorderCategories>;

}  // namespace quillet
