#pragma once

#include "features/spreadsheet/domain/import_result.h"
#include "features/spreadsheet/domain/smart_import_analysis.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Runs the import of a confirmed preview: the analysis and the user's
// category choices (source name → app category id). It may raise; the
// preview shows the error.
using SmartImportCommit = std::function<QCoro::Task<ImportResult>(SmartImportAnalysis, QMap<QString, QString>)>;

// What one preview page works on. The page builds it once and keys its view
// model by it; two of them are equal only as the same object, so two pages
// of the same file never share a view model. Built through create() only.
class SmartImportPreviewArgs : public std::enable_shared_from_this<SmartImportPreviewArgs> {
public:
    static std::shared_ptr<const SmartImportPreviewArgs> create(SmartImportAnalysis analysis, SmartImportCommit onCommit) {
        return std::shared_ptr<const SmartImportPreviewArgs>(new SmartImportPreviewArgs(std::move(analysis), std::move(onCommit)));
    }
    SmartImportPreviewArgs(const SmartImportPreviewArgs&) = delete;
    SmartImportPreviewArgs& operator=(const SmartImportPreviewArgs&) = delete;

    const SmartImportAnalysis analysis;
    const SmartImportCommit onCommit;

private:
    SmartImportPreviewArgs(SmartImportAnalysis analysisValue, SmartImportCommit commit)
        : analysis(std::move(analysisValue)), onCommit(std::move(commit)) {}
};

}  // namespace quillet
