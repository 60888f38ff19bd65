/*
 * Runs the long operations on the user's ledger (template download, import with undo, export,
 * reset, manual sync) from one page and reports their progress. Each is a coroutine started by a
 * click. Apart from the sync they share _isProcessing and _statusMessage, which setStatus and
 * clearStatus change together and render turns into the banner and the locked tiles. An import
 * passes from the file dialog through analysis and saving to a result dialog, from which it can be
 * undone. Since the page can be destroyed during any wait, the coroutines keep a QPointer to it
 * and test that before they touch members again.
 */
#include "features/settings/presentation/desktop/desktop_data_management_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/data/auth_repository.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense_search/data/expense_export_workbook.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/domain/income_category_repository.h"
#include "features/notification/presentation/widgets/ai_refusal_dialogs.h"
#include "features/settings/data/expense_data_reset.h"
#include "features/settings/presentation/data_management_texts.h"
#include "features/settings/presentation/desktop/data_management_tile.h"
#include "features/settings/presentation/desktop/expense_reset_dialogs.h"
#include "features/settings/presentation/desktop/import_result_dialog.h"
#include "features/spreadsheet/data/data_export_service.h"
#include "features/spreadsheet/data/personal_import_undo.h"
#include "features/spreadsheet/data/smart_import_service.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/presentation/desktop/smart_import_preview_screen.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/presentation/sync_view_model.h"
#include "l10n/app_localizations.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/category_service.h"
#include "services/gemini_exceptions.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/confirm_overlay.h"
#include "widgets/dialog_overlay.h"
#include "widgets/file_dialogs.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"
#include "widgets/surface_card.h"
#include "widgets/titled_page_column.h"
#include "widgets/until_destroyed.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <utility>

namespace quillet {

namespace {

namespace texts = data_management_texts;

constexpr auto kDataManagementTag = u"DataManagement";
const QString kTemplateFileName = QStringLiteral("davivirevur_udoredor.xlsx");
const QString kExportFileName = QStringLiteral("expense_export.xlsx");

// The lists and figures that show the ledger read it again.
void refreshLedgerViewsOf(ProviderContainer& container) {
    // The container is passed in, not the page, so that undo and reset can still refresh the
    // ledger views after the page has closed.
    notifyExpenseDataChanged(container);
    container.invalidate(dashboardViewModelProvider);
    container.invalidate(expenseListViewModelProvider);
}

// Starts a synchronisation without waiting for it. The service is passed as an argument, not
// captured: a coroutine keeps its parameters in its own frame, while a capture would sit in the
// temporary lambda, which is gone at the end of this statement.
void startSyncOf(ProviderContainer& container) {
    fireAndForget([](std::shared_ptr<SyncService> sync) -> QCoro::Task<void> { co_await sync->syncNow(); }(
                      container.read(syncServiceProvider)),
                  QStringLiteral("DataManagement"));
}

QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    // The label is fixed to the size of the pixmap, so a layout can neither stretch nor squeeze
    // the icon.
    label->setFixedSize(size, size);
    return label;
}

QFrame* dataManagementDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(AppColors::of(parent).divider)));
    return line;
}

// An icon and a bold title above a section's card.
QWidget* sectionHeader(const QString& objectName, const QString& icon, const QString& title, QWidget* parent,
                       const QColor& colour = AppColors::primary) {
    auto* header = new QWidget(parent);
    header->setObjectName(objectName);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 12, 4, 4);
    row->setSpacing(8);
    row->addWidget(iconLabel(icon, colour, 20, header));
    row->addWidget(plainLabel(title, objectName + QStringLiteral("_title"), header, 15, QFont::Bold), 1);
    return header;
}

// The names the template's drop-downs and the import's texts offer.
struct ImportCategoryNames {
    QStringList expense;
    QStringList income;
};

// Gathers both name lists before a template or import starts. Expense names are required, so an
// exception there reaches the caller; income names are optional and may come back empty. The
// container is held by reference across the waits and must outlive them.
QCoro::Task<ImportCategoryNames> importCategoryNames(ProviderContainer& container) {
    ImportCategoryNames names;
    const QList<Category> categories = co_await CategoryService::instance().getCategories();
    for (const Category& category : categories) names.expense << category.name;
    // Stays null when the provider throws, and the income lookup below is then skipped.
    std::shared_ptr<IncomeCategoryRepository> incomes;
    try {
        incomes = container.read(incomeCategoryRepositoryProvider);
    } catch (const std::exception& error) {
        log::warning(kDataManagementTag, QStringLiteral("Income categories unavailable: ") + QString::fromUtf8(error.what()));
    }
    if (incomes) {
        // A failure gives no income names; the import goes on.
        const Result<QList<IncomeCategory>> read = co_await incomes->getAll();
        for (const IncomeCategory& category : read.valueOr({})) names.income << category.name;
    }
    co_return names;
}

