/*
 * The page on which typed, pasted and imported rows are collected and then stored as expenses and
 * income. One grid model holds the rows, and pasting, importing and saving all work on it. The
 * longer jobs are coroutines started with fireAndForget; the page can be destroyed while they
 * wait, so they hold a QPointer to it and test that before they touch the page again. The flags
 * _saving and _importing block a second run of the same job, and render() turns them into button
 * states and the visible stack page. After a save the stored rows leave the grid, and the page
 * closes if nothing else is left in it.
 */
#include "features/bulk_entry/presentation/desktop/desktop_bulk_expense_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "features/bulk_entry/domain/bulk_workbook_file.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/bulk_expense_texts.h"
#include "features/bulk_entry/presentation/desktop/bulk_expense_grid_view.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kSnackMs = 3000;
// Failed rows named one by one in the banner; the rest are counted.
constexpr int kNamedFailures = 5;

QPushButton* titleButton(const QString& text, const QString& name, QWidget* parent, bool outlined = true) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (outlined) button->setProperty("outlined", true);
    return button;
}

// The names are given by position: expenses, guide, income. They share one type, so a changed
// order would compile and still mix up the sheets. English leaves the switch and uses the final
// return, which also serves a language without a case.
BulkSheetNames sheetNamesOf(AppLanguage language) {
    switch (language) {
        case AppLanguage::Korean: return {QStringLiteral("지출내역"), QStringLiteral("사용안내"), QStringLiteral("수입내역")};
        case AppLanguage::Japanese: return {QStringLiteral("支出一覧"), QStringLiteral("使い方ガイド"), QStringLiteral("収入一覧")};
        case AppLanguage::English: break;
    }
    return {QStringLiteral("Expenses"), QStringLiteral("Guide"), QStringLiteral("Income")};
}

}  // namespace

// The model is created in the initialiser list because buildBody hands it to the grid view.
DesktopBulkExpenseScreen::DesktopBulkExpenseScreen(ProviderContainer& container, const QVariantMap&, QWidget* parent)
    : QWidget(parent), _container(container), _model(new BulkExpenseGridModel(this)) {
    setObjectName(QStringLiteral("DesktopBulkExpenseScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);

    auto* header = new PageHeader(bulk_texts::title(), this);
    if (auto* close = header->findChild<QPushButton*>(QStringLiteral("page_back")))
        close->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::primary, 20));
    auto* templateButton = titleButton(bulk_texts::templateButton(), QStringLiteral("bulk_template"), header);
    _importButton = titleButton(bulk_texts::importButton(), QStringLiteral("bulk_import"), header);
    auto* pasteButton = titleButton(bulk_texts::pasteButton(), QStringLiteral("bulk_paste"), header);
    _saveButton = titleButton(bulk_texts::saveButton(), QStringLiteral("bulk_save"), header, false);
    // A child of the save button, placed over its left edge; render() puts spaces in front of the
    // progress text to make room for it.
    _saveSpinner = new ProgressSpinner(16, _saveButton);
    _saveSpinner->setColour(Qt::white);
    _saveSpinner->move(10, 10);
    _saveSpinner->hide();
    for (QWidget* action : {static_cast<QWidget*>(templateButton), static_cast<QWidget*>(_importButton),
                            static_cast<QWidget*>(pasteButton), static_cast<QWidget*>(_saveButton)})
        header->addAction(action);
    layout->addWidget(header);

    _stack = new QStackedWidget(this);
    // buildBody also sets _grid and the banner members, so it has to run before the connections
    // below use _grid. The order of the two addWidget calls matters as well: render() selects the
    // body as index 0 and the import progress as index 1.
    _stack->addWidget(buildBody());
    auto* progress = new QWidget(_stack);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addStretch(1);
    auto* spinner = new ProgressSpinner(40, progress);
    spinner->setObjectName(QStringLiteral("bulk_import_progress"));
    progressLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _importProgressLabel = plainLabel(bulk_texts::importProgress(0), QStringLiteral("bulk_import_progress_text"), progress, 13);
    progressLayout->addWidget(_importProgressLabel, 0, Qt::AlignCenter);
    _cancelImportButton = new QPushButton(bulk_texts::cancelImport(), progress);
    _cancelImportButton->setObjectName(QStringLiteral("bulk_import_cancel"));
    _cancelImportButton->setCursor(Qt::PointingHandCursor);
    progressLayout->addWidget(_cancelImportButton, 0, Qt::AlignCenter);
    progressLayout->addStretch(1);
    _stack->addWidget(progress);
    layout->addWidget(_stack, 1);

    connect(templateButton, &QPushButton::clicked, this, [this] { fireAndForget(downloadTemplate(), QStringLiteral("BulkExpense")); });
    connect(_importButton, &QPushButton::clicked, this, [this] { fireAndForget(importFromFile(), QStringLiteral("BulkExpense")); });
    connect(_cancelImportButton, &QPushButton::clicked, this, [this] {
        // This only asks the read to stop. The progress page stays until importFromFile resumes
        // with an outcome, and the button is disabled so that the request is made once; the next
        // import enables it again.
        if (_importCancel) _importCancel->store(true);
        _cancelImportButton->setEnabled(false);
    });
    connect(pasteButton, &QPushButton::clicked, this, &DesktopBulkExpenseScreen::pasteFromClipboard);
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(saveAll(), QStringLiteral("BulkExpense")); });
    connect(_grid, &BulkExpenseGridView::pasteRequested, this, &DesktopBulkExpenseScreen::pasteFromClipboard);
    connect(_grid, &BulkExpenseGridView::removeRequested, _model, &BulkExpenseGridModel::removeRowAt);

    render();
    fireAndForget(loadCategories(), QStringLiteral("BulkExpense"));
}

