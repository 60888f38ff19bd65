#pragma once

#include "features/spreadsheet/presentation/smart_import_preview_args.h"
#include "features/spreadsheet/presentation/smart_import_preview_ui_state.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quillet {

class ProgressSpinner;
class ProviderContainer;
class SmartImportCategoryMappingRow;
class SmartImportPreviewViewModel;

// The preview of an analysed spreadsheet, a full-window dialog page: where
// the recipe came from, the counts, the first rows, a drop-down for every
// source category that matched none, and the import button. It closes with
// the ImportResult of a finished import, or with nothing (Cancel, Close,
// back). While the import runs every control is disabled and back, Escape
// and closing the window are refused.
class SmartImportPreviewScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 5;

    SmartImportPreviewScreen(ProviderContainer& container, SmartImportAnalysis analysis, SmartImportCommit onCommit,
                             QWidget* parent = nullptr);
    ~SmartImportPreviewScreen() override;

    // Pushes the page over the navigator of `context` (else the window's;
    // without either it opens as a window of its own) and gives what it
    // closed with.
    static QCoro::Task<std::optional<ImportResult>> open(QWidget* context, ProviderContainer& container,
                                                         SmartImportAnalysis analysis, SmartImportCommit onCommit);

    const std::optional<ImportResult>& result() const { return _result; }
    bool isSaving() const;
    SmartImportPreviewViewModel* viewModel() const { return _viewModel.get(); }

signals:
    // The page is done: with result() set after an import, without it otherwise.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The one args object of the page's life, built when first needed.
    const std::shared_ptr<const SmartImportPreviewArgs>& _args();
    void render();
    void buildContent(const QList<Category>& categories);
    void renderContent(const QMap<QString, QString>& overrides, bool saving);
    void finish(std::optional<ImportResult> result);
    void guardWindow(bool saving);

    ProviderContainer& _container;
    SmartImportAnalysis _analysis;
    SmartImportCommit _onCommit;
    std::shared_ptr<const SmartImportPreviewArgs> _argsObject;
    std::shared_ptr<SmartImportPreviewViewModel> _viewModel;
    std::optional<ImportResult> _result;
    bool _finished = false;
    QWidget* _guardedWindow = nullptr;

    QStackedLayout* _pages = nullptr;
    QWidget* _loadingPage = nullptr;
    QWidget* _errorPage = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _contentPage = nullptr;
    QVBoxLayout* _contentColumn = nullptr;
    QWidget* _contentBody = nullptr;
    QList<SmartImportCategoryMappingRow*> _mappingRows;
    QPushButton* _cancel = nullptr;
    QPushButton* _import = nullptr;
    ProgressSpinner* _importSpinner = nullptr;
};

}  // namespace quillet