// The saving of an import hands the event loop back between its chunks. A
// synchronisation meanwhile could pull rows under the ids the import has
// just looked up (the same file imported on the phone gives the same ids)
// and both would be stored: the saving waits for a running one and holds the
// next off until its last chunk has committed.
QCoro::Task<ImportResult> importTemplateHoldingSync(std::shared_ptr<SyncService> sync, UniversalImportService importer,
                                                    QString path, ImportLocalizedStrings strings) {
    // The returned handle is not read; holding it is what keeps the next synchronisation off. It
    // is released when the coroutine ends, whether by return or by exception.
    const std::shared_ptr<void> hold = co_await sync->holdWhenIdle();
    ImportResult result = co_await importer.importFromXls(std::move(path), std::move(strings));
    co_return result;
}

// The same hold as for a template import, around the commit of an analysed file. The arguments
// come by value because the wait for a running synchronisation can outlast the caller's own
// copies.
QCoro::Task<ImportResult> commitHoldingSync(std::shared_ptr<SyncService> sync, SmartImportService smart,
                                            SmartImportAnalysis analysis, QMap<QString, QString> overrides,
                                            ImportLocalizedStrings strings) {
    const std::shared_ptr<void> hold = co_await sync->holdWhenIdle();
    ImportResult result = co_await smart.commit(std::move(analysis), std::move(overrides), std::move(strings));
    co_return result;
}

