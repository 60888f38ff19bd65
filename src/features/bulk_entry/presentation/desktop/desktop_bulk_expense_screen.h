#pragma once

#include <QColor>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillet {

class BulkExpenseGridModel;
class BulkExpenseGridView;
class ProgressSpinner;
class ProviderContainer;
struct BulkSaveOutcome;

// "/expense/bulk": a full-page grid in which many expenses and incomes of
// the personal ledger are typed, pasted from a spreadsheet or imported from
// a workbook, then saved with one button. It closes with the result true
// after a save that left no row behind; otherwise it stays with the rows
// that failed or are not valid and says which. Closing it with typed rows
// asks first. The page speaks Korean in every language, but for what a
// save left behind.
class DesktopBulkExpenseScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopBulkExpenseScreen(ProviderContainer& container, const QVariantMap& arguments = {},
                                      QWidget* parent = nullptr);
    ~DesktopBulkExpenseScreen() override;

    BulkExpenseGridModel* model() const { return _model; }
    BulkExpenseGridView* grid() const { return _grid; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* importButton() const { return _importButton; }
    // The Cancel button of a running import's progress.
    QPushButton* cancelImportButton() const { return _cancelImportButton; }
    QString bannerText() const;
    bool isSaving() const { return _saving; }
    bool isImporting() const { return _importing; }
    bool categoriesLoaded() const { return _categoriesLoaded; }
    // A row with something typed in it: every such row is unsaved, since
    // saved rows leave the grid.
    bool hasUnsavedRows() const;

    // The title-bar actions.
    void pasteFromClipboard();
    QCoro::Task<void> saveAll();
    QCoro::Task<void> importFromFile();
    QCoro::Task<void> downloadTemplate();

Q_SIGNALS:
    void categoriesReady();
    void saveFinished();
    void importFinished();
    void importProgressed(int percent);
    void templateFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> requestClose();
    QCoro::Task<void> loadCategories();
    // The banner after a save that kept rows: each failed row with the
    // store's reason, and how many rows were not valid.
    void showLeftovers(const BulkSaveOutcome& outcome);
    QWidget* buildBody();
    void showBanner(const QString& text);
    void render();
    void showSnack(const QString& text, const std::optional<QColor>& background = std::nullopt);

    ProviderContainer& _container;
    BulkExpenseGridModel* _model;
    BulkExpenseGridView* _grid = nullptr;
    QStackedWidget* _stack = nullptr;
    QWidget* _banner = nullptr;
    QLabel* _bannerLabel = nullptr;
    QPushButton* _saveButton = nullptr;
    ProgressSpinner* _saveSpinner = nullptr;
    QPushButton* _importButton = nullptr;
    QLabel* _importProgressLabel = nullptr;
    QPushButton* _cancelImportButton = nullptr;
    // Set to stop the running import's read; a new one per import.
    std::shared_ptr<std::atomic<bool>> _importCancel;
    bool _saving = false;
    bool _importing = false;
    bool _categoriesLoaded = false;
    bool _popGuardInstalled = false;
    int _savedSoFar = 0;
};

}  // namespace quillet
