#pragma once

#include <QString>

#include <variant>

namespace quillet {

struct LoadSmartImportPreview {};
// Only while loaded: the app category of one unmapped source name.
struct ChangeSmartImportCategory {
    QString sourceName;
    QString categoryId;
};
// Only while loaded: runs the import.
struct ConfirmSmartImport {};

using SmartImportPreviewIntent = std::variant<LoadSmartImportPreview, ChangeSmartImportCategory, ConfirmSmartImport>;

}  // namespace quillet