// Turns a stored exception into text by throwing it again and catching it by type. The pointer
// must not be null, as rethrowing a null one is undefined behaviour; the callers pass one only
// after a catch has filled it.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// The navigator may be null; syncNow then looks for one above this widget. The order in here
// matters: the cards create the widgets, the connections use them, and the first render comes
// last.
DesktopDataManagementScreen::DesktopDataManagementScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopDataManagementScreen"));
    const TitledPageColumn frame = TitledPageColumn::build(this, texts::pageTitle(), QStringLiteral("data_management_column"));
    QVBoxLayout* column = frame.column;
    column->setSpacing(8);

    // Data sync.
    column->addWidget(sectionHeader(QStringLiteral("data_sync_header"), QStringLiteral("cloud_sync"), texts::syncSectionTitle(), this));
    QFrame* syncCard = surfaceCard(QStringLiteral("data_sync_card"), this, QMargins(16, 12, 16, 12));
    // Creates _syncNow and the labels that renderSync writes to, so it has to come before the
    // connections and before render.
    buildSyncCard(syncCard);
    column->addWidget(syncCard);

    // The status banner of the running operation.
    _statusBanner = new QFrame(this);
    _statusBanner->setObjectName(QStringLiteral("data_status_banner"));
    // The "#data_status_banner" selector limits the style to this frame; a bare rule would pass on
    // to the child widgets. The alpha of 26 out of 255 leaves about a tenth of the primary colour
    // as a tint.
    _statusBanner->setStyleSheet(QStringLiteral("#data_status_banner { %1 }")
                                     .arg(BoxDecoration{QColor(AppColors::primary.red(), AppColors::primary.green(),
                                                               AppColors::primary.blue(), 26),
                                                        10}
                                              .styleSheet()));
    auto* banner = new QHBoxLayout(_statusBanner);
    banner->setContentsMargins(14, 10, 14, 10);
    banner->setSpacing(10);
    auto* bannerSpinner = new ProgressSpinner(16, _statusBanner);
    banner->addWidget(bannerSpinner);
    _statusText = plainLabel(QString(), QStringLiteral("data_status_text"), _statusBanner, 13);
    banner->addWidget(_statusText, 1);
    // Lives in the shared banner but belongs to the export alone; render hides it during the other
    // operations.
    _statusCancel = new QPushButton(texts::cancelExport(), _statusBanner);
    _statusCancel->setObjectName(QStringLiteral("data_status_cancel"));
    _statusCancel->setFlat(true);
    _statusCancel->setCursor(Qt::PointingHandCursor);
    _statusCancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; font-weight: 600; }")
                                     .arg(cssColour(AppColors::primary)));
    banner->addWidget(_statusCancel, 0, Qt::AlignVCenter);
    column->addWidget(_statusBanner);

    // Import.
    column->addWidget(sectionHeader(QStringLiteral("data_import_header"), QStringLiteral("upload"), texts::importSectionTitle(), this));
    QFrame* importCard = surfaceCard(QStringLiteral("data_import_card"), this, QMargins(4, 4, 4, 4));
    _downloadTile = new DataManagementTile(QStringLiteral("data_download_template"), QStringLiteral("download"),
                                           texts::downloadTemplate(), texts::downloadTemplateSubtitle(), importCard);
    _importTile = new DataManagementTile(QStringLiteral("data_import_excel"), QStringLiteral("upload_file"), texts::importExcel(),
                                         texts::importExcelSubtitle(), importCard);
    importCard->layout()->addWidget(_downloadTile);
    importCard->layout()->addWidget(dataManagementDivider(importCard));
    importCard->layout()->addWidget(_importTile);
    column->addWidget(importCard);

    auto* hint = new QFrame(this);
    hint->setObjectName(QStringLiteral("data_migration_hint"));
    hint->setStyleSheet(QStringLiteral("#data_migration_hint { %1 }")
                            .arg(BoxDecoration{QColor(AppColors::amber.red(), AppColors::amber.green(), AppColors::amber.blue(), 30), 10,
                                               QColor(AppColors::amber.red(), AppColors::amber.green(), AppColors::amber.blue(), 90)}
                                     .styleSheet()));
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(14, 12, 14, 12);
    hintRow->setSpacing(10);
    hintRow->addWidget(iconLabel(QStringLiteral("lightbulb"), AppColors::amber, 20, hint), 0, Qt::AlignTop);
    auto* hintTexts = new QVBoxLayout;
    hintTexts->setSpacing(4);
    hintTexts->addWidget(plainLabel(texts::migrationTitle(), QStringLiteral("data_migration_title"), hint, 14, QFont::Bold));
    hintTexts->addWidget(plainLabel(texts::migrationText(), QStringLiteral("data_migration_text"), hint, 13));
    hintRow->addLayout(hintTexts, 1);
    column->addWidget(hint);

    // Export.
    column->addWidget(sectionHeader(QStringLiteral("data_export_header"), QStringLiteral("download"), texts::exportSectionTitle(), this));
    QFrame* exportCard = surfaceCard(QStringLiteral("data_export_card"), this, QMargins(4, 4, 4, 4));
    _exportTile = new DataManagementTile(QStringLiteral("data_export_excel"), QStringLiteral("table_chart"), texts::exportExcel(),
                                         texts::exportExcelSubtitle(), exportCard);
    exportCard->layout()->addWidget(_exportTile);
    column->addWidget(exportCard);

    // Danger zone.
    column->addWidget(sectionHeader(QStringLiteral("data_danger_header"), QStringLiteral("warning"), texts::dangerSectionTitle(), this,
                                    AppColors::danger));
    auto* dangerCard = new QFrame(this);
    dangerCard->setObjectName(QStringLiteral("data_danger_card"));
    dangerCard->setStyleSheet(QStringLiteral("#data_danger_card { %1 }")
                                  .arg(BoxDecoration{QColor(AppColors::danger.red(), AppColors::danger.green(), AppColors::danger.blue(), 20),
                                                     12,
                                                     QColor(AppColors::danger.red(), AppColors::danger.green(), AppColors::danger.blue(), 80)}
                                           .styleSheet()));
    auto* dangerColumn = new QVBoxLayout(dangerCard);
    dangerColumn->setContentsMargins(4, 4, 4, 4);
    _resetTile = new DataManagementTile(QStringLiteral("data_reset_expenses"), QStringLiteral("delete_forever"), texts::resetTitle(),
                                        texts::resetSubtitle(), dangerCard, AppColors::danger);
    dangerColumn->addWidget(_resetTile);
    column->addWidget(dangerCard);
    column->addStretch(1);

    // The slots cannot await, so each coroutine goes to fireAndForget. cancelExport is an ordinary
    // function and is connected directly.
    connect(_downloadTile, &QPushButton::clicked, this, [this] { fireAndForget(downloadTemplate(), QStringLiteral("DataManagement")); });
    connect(_importTile, &QPushButton::clicked, this, [this] { fireAndForget(importFile(), QStringLiteral("DataManagement")); });
    connect(_exportTile, &QPushButton::clicked, this, [this] { fireAndForget(exportData(), QStringLiteral("DataManagement")); });
    connect(_statusCancel, &QPushButton::clicked, this, &DesktopDataManagementScreen::cancelExport);
    connect(_resetTile, &QPushButton::clicked, this, [this] { fireAndForget(resetExpenseData(), QStringLiteral("DataManagement")); });
    connect(_syncNow, &QPushButton::clicked, this, [this] { fireAndForget(syncNow(), QStringLiteral("DataManagement")); });

    // The data sync section follows the settings, the synchronisation and the account.
    const std::shared_ptr<CloudSyncSettingsNotifier> settings = _container.read(cloudSyncSettingsProvider);
    connect(settings.get(), &CloudSyncSettingsNotifier::stateChanged, this, [this] { renderSync(); });
    const std::shared_ptr<SyncService> sync = _container.read(syncServiceProvider);
    connect(sync.get(), &SyncService::statusChanged, this, [this](SyncStatus status) {
        // A synchronisation this page did not start (after an import, in the
        // background) moves the last sync time as well.
        if (status != SyncStatus::syncing) fireAndForget(_container.read(cloudSyncSettingsProvider)->refreshMeta(), QStringLiteral("DataManagement"));
        // Also drawn when the status turns to syncing, which is what switches the spinner on for a
        // synchronisation started elsewhere.
        renderSync();
    });
    try {
        // Signing in or out while the page is open changes the sync button and the link hint, so
        // each account event redraws the section.
        _container.read(authRepositoryProvider)->authStateChanges(this, [this](const AuthStateEvent&) { renderSync(); });
    } catch (const std::exception& error) {
        // No backend was set up: nobody can be signed in.
        log::warning(kDataManagementTag, QStringLiteral("No account: ") + QString::fromUtf8(error.what()));
    }
    // Needs the widgets made above. With no operation running it hides the banner and enables the
    // tiles.
    render();
}

