#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

class QLabel;
class QPushButton;

namespace quillet {

class DataManagementTile;
class Navigator;
class ProgressSpinner;
class ProviderContainer;
struct ImportResult;

// The data management page of the settings: the state of the data sync with
// a button that syncs at once, the import template, the import of a
// spreadsheet (the template, or any other through a preview) with its undo,
// the export of every expense and income, and the reset of the expense data.
// One operation at a time; each stops after a wait once the page is gone,
// keeping what it already did.
class DesktopDataManagementScreen : public QWidget {
    Q_OBJECT
public:
    DesktopDataManagementScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);
    ~DesktopDataManagementScreen() override;

    bool isProcessing() const { return _isProcessing; }
    const QString& statusMessage() const { return _statusMessage; }

Q_SIGNALS:
    // An operation of the page (download, import, undo, export, reset, sync) has ended.
    void operationFinished();

private:
    void buildSyncCard(QWidget* card);
    void setStatus(const QString& message);
    void clearStatus();
    void render();
    void renderSync();
    bool signedIn() const;
    void showSnack(const QString& text);
    void showErrorSnack(const QString& text);
    // The data version raised, the home and the expense list built again.
    void refreshAll();
    void startSync();

    QCoro::Task<void> downloadTemplate();
    QCoro::Task<void> importFile();
    QCoro::Task<void> showImportResult(ImportResult result);
    QCoro::Task<void> undoImport(ImportResult result);
    QCoro::Task<void> exportData();
    // Hands the page back at once; the running export's bytes are dropped
    // when they arrive, so no file is written.
    void cancelExport();
    QCoro::Task<void> syncNow();
    QCoro::Task<void> resetExpenseData();
    QCoro::Task<void> showUnrecognised();

    ProviderContainer& _container;
    Navigator* _navigator;
    bool _isProcessing = false;
    QString _statusMessage;

    ProgressSpinner* _syncSpinner = nullptr;
    QLabel* _syncClock = nullptr;
    QLabel* _lastSync = nullptr;
    QLabel* _linkSubtitle = nullptr;
    QPushButton* _syncNow = nullptr;
    QWidget* _syncErrorDivider = nullptr;
    QWidget* _syncErrorRow = nullptr;
    QLabel* _syncError = nullptr;
    QWidget* _statusBanner = nullptr;
    QLabel* _statusText = nullptr;
    QPushButton* _statusCancel = nullptr;
    // Set while an export runs: the flag its Cancel raises.
    std::shared_ptr<bool> _exportCancelled;
    DataManagementTile* _downloadTile = nullptr;
    DataManagementTile* _importTile = nullptr;
    DataManagementTile* _exportTile = nullptr;
    DataManagementTile* _resetTile = nullptr;
};

}  // namespace quillet
