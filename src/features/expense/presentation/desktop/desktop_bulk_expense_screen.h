#pragma once

#include <QColor>
#include <QVariantMap>
#include <QWidget>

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

// "/expense/bulk": a full-page grid in which many expenses and incomes of
// the personal ledger are typed, pasted from a spreadsheet or imported from
// a workbook, then saved with one button. It closes with the result true
// after a save in which no row failed. The page speaks Korean in every
// language.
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
    QString bannerText() const;
    bool isSaving() const { return _saving; }
    bool isImporting() const { return _importing; }
    bool categoriesLoaded() const { return _categoriesLoaded; }

    // The title-bar actions.
    void pasteFromClipboard();
    QCoro::Task<void> saveAll();
    QCoro::Task<void> importFromFile();
    QCoro::Task<void> downloadTemplate();

Q_SIGNALS:
    void categoriesReady();
    void saveFinished();
    void importFinished();
    void templateFinished();

private:
    QCoro::Task<void> loadCategories();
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
    bool _saving = false;
    bool _importing = false;
    bool _categoriesLoaded = false;
    int _savedSoFar = 0;
};

}  // namespace quillet