// A read still running is of no use to anyone once the page is gone.
DesktopBulkExpenseScreen::~DesktopBulkExpenseScreen() {
    // The flag is held by a shared pointer that the read was given too, so it stays valid for the
    // worker after this page is destroyed.
    if (_importCancel) _importCancel->store(true);
}

// Any row that is not empty counts, whether its input is valid or not: with 18 empty rows out of
// 20 the answer is true.
bool DesktopBulkExpenseScreen::hasUnsavedRows() const {
    return _model->rowCountIn(BulkExpenseGridModel::RowState::empty) < _model->rowCount();
}

void DesktopBulkExpenseScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Navigator* navigator = Navigator::of(this);
    // A page can be shown many times but needs one guard. If no navigator is found yet, the flag
    // stays false and the next show event tries again.
    if (_popGuardInstalled || !navigator) return;
    _popGuardInstalled = true;
    // Escape and the close button leave an empty grid at once and ask first
    // when typed rows would be lost.
    QPointer<DesktopBulkExpenseScreen> self(this);
    // The guard has to answer at once, while the question to the user takes time. It therefore
    // refuses the pop and starts requestClose, which pops the page itself if the user agrees. The
    // QPointer covers a call after the page is gone.
    navigator->setPopGuard(this, [self] {
        if (!self || !self->hasUnsavedRows()) return true;
        fireAndForget(self->requestClose(), QStringLiteral("BulkExpense"));
        return false;
    });
}

QCoro::Task<void> DesktopBulkExpenseScreen::requestClose() {
    QPointer<DesktopBulkExpenseScreen> self(this);
    const bool discard = co_await ExpenseEntryDialogs::askDiscardUnsavedInput(this);
    if (!self || !discard) co_return;
    // Pops without a result, whereas saveAll pops with true after storing everything.
    if (auto* navigator = Navigator::of(this)) navigator->pop();
}

// Builds the first page of the stack from top to bottom: hint, banner, grid and the buttons that
// add rows. The banner starts hidden and takes no space until showBanner gives it a text.
QWidget* DesktopBulkExpenseScreen::buildBody() {
    const AppColors& colours = AppColors::of(this);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    QLabel* hint = plainLabel(bulk_texts::hint(), QStringLiteral("bulk_hint"), body, 12);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px 12px; }")
                            .arg(colours.surfaceMuted.name(), colours.textSecondary.name()));
    layout->addWidget(hint);

    _banner = new QWidget(body);
    _banner->setObjectName(QStringLiteral("bulk_error_banner"));
    _banner->setAttribute(Qt::WA_StyledBackground);
    // The selector names the widget, so the tinted background does not spread to the label and the
    // button inside it.
    _banner->setStyleSheet(QStringLiteral("QWidget#bulk_error_banner { background: rgba(239, 68, 68, 26); border-radius: 8px; }"));
    auto* bannerLayout = new QHBoxLayout(_banner);
    bannerLayout->setContentsMargins(12, 6, 6, 6);
    auto* icon = new QLabel(_banner);
    icon->setPixmap(IconFont::icon(QStringLiteral("error"), AppColors::danger, 18).pixmap(18, 18));
    bannerLayout->addWidget(icon);
    _bannerLabel = plainLabel(QString(), QStringLiteral("bulk_error_text"), _banner, 13);
    _bannerLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::danger.name()));
    _bannerLabel->setWordWrap(true);
    bannerLayout->addWidget(_bannerLabel, 1);
    auto* closeBanner = new QPushButton(_banner);
    closeBanner->setObjectName(QStringLiteral("bulk_error_close"));
    closeBanner->setProperty("flat", true);
    closeBanner->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::danger, 16));
    connect(closeBanner, &QPushButton::clicked, this, [this] { showBanner({}); });
    bannerLayout->addWidget(closeBanner);
    _banner->hide();
    layout->addWidget(_banner);

    _grid = new BulkExpenseGridView(_model, body);
    layout->addWidget(_grid, 1);

    auto* addLine = new QHBoxLayout;
    for (const int count : {5, 20}) {
        auto* add = titleButton(bulk_texts::addRows(count), QStringLiteral("bulk_add_%1").arg(count), body);
        // The count is captured by value, because the loop variable is gone when the button is
        // clicked.
        connect(add, &QPushButton::clicked, this, [this, count] { _model->addRows(count); });
        addLine->addWidget(add);
    }
    addLine->addStretch(1);
    layout->addLayout(addLine);
    return body;
}