DesktopDataManagementScreen::~DesktopDataManagementScreen() = default;

// Fills the sync card with a fixed notice, the row with the last sync and an error row. The
// changing texts start empty, as renderSync sets them and decides what is visible. The card must
// already have a layout.
void DesktopDataManagementScreen::buildSyncCard(QWidget* card) {
    QLayout* column = card->layout();
    auto* notice = new QWidget(card);
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, 4, 0, 8);
    noticeRow->setSpacing(12);
    noticeRow->addWidget(iconLabel(QStringLiteral("cloud_done"), AppColors::primary, 24, notice), 0, Qt::AlignTop);
    auto* noticeTexts = new QVBoxLayout;
    noticeTexts->setSpacing(2);
    noticeTexts->addWidget(plainLabel(texts::alwaysOnTitle(), QStringLiteral("data_sync_always_on"), notice, 14, QFont::DemiBold));
    noticeTexts->addWidget(mutedLabel(texts::alwaysOnExplanation(), QStringLiteral("data_sync_always_on_text"), notice));
    noticeRow->addLayout(noticeTexts, 1);
    column->addWidget(notice);
    column->addWidget(dataManagementDivider(card));

    auto* last = new QWidget(card);
    auto* lastRow = new QHBoxLayout(last);
    lastRow->setContentsMargins(0, 8, 0, 4);
    lastRow->setSpacing(12);
    // Spinner and clock share one place in the row; renderSync shows one and hides the other.
    _syncSpinner = new ProgressSpinner(20, last);
    _syncSpinner->setObjectName(QStringLiteral("data_sync_spinner"));
    _syncClock = iconLabel(QStringLiteral("schedule"), AppColors::of(card).textSecondary, 20, last);
    _syncClock->setObjectName(QStringLiteral("data_sync_clock"));
    lastRow->addWidget(_syncSpinner, 0, Qt::AlignVCenter);
    lastRow->addWidget(_syncClock, 0, Qt::AlignVCenter);
    auto* lastTexts = new QVBoxLayout;
    lastTexts->setSpacing(2);
    _lastSync = plainLabel(QString(), QStringLiteral("data_sync_last"), last, 14);
    _linkSubtitle = mutedLabel(texts::linkAccountSubtitle(), QStringLiteral("data_sync_link_subtitle"), last);
    lastTexts->addWidget(_lastSync);
    lastTexts->addWidget(_linkSubtitle);
    lastRow->addLayout(lastTexts, 1);
    _syncNow = new QPushButton(IconFont::icon(QStringLiteral("refresh"), AppColors::primary, 18), texts::syncNow(), last);
    _syncNow->setObjectName(QStringLiteral("data_sync_now"));
    _syncNow->setFlat(true);
    _syncNow->setCursor(Qt::PointingHandCursor);
    _syncNow->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; font-weight: 600; }"
                                           "QPushButton:disabled { color: %2; }")
                                .arg(cssColour(AppColors::primary), cssColour(AppColors::of(card).textHint)));
    lastRow->addWidget(_syncNow, 0, Qt::AlignVCenter);
    column->addWidget(last);

    // Kept in a field because the line has to disappear together with the error row, or it would
    // stay at the bottom of the card with nothing under it.
    _syncErrorDivider = dataManagementDivider(card);
    column->addWidget(_syncErrorDivider);
    _syncErrorRow = new QWidget(card);
    auto* errorRow = new QHBoxLayout(_syncErrorRow);
    errorRow->setContentsMargins(0, 8, 0, 4);
    errorRow->setSpacing(12);
    errorRow->addWidget(iconLabel(QStringLiteral("error_outline"), AppColors::danger, 20, _syncErrorRow), 0, Qt::AlignTop);
    _syncError = plainLabel(QString(), QStringLiteral("data_sync_error"), _syncErrorRow, 13);
    _syncError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::danger)));
    errorRow->addWidget(_syncError, 1);
    column->addWidget(_syncErrorRow);
}

