#pragma once

#include "features/spreadsheet/presentation/smart_import_preview_args.h"
#include "features/spreadsheet/presentation/smart_import_preview_intent.h"
#include "features/spreadsheet/presentation/smart_import_preview_ui_state.h"
#include "platform/state/provider.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;

// The preview of one analysed spreadsheet: reads the categories, starts
// every unmapped source name on the fallback category, takes the user's
// choices and runs the import through the page's callback. Once released it
// sets no state; an import already running still finishes.
class SmartImportPreviewViewModel : public QObject {
    Q_OBJECT
public:
    SmartImportPreviewViewModel(std::shared_ptr<const SmartImportPreviewArgs> args, CategoryService& categories);

    const SmartImportPreviewUiState& state() const { return _state; }
    const SmartImportPreviewArgs& args() const { return *_args; }

    QCoro::Task<void> onIntent(SmartImportPreviewIntent intent);
    // Starts onIntent without waiting.
    void send(const SmartImportPreviewIntent& intent);

    // "other" for an empty list; else the category with the id "other", else the first.
    static QString _fallbackCategoryId(const QList<Category>& categories);

signals:
    void stateChanged();

private:
    QCoro::Task<void> _load();
    void _changeCategory(const QString& sourceName, const QString& categoryId);
    QCoro::Task<void> _confirm();
    void setState(SmartImportPreviewUiState state);

    std::shared_ptr<const SmartImportPreviewArgs> _args;
    CategoryService& _categories;
    SmartImportPreviewUiState _state = SmartImportPreviewLoading{};
};

// One view model per args object (pointer identity), released when nothing
// watches it; created loading, it starts loading at once.
extern const FamilyProvider<SmartImportPreviewViewModel, const SmartImportPreviewArgs*> smartImportPreviewViewModelProvider;

}  // namespace quillet