// isHidden tells whether the banner itself was hidden. isVisible would also be false while the
// page around it is not shown, and the text would seem to be missing.
QString DesktopBulkExpenseScreen::bannerText() const { return _banner->isHidden() ? QString() : _bannerLabel->text(); }

// An empty text hides the banner, which is how callers clear it.
void DesktopBulkExpenseScreen::showBanner(const QString& text) {
    _bannerLabel->setText(text);
    _banner->setVisible(!text.isEmpty());
}

// Brings the widgets in line with _importing, _saving and _savedSoFar. It keeps no state of its
// own, so it has to be called after each change of these and may be called at any time.
void DesktopBulkExpenseScreen::render() {
    _stack->setCurrentIndex(_importing ? 1 : 0);
    _importButton->setEnabled(!_importing);
    _saveButton->setEnabled(!_saving);
    _saveSpinner->setVisible(_saving);
    _saveButton->setText(_saving ? QStringLiteral("    ") + bulk_texts::savingProgress(_savedSoFar) : bulk_texts::saveButton());
}

void DesktopBulkExpenseScreen::showSnack(const QString& text, const std::optional<QColor>& background) {
    // On the window: the message outlives the page when a save closes it.
    SnackMessage* snack = SnackMessage::of(window());
    if (background) snack->showMessage(text, kSnackMs, *background);
    else snack->showMessage(text, kSnackMs);
}

QCoro::Task<void> DesktopBulkExpenseScreen::loadCategories() {
    QPointer<DesktopBulkExpenseScreen> self(this);
    QList<Category> expense;
    // The two sources report failure differently: the category service throws, while the income
    // store returns a result that can hold an error.
    try {
        expense = co_await CategoryService::instance().getCategories();
    } catch (const std::exception& error) {
        // Both lists stay empty: every category cell is a text cell and a
        // save says the categories could not be read.
        log::warning(u"BulkExpense", QStringLiteral("Categories not loaded: ") + QString::fromUtf8(error.what()));
        if (self) {
            // Set after a failure too: it means that the attempt is over, not that there are
            // categories. Anyone waiting for categoriesReady is released in both cases.
            _categoriesLoaded = true;
            Q_EMIT categoriesReady();
        }
        co_return;
    }
    if (!self) co_return;
    const auto store = _container.read(incomeCategoryStoreProvider(LedgerRef{}));
    const auto income = co_await store->getAll();
    if (!self) co_return;
    // If reading the income categories fails, an empty list is used and the expense categories
    // still reach the grid.
    _model->setCategories(expense, income.valueOr({}));
    _categoriesLoaded = true;
    Q_EMIT categoriesReady();
}

void DesktopBulkExpenseScreen::pasteFromClipboard() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        showSnack(bulk_texts::clipboardEmpty(), AppColors::danger);
        return;
    }
    // The paste starts at the last entry cell the grid remembers, so the paste button works
    // although the click is made outside the grid.
    const auto outcome = _model->paste(text, _grid->focusedRow(), _grid->focusedField());
    // Without an outcome there is nothing to report, and a banner from an earlier save or import
    // stays.
    if (!outcome) return;
    showBanner({});
    showSnack(bulk_texts::pasted(outcome->lineCount, outcome->startRow, outcome->startField));
}

