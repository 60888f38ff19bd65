#pragma once

#include "features/spreadsheet/domain/smart_import_analysis.h"

#include <QString>

#include <variant>

namespace quillet {

// The file can be previewed.
struct SmartImportReady {
    SmartImportAnalysis analysis;
};
// The app's own template: the template import reads it instead.
struct SmartImportTemplateFile {};
// Over 20 MiB, or more than 5000 rows in all sheets together.
struct SmartImportTooLarge {};
// Nothing to preview; `reason` is "file_not_found", "decode_failed",
// "ai_no_response", "dry_run_failed" or a recipe failure text
// ("recipe_rejected: …").
struct SmartImportUnrecognized {
    QString reason;
};

using SmartImportOutcome = std::variant<SmartImportReady, SmartImportTemplateFile, SmartImportTooLarge, SmartImportUnrecognized>;

}  // namespace quillet
