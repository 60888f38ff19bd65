#pragma once

#include "features/spreadsheet/domain/import_result.h"
#include "models/category.h"

#include <QList>
#include <QMap>
#include <QString>

#include <variant>

namespace quillet {

struct SmartImportPreviewLoading {
    bool operator==(const SmartImportPreviewLoading&) const = default;
};

// The categories to choose from and, for every unmapped source name, the
// app category it goes to.
struct SmartImportPreviewLoaded {
    QList<Category> categories;
    QMap<QString, QString> categoryOverrides;
    bool operator==(const SmartImportPreviewLoaded&) const = default;
};

// The same data while the import runs; nothing can change it.
struct SmartImportPreviewSaving {
    QList<Category> categories;
    QMap<QString, QString> categoryOverrides;
    bool operator==(const SmartImportPreviewSaving&) const = default;
};

struct SmartImportPreviewCompleted {
    ImportResult result;
    bool operator==(const SmartImportPreviewCompleted& other) const;
};

struct SmartImportPreviewError {
    QString message;
    bool operator==(const SmartImportPreviewError&) const = default;
};

using SmartImportPreviewUiState = std::variant<SmartImportPreviewLoading, SmartImportPreviewLoaded, SmartImportPreviewSaving,
                                               SmartImportPreviewCompleted, SmartImportPreviewError>;

// "SmartImportPreviewUiState.loaded(categories: [...], categoryOverrides: {...})" and the like.
QString toString(const SmartImportPreviewUiState& state);

}  // namespace quillet