QCoro::Task<void> DesktopBulkExpenseScreen::saveAll() {
    if (_saving) co_return;
    QList<std::pair<qint64, BulkExpenseRow>> rows;
    // Copies the valid rows together with their keys. The grid can change while the save is
    // running, so a row's position may not be the same afterwards; the key finds it again.
    for (int i = 0; i < _model->rowCount(); ++i)
        if (_model->row(i).isValid()) rows.append({_model->rowKey(i), _model->row(i)});
    if (rows.isEmpty()) {
        showSnack(bulk_texts::nothingToSave(), AppColors::danger);
        co_return;
    }
    _saving = true;
    _savedSoFar = 0;
    render();
    // An empty list means that the categories failed to load or are not there yet. The check
    // covers the whole save, even one with income rows only.
    if (_model->expenseCategories().isEmpty()) {
        showSnack(bulk_texts::categoriesUnavailable(), AppColors::danger);
        // Each way out after _saving was set has to clear it, or the guard at the top would turn
        // away later saves.
        _saving = false;
        render();
        co_return;
    }

    QPointer<DesktopBulkExpenseScreen> self(this);
    BulkEntrySaver saver(_container.read(expenseRepositoryProvider), _container.read(incomeRepositoryProvider));
    // Every argument is a named value: temporaries inside a co_await
    // expression are not reliably destroyed once by this compiler.
    QList<Category> categories = _model->expenseCategories();
    // Holds the QPointer rather than this, as the saver may report progress after the page is
    // gone.
    std::function<void(int)> onProgress = [self](int saved) {
        if (!self) return;
        self->_savedSoFar = saved;
        self->render();
    };
    const BulkSaveOutcome outcome = co_await saver.save(rows, std::move(categories), std::move(onProgress));
    if (!self) co_return;
    // Sent whatever the outcome, because some rows may have been stored even when others failed.
    notifyExpenseDataChanged(_container);
    _saving = false;
    render();
    showSnack(bulk_texts::saveSummary(outcome), outcome.failed == 0 ? AppColors::success : AppColors::danger);
    // The stored rows leave the grid, so that saving again never writes one twice.
    QList<std::pair<qint64, BulkExpenseRow>> saved;
    // The pairs carry the row contents from the start of the save, not what the grid holds by now.
    for (const auto& entry : rows)
        if (outcome.savedRowKeys.contains(entry.first)) saved.append(entry);
    _model->removeSavedRows(saved);
    // What was typed and not stored stays, the rows with invalid input too.
    if (!hasUnsavedRows()) {
        // Emitted before the pop, while the page is surely still in place; the other way out emits
        // it after the banner is filled.
        Q_EMIT saveFinished();
        if (auto* navigator = Navigator::of(this)) navigator->pop(true);
        co_return;
    }
    // Runs after removeSavedRows, so the row numbers in the banner are those the user now sees in
    // the grid.
    showLeftovers(outcome);
    Q_EMIT saveFinished();
}

void DesktopBulkExpenseScreen::showLeftovers(const BulkSaveOutcome& outcome) {
    QStringList lines;
    for (const BulkRowFailure& failure : outcome.failures) {
        // With eight failed rows, all still in the grid, five are named; the sixth round then adds
        // one line for the remaining 8 - 5 = 3 and ends the loop.
        if (lines.size() == kNamedFailures) {
            lines << bulk_texts::moreRowsNotSaved(int(outcome.failures.size()) - kNamedFailures);
            break;
        }
        // The key is turned into the present position, and 1 is added because the grid model
        // counts from 0.
        const int row = _model->rowOfKey(failure.rowKey);
        if (row >= 0) lines << bulk_texts::rowNotSaved(row + 1, failure.message);  // gone when removed meanwhile
    }
    // These rows were never given to the saver, since saveAll picks valid rows only, so they are
    // not among the failures and need a line of their own.
    const int invalid = _model->rowCountIn(BulkExpenseGridModel::RowState::invalid);
    if (invalid > 0) lines << bulk_texts::invalidRowsKept(invalid);
    // With no lines the joined text is empty, which hides a banner left from before.
    showBanner(lines.join(QLatin1Char('\n')));
}