// Reading the repository throws when no backend was set up. That counts as signed out, so
// renderSync and syncNow need no handling of their own.
bool DesktopDataManagementScreen::signedIn() const {
    try {
        return _container.read(authRepositoryProvider)->currentUser().has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// Draws the page from its fields and can be called at any time after construction. Code that
// changes _isProcessing, _statusMessage or _exportCancelled has to do so first and then call it.
void DesktopDataManagementScreen::render() {
    _statusBanner->setVisible(!_statusMessage.isEmpty());
    _statusText->setText(_statusMessage);
    // The flag exists only while an export can still be cancelled, so its presence decides whether
    // the button is shown.
    _statusCancel->setVisible(_exportCancelled != nullptr);
    // All four tiles are locked together, so one ledger operation cannot be started from here
    // while another runs. The sync button is left to renderSync.
    for (DataManagementTile* tile : {_downloadTile, _importTile, _exportTile, _resetTile}) tile->setEnabled(!_isProcessing);
    renderSync();
}

void DesktopDataManagementScreen::renderSync() {
    const CloudSyncSettingsState& settings = _container.read(cloudSyncSettingsProvider)->state();
    const bool syncing = _container.read(syncServiceProvider)->status() == SyncStatus::syncing;
    // Either source is enough: the settings may still be loading while the service is idle, or the
    // service may be syncing while the settings are already there.
    const bool busy = settings.isLoading || syncing;
    const bool user = signedIn();
    _syncSpinner->setVisible(busy);
    _syncClock->setVisible(!busy);
    // An empty lastSyncAt means that no synchronisation is on record; it must not be dereferenced
    // then.
    _lastSync->setText(settings.meta.lastSyncAt ? texts::lastSynced() + SyncViewModel::formatLastSyncAt(*settings.meta.lastSyncAt)
                                                : texts::neverSynced());
    _linkSubtitle->setVisible(!user);
    // A manual sync needs an account and no sync in progress. When signed out the button is
    // disabled and the hint to link an account appears instead.
    _syncNow->setEnabled(!busy && user);
    const bool failed = settings.errorMessage.has_value();
    _syncErrorDivider->setVisible(failed);
    _syncErrorRow->setVisible(failed);
    _syncError->setText(settings.errorMessage.value_or(QString()));
}

// Starts an operation, and is called again during it to change the text, as the import does
// between analysing and saving. The message should not be empty: the tiles would be locked with no
// banner to say why.
void DesktopDataManagementScreen::setStatus(const QString& message) {
    _isProcessing = true;
    _statusMessage = message;
    render();
}

// The counterpart to setStatus. It leaves _exportCancelled alone, so an export has to drop that
// itself.
void DesktopDataManagementScreen::clearStatus() {
    _isProcessing = false;
    _statusMessage.clear();
    render();
}

void DesktopDataManagementScreen::showSnack(const QString& text) { SnackMessage::of(window())->showMessage(text); }

void DesktopDataManagementScreen::showErrorSnack(const QString& text) {
    SnackMessage::of(window())->showMessage(text, 4000, AppColors::danger);
}

void DesktopDataManagementScreen::refreshAll() { refreshLedgerViewsOf(_container); }

void DesktopDataManagementScreen::startSync() { startSyncOf(_container); }

// Builds an import template that offers the user's own category names and saves it where the user
// chooses. Failures from any step are collected in one exception pointer and reported after the
// try block.
QCoro::Task<void> DesktopDataManagementScreen::downloadTemplate() {
    // Nothing is awaited between this test and setStatus, so a second click cannot slip in between
    // them.
    if (_isProcessing) co_return;
    // Turns null when the page is destroyed. It is tested after the waits and after the file
    // dialog, since the page can be closed during either.
    QPointer<DesktopDataManagementScreen> self(this);
    setStatus(texts::statusCreatingTemplate());
    std::exception_ptr failure;
    try {
        const ImportCategoryNames names = co_await importCategoryNames(_container);
        if (!self) co_return;
        const UniversalImportService importer = UniversalImportService::forPersonalLedger(_container);
        const QByteArray bytes =
            co_await importer.generateTemplateBytes(buildImportLocalizedStrings(AppLocalizations::current(), names.expense, names.income));
        if (!self) co_return;
        const QString path =
            _container.read(fileDialogsProvider)->saveFile(this, texts::saveTemplateDialog(), kTemplateFileName, {QStringLiteral("xlsx")});
        if (!self) co_return;
        // The banner goes away before the file is written, leaving only the outcome to report.
        clearStatus();
        // An empty path means that the user closed the dialog. That is no failure, so neither
        // message is shown.
        if (!path.isEmpty()) {
            const Result<void> written = saveExportFile(path, bytes);
            // Turns the failed result into an exception, so that it is reported by the same code
            // as the other failures.
            if (written.isFailure()) throw Error(written.message());
            showSnack(texts::templateSaved());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        // Needed for failures before the clearStatus above; after a failed write it clears what is
        // already clear.
        clearStatus();
        showErrorSnack(texts::templateFailed() + errorText(failure));
    }
    // Sent after success, after a cancelled dialog and after a failure. It is left out only when
    // there is no page any more to send it.
    Q_EMIT operationFinished();
}

// Imports a spreadsheet. The analysis decides the way: a template file is saved at once, a
// recognised foreign layout goes through a preview, and the remaining outcomes end with a message.
// Exceptions are first reduced to a Refusal, which is shown after the try block; a finished import
// goes on to showImportResult.
QCoro::Task<void> DesktopDataManagementScreen::importFile() {
    if (_isProcessing) co_return;
    QPointer<DesktopDataManagementScreen> self(this);
    const QString path = _container.read(fileDialogsProvider)
                             ->openFile(this, texts::importExcel(), {QStringLiteral("xls"), QStringLiteral("xlsx")});
    if (!self) co_return;
    // The dialog was closed without a choice. setStatus has not been called yet, so there is
    // nothing to clear.
    if (path.isEmpty()) {
        Q_EMIT operationFinished();
        co_return;
    }
    setStatus(texts::statusImporting());

    // Decided outside the catch handlers: no co_await may run in one.
    enum class Refusal { none, busy, rateLimited, aiError, other };
    // The handlers below only fill these variables; the dialogs that have to be awaited are opened
    // once the handlers are left.
    Refusal refusal = Refusal::none;
    std::optional<RateLimitExceededInfo> rateLimit;
    QString failureText;
    std::optional<ImportResult> result;
    QString format;
    try {
        const ImportCategoryNames names = co_await importCategoryNames(_container);
        if (!self) co_return;
        const UniversalImportService importer = UniversalImportService::forPersonalLedger(_container);
        const SmartImportService smart = SmartImportService::forPersonalLedger(_container);
        const ImportLocalizedStrings strings = buildImportLocalizedStrings(AppLocalizations::current(), names.expense, names.income);
        setStatus(texts::statusAnalysing());
        const SmartImportOutcome outcome = co_await smart.analyze(path);
        if (!self) co_return;
        if (std::holds_alternative<SmartImportTemplateFile>(outcome)) {
            // Puts the importing text back after the analysing one; the operation stays marked as
            // running throughout.
            setStatus(texts::statusImporting());
            result = co_await importTemplateHoldingSync(_container.read(syncServiceProvider), importer, path, strings);
            if (!self) co_return;
            // The format is used for the analytics entry only: "xls" for a template, "xls_smart"
            // for a file that went through the preview.
            format = QStringLiteral("xls");
        } else if (const auto* ready = std::get_if<SmartImportReady>(&outcome)) {
            // Captures copies, because the preview calls it later. It is not a coroutine itself
            // but returns the task of commitHoldingSync, which takes its own copies of the
            // captured values.
            SmartImportCommit commit = [smart, strings, sync = _container.read(syncServiceProvider)](
                                           SmartImportAnalysis analysis, QMap<QString, QString> overrides) {
                return commitHoldingSync(sync, smart, std::move(analysis), std::move(overrides), strings);
            };
            // Waits until the preview is done with. An empty result means that nothing was
            // imported, which ends the operation without a message.
            result = co_await SmartImportPreviewScreen::open(this, _container, ready->analysis, std::move(commit));
            if (!self) co_return;
            if (!result) {
                clearStatus();
                Q_EMIT operationFinished();
                co_return;
            }
            format = QStringLiteral("xls_smart");
        } else if (std::holds_alternative<SmartImportTooLarge>(outcome)) {
            // The message names the row limit, so the user knows how far the file has to be cut
            // down.
            clearStatus();
            showErrorSnack(strings.importErrorTooManyRows(UniversalImportService::kMaxImportRows));
            Q_EMIT operationFinished();
            co_return;
        } else {
            // Relies on this being the one outcome left. With another alternative in the variant
            // std::get would throw, and the import would end as Refusal::other.
            log::info(kDataManagementTag,
                      QStringLiteral("Import not recognised: ") + std::get<SmartImportUnrecognized>(outcome).reason);
            clearStatus();
            co_await showUnrecognised();
            // The dialog was awaited, so the page may be gone; only then is the signal left out.
            if (self) Q_EMIT operationFinished();
            co_return;
        }
    } catch (const GeminiServerBusyException&) {
        refusal = Refusal::busy;
    } catch (const GeminiApiException& error) {
        // The rate limit dialog needs the details, so it is chosen only when they came with the
        // error. That is why *rateLimit can be read below. Without them the error is handled as an
        // ordinary AI error.
        if (error.error().code == ApiErrorCode::rateLimitExceeded && error.error().rateLimit) {
            refusal = Refusal::rateLimited;
            rateLimit = error.error().rateLimit;
        } else {
            refusal = Refusal::aiError;
            failureText = error.error().error;
        }
    } catch (...) {
        refusal = Refusal::other;
        failureText = errorText(std::current_exception());
    }
    if (!self) co_return;
    if (refusal != Refusal::none) {
        // Unlocks the page before a dialog opens, so the banner does not go on claiming that an
        // import is running.
        clearStatus();
        const std::shared_ptr<AiRefusalDialogs> dialogs = _container.read(aiRefusalDialogsProvider);
        switch (refusal) {
        case Refusal::busy:
            co_await dialogs->showServerBusy(this);
            break;
        case Refusal::rateLimited:
            co_await dialogs->showRateLimit(this, *rateLimit, QStringLiteral("smart_import_desktop"));
            break;
        // The text from the AI service is shown as it is, while the default case puts the general
        // import error in front of it.
        case Refusal::aiError:
            showErrorSnack(failureText);
            break;
        default:
            showErrorSnack(texts::importError() + failureText);
            break;
        }
        if (self) Q_EMIT operationFinished();
        co_return;
    }
    // result holds a value here, as each way that leaves it empty has returned above. It may still
    // describe a failed import, which is logged as such and shown in the dialog too.
    AnalyticsService::instance().logImportData(format, result->isSuccess, int(result->errors.size()));
    // Must come before the result dialog: undoImport returns at once while _isProcessing is set,
    // so an undo chosen there would do nothing.
    clearStatus();
    co_await showImportResult(std::move(*result));
}

// Shows what was imported and waits for the user's decision. Syncing and refreshing are put off
// until the dialog is closed, so an import that is undone at once does not trigger them from here.
QCoro::Task<void> DesktopDataManagementScreen::showImportResult(ImportResult result) {
    QPointer<DesktopDataManagementScreen> self(this);
    const bool undo = co_await ImportResultDialog::show(this, result);
    // Once the dialog is gone the import can no longer be undone.
    if (!self) co_return;
    if (undo) {
        // undoImport does its own refresh, starts the sync and sends operationFinished, so nothing
        // may follow here.
        co_await undoImport(std::move(result));
        co_return;
    }
    // An import that did not succeed leaves the views and the backend as they are.
    if (result.isSuccess) {
        startSync();
        refreshAll();
    }
    Q_EMIT operationFinished();
}

// Takes the rows of an import out again and reports how many were removed.
QCoro::Task<void> DesktopDataManagementScreen::undoImport(ImportResult result) {
    if (_isProcessing) co_return;
    QPointer<DesktopDataManagementScreen> self(this);
    // Taken before the first wait, because _container cannot be reached through the page once that
    // is destroyed, and the steps below go on regardless.
    ProviderContainer& container = _container;
    setStatus(texts::statusImporting());
    std::exception_ptr failure;
    int removed = 0;
    try {
        const std::shared_ptr<SyncService> sync = container.read(syncServiceProvider);
        // A synchronisation may be pushing the imported rows right now: a row
        // deleted under it would land on the backend afterwards and come
        // back. The undo waits for it and keeps the next one from starting
        // until the deletion (on a worker thread) has committed; that one
        // sends the queued backend deletions. The user asked for the undo,
        // so it runs even if the page closes meanwhile.
        std::shared_ptr<void> hold = co_await sync->holdWhenIdle();
        // Does not depend on the page; the result is moved in, so the undo owns the data it works
        // from.
        removed = co_await PersonalImportUndo::run(std::move(result));
        // Released before the next line, or the synchronisation started there would be held off by
        // this very handle. If the undo throws, leaving the try block releases it instead.
        hold.reset();
        startSyncOf(container);
        refreshLedgerViewsOf(container);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on only messages are left, and they need the page.
    if (!self) co_return;
    clearStatus();
    if (failure) showErrorSnack(texts::importError() + errorText(failure));
    else showSnack(texts::reverted(removed));
    Q_EMIT operationFinished();
}

// Writes the ledger to a spreadsheet in memory, then asks where to save it. Until the bytes are
// ready the user can cancel, which frees the page at once without waiting for the exporter.
QCoro::Task<void> DesktopDataManagementScreen::exportData() {
    if (_isProcessing) co_return;
    QPointer<DesktopDataManagementScreen> self(this);
    // Each run gets its own flag, shared with cancelExport and the progress callback. If run A is
    // cancelled and run B started, A still sees its own flag as true and leaves without touching
    // the _exportCancelled that now belongs to B.
    const std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    // Set before setStatus, whose render shows the cancel button only if the flag is there.
    _exportCancelled = cancelled;
    setStatus(texts::statusExporting());
    std::exception_ptr failure;
    try {
        const DataExportService exporter = DataExportService::forPersonalLedger(_container);
        DataExportOptions options;
        // Cents are switched on for USD; with KRW or JPY configured the option is false.
        options.withCents = _container.read(currencyConfigProvider)->code() == QStringLiteral("USD");
        // Reports rows while the export runs. The check of the flag matters: after a cancel, a
        // late report would call setStatus and lock the page again.
        options.progress = [self, cancelled](int written, int total) {
            if (self && !*cancelled) self->setStatus(texts::statusExportingRows(written, total));
        };
        const QByteArray bytes = co_await exporter.exportToBytes(buildExportLocalizedStrings(*AppLocalizations::current()), options);
        // A cancelled export already gave the page back: its bytes go unwritten.
        if (!self || *cancelled) co_return;
        // The point of no return: with the flag dropped, cancelExport does nothing any more, and
        // the save dialog follows.
        _exportCancelled.reset();
        const QString path =
            _container.read(fileDialogsProvider)->saveFile(this, texts::saveExcelDialog(), kExportFileName, {QStringLiteral("xlsx")});
        if (!self) co_return;
        clearStatus();
        if (!path.isEmpty()) {
            const Result<void> written = saveExportFile(path, bytes);
            if (written.isFailure()) throw Error(written.message());
            // Logged only after the file was written, so a closed dialog or a failed write does
            // not count as an export.
            AnalyticsService::instance().logExportData(QStringLiteral("xls"));
            showSnack(texts::exportComplete());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Also swallows an exception from a cancelled run: the user has already been told that the
    // export was cancelled.
    if (!self || *cancelled) co_return;
    // Still set when the exporter itself threw, before the reset above. Left in place, it would
    // make the cancel button appear in the banner of the next operation.
    _exportCancelled.reset();
    if (failure) {
        clearStatus();
        showErrorSnack(texts::exportFailed() + errorText(failure));
    }
    Q_EMIT operationFinished();
}

void DesktopDataManagementScreen::cancelExport() {
    // Nothing to cancel: no export is running, or it has got as far as the save dialog.
    if (!_exportCancelled) return;
    *std::exchange(_exportCancelled, nullptr) = true;
    // The field is already empty at this point, so render hides the button and unlocks the tiles.
    // The exporter may still be working; its bytes are dropped when it returns. operationFinished
    // is sent from here, as the cancelled coroutine leaves without it.
    clearStatus();
    showSnack(texts::exportCancelled());
    Q_EMIT operationFinished();
}

// Runs a synchronisation on request and reports the outcome. It does not use _isProcessing or the
// banner; the spinner in the sync card, driven by renderSync, shows the progress.
QCoro::Task<void> DesktopDataManagementScreen::syncNow() {
    QPointer<DesktopDataManagementScreen> self(this);
    if (!signedIn()) {
        // The account went after the page was drawn.
        const bool link = co_await ConfirmOverlay::ask(this, {.objectName = QStringLiteral("data_account_needed_dialog"),
                                                              .title = texts::accountNeededTitle(),
                                                              .message = texts::accountNeededText(),
                                                              .cancelText = texts::cancel(),
                                                              .confirmText = texts::linkAccount(),
                                                              .confirmColour = AppColors::primary});
        if (!self) co_return;
        if (link) {
            // The navigator given to the constructor comes first, then the one found above this
            // widget. With neither, the page stays where it is.
            if (Navigator* navigator = _navigator ? _navigator : Navigator::of(this)) navigator->push(QStringLiteral("/settings/account"));
        }
        Q_EMIT operationFinished();
        co_return;
    }
    // The local pointer keeps the view model alive for the whole wait, even if the container lets
    // go of it.
    const std::shared_ptr<SyncViewModel> viewModel = _container.read(syncViewModelProvider);
    const bool synced = co_await viewModel->syncNow();
    co_await _container.read(cloudSyncSettingsProvider)->refreshMeta();
    if (!self) co_return;
    showSnack(synced ? texts::syncComplete() : texts::syncFailed());
    Q_EMIT operationFinished();
}

// Deletes the expense data after a confirmation. As with the undo, the work and the refresh of the
// ledger views do not stop when the page closes; only the message does.
QCoro::Task<void> DesktopDataManagementScreen::resetExpenseData() {
    if (_isProcessing) co_return;
    QPointer<DesktopDataManagementScreen> self(this);
    const bool confirmed = co_await ExpenseResetDialogs::ask(this);
    if (!self) co_return;
    // Tested a second time because the page was not locked while the dialog was open, so another
    // operation may have begun since the first check.
    if (!confirmed || _isProcessing) {
        Q_EMIT operationFinished();
        co_return;
    }
    setStatus(texts::statusDeleting());
    // Keeps the container reachable for the refresh below, which may run after the page is gone.
    ProviderContainer& container = _container;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<Database> database = co_await ExpenseDatabase::instance().database();
        // Thrown so that a database that could not be opened is reported like a failed deletion,
        // without touching the ledger views.
        if (!database) throw Error(QStringLiteral("database not open"));
        co_await ExpenseDataReset::runOnWorker(database);
        // Comes after the awaited deletion, so the views read the ledger as it is afterwards. An
        // exception skips it.
        refreshLedgerViewsOf(container);
    } catch (...) {
        failure = std::current_exception();
    }
    // The deletion is finished either way; without a page there is nobody to tell.
    if (!self) co_return;
    clearStatus();
    if (failure) showErrorSnack(texts::resetFailed() + errorText(failure));
    else SnackMessage::of(window())->showMessage(texts::resetDone(), 4000, AppColors::success);
    Q_EMIT operationFinished();
}

// Tells the user that the file's layout was not recognised, and returns only when the dialog is
// gone. That lets importFile send operationFinished after the dialog and not while it is still
// open. The page may be destroyed in the meantime, so the caller has to check it.
QCoro::Task<void> DesktopDataManagementScreen::showUnrecognised() {
    // Placed over the whole window, not in the page. The QPointer turns null when the overlay is
    // destroyed.
    QPointer<DialogOverlay> overlay = new DialogOverlay(window(), QStringLiteral("data_unrecognised_dialog"));
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(12);
    card->addWidget(plainLabel(texts::unrecognisedTitle(), QStringLiteral("data_unrecognised_title"), overlay->card(), 17, QFont::DemiBold));
    card->addWidget(plainLabel(texts::unrecognisedText(), QStringLiteral("data_unrecognised_text"), overlay->card()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(texts::ok(), overlay->card());
    ok->setObjectName(QStringLiteral("data_unrecognised_ok"));
    ok->setCursor(Qt::PointingHandCursor);
    QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    buttons->addWidget(ok);
    card->addLayout(buttons);
    // Called once the texts and the button are in the card, so that their size is taken into
    // account.
    overlay->fit();
    // With the focus on the button, the dialog can be closed from the keyboard.
    ok->setFocus();
    // Waits for the overlay's destruction, not for the click, so closing it in another way ends
    // the wait too.
    co_await untilDestroyed(overlay.data());
}

}  // namespace quillet