QCoro::Task<void> DesktopBulkExpenseScreen::importFromFile() {
    if (_importing) co_return;
    const auto dialogs = _container.read(fileDialogsProvider);
    const QString path = dialogs->openFile(this, bulk_texts::importDialogTitle(),
                                           {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv")});
    // Closing the dialog without a choice leaves before any state is changed, so there is nothing
    // to undo.
    if (path.isEmpty()) co_return;
    QPointer<DesktopBulkExpenseScreen> self(this);
    _importing = true;
    // Each import gets a new flag; a cancel meant for an earlier read cannot stop this one. The
    // label and the cancel button are reset for the same reason, as they still show how the last
    // import ended.
    _importCancel = std::make_shared<std::atomic<bool>>(false);
    _importProgressLabel->setText(bulk_texts::importProgress(0));
    _cancelImportButton->setEnabled(true);
    render();

    // Read, decoded and parsed on a worker thread; the grid changes only
    // once all of it is done, so a cancelled or failed read leaves it as it was.
    // Named, not temporaries of the co_await (which this compiler may destroy twice).
    std::function<void(int)> onProgress = [self](int percent) {
        // The second test drops a progress report that arrives after the import has ended.
        if (!self || !self->_importing) return;
        self->_importProgressLabel->setText(bulk_texts::importProgress(percent));
        Q_EMIT self->importProgressed(percent);
    };
    BulkSheetNames names = sheetNamesOf(currentLanguage());
    const BulkWorkbookFile file =
        co_await BulkWorkbookFile::readOnWorker(path, std::move(names), std::move(onProgress), _importCancel);
    if (!self) co_return;
    // From here on there is no read to stop, so neither the cancel button nor the destructor has a
    // flag to set.
    _importCancel.reset();
    if (file.outcome == BulkWorkbookFile::Outcome::cancelled) {
        showSnack(bulk_texts::importCancelled());
    } else if (file.outcome == BulkWorkbookFile::Outcome::unreadable) {
        log::warning(u"BulkExpense", QStringLiteral("Workbook not read: ") + file.error);
        showBanner(bulk_texts::unreadableFile());
    } else {
        const BulkWorkbookContent& content = file.content;
        if (content.records.isEmpty()) {
            showBanner(bulk_texts::noImportableData());
        } else {
            // Replaces the content of the grid instead of adding to it, and only when at least one
            // record was read; a file without records leaves the typed rows alone.
            _model->replaceWithRecords(content.records);
            // The import still counts as successful when sheets were skipped; the banner merely
            // mentions them. With none skipped, the empty text clears an older message.
            showBanner(content.skippedSheetCount >= 1 ? bulk_texts::skippedSheets(content.skippedSheetCount) : QString());
            // Four records with one income among them are reported as 4 - 1 = 3 expenses and 1
            // income.
            const auto incomes = std::count_if(content.records.begin(), content.records.end(),
                                               [](const BulkRecord& record) { return record.isIncome; });
            showSnack(bulk_texts::imported(int(content.records.size() - incomes), int(incomes)));
        }
    }
    // Cancelled, unreadable and imported files all meet here, so the page always returns from the
    // progress view to the grid before importFinished is sent.
    _importing = false;
    render();
    Q_EMIT importFinished();
}

QCoro::Task<void> DesktopBulkExpenseScreen::downloadTemplate() {
    QPointer<DesktopBulkExpenseScreen> self(this);
    bool failed = false;
    try {
        // The expense names are read afresh, while the income names below come from the model and
        // are missing if loadCategories has not filled it.
        const QList<Category> categories = co_await CategoryService::instance().getCategories();
        QStringList expenseNames;
        for (const Category& category : categories) expenseNames << category.name;
        // The loop above uses local values only; the test is needed before _model is touched.
        if (!self) co_return;
        QStringList incomeNames;
        for (const IncomeCategory& category : _model->incomeCategories()) incomeNames << category.name;
        const UniversalImportService service = UniversalImportService::forPersonalLedger(_container);
        ImportLocalizedStrings strings = buildImportLocalizedStrings(AppLocalizations::current(), expenseNames, incomeNames);
        const QByteArray bytes = co_await service.generateTemplateBytes(std::move(strings));
        if (!self) co_return;
        const QString path = _container.read(fileDialogsProvider)
                                 ->saveFile(this, bulk_texts::templateDialogTitle(), bulk_texts::templateFileName(),
                                            {QStringLiteral("xlsx")});
        // A cancelled dialog is not a failure: no message appears, but templateFinished is still
        // sent.
        if (path.isEmpty()) {
            Q_EMIT templateFinished();
            co_return;
        }
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves an existing file as it was. The conditions stop at the first failure, and a
        // short write counts as one.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error("the template file could not be written");
        if (self) showSnack(bulk_texts::templateSaved(), AppColors::success);
    } catch (const std::exception& error) {
        log::warning(u"BulkExpense", QStringLiteral("Template not made: ") + QString::fromUtf8(error.what()));
        // Only noted here, because the page may be gone by now; the message waits for the test
        // after the catch block. The log entry is written in either case.
        failed = true;
    }
    if (!self) co_return;
    if (failed) showSnack(bulk_texts::templateFailed(), AppColors::danger);
    Q_EMIT templateFinished();
}

}  // namespace quillet
