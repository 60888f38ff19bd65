// The smart import on a heavy ledger (100,000 expenses): a 4,999-row bank
// export with its header (signed amounts, Korean headers; the 5,000-row
// limit counts the header) analysed from a cached recipe and committed,
// beside the template import of the same rows, which shares the saving
// step. Then the preview page's first paint for that analysis, in a process
// that has already shown a page (the theme applied, a plain page of labels
// and buttons painted), as the application has when the preview opens: the
// first widget a process paints also loads the fonts and the style (tens of
// milliseconds that no page of the running application pays). Each import
// runs in its own child process. Goals: smart import ≤ 1.2x the template
// import; first paint < 16 ms. `--expenses N` makes a smaller ledger. Run
// with QT_QPA_PLATFORM=offscreen.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "image_bench_support.h"
#include "core/currency/currency_provider.h"
#include "features/expense/data/expense_data_source.h"
#include "features/spreadsheet/data/recipe_cache.h"
#include "features/spreadsheet/data/smart_import_service.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/domain/workbook_probe.h"
#include "core/shell/shell_providers.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icon_font.h"
#include "features/spreadsheet/presentation/desktop/smart_import_preview_screen.h"
#include "features/spreadsheet/presentation/smart_import_preview_view_model.h"
#include "l10n/app_localizations.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "platform/xlsx/xlsx_reader.h"
#include "services/category_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <xlsxwriter.h>

#include <cstdio>

using namespace quillet;

namespace {

struct SmartBenchRow {
    QDate date;
    double amount;  // signed: below zero an expense
    QString store;
};

QList<SmartBenchRow> smartBenchRows(int count) {
    static const QStringList stores{QStringLiteral("스타벅스"), QStringLiteral("이마트"), QStringLiteral("GS25"), QStringLiteral("급여")};
    QList<SmartBenchRow> rows;
    for (int i = 0; i < count; ++i) {
        const bool income = i % 5 == 4;
        rows.append({QDate(2024, 1, 1).addDays((i * 7) % 450), (income ? 1.0 : -1.0) * double(1000 + (i * 13) % 90000),
                     stores[income ? 3 : i % 3]});
    }
    return rows;
}

// The bank's own layout: one sheet, signed amounts.
void writeBankExport(const QString& path, const QList<SmartBenchRow>& rows) {
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "거래내역");
    const char* captions[] = {"거래일시", "적요", "거래금액", "메모"};
    for (int column = 0; column < 4; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], nullptr);
    lxw_row_t row = 1;
    for (const SmartBenchRow& entry : rows) {
        worksheet_write_string(sheet, row, 0, entry.date.toString(Qt::ISODate).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 1, entry.store.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 2, entry.amount, nullptr);
        ++row;
    }
    workbook_close(workbook);
}

// The same rows in the app's template: expenses and incomes on their sheets.
void writeTemplateOf(const QString& path, const QList<SmartBenchRow>& rows) {
    lxw_workbook* workbook = workbook_new(path.toUtf8().constData());
    const char* captions[] = {"날짜", "금액", "카테고리", "사용처", "메모"};
    lxw_worksheet* sheets[] = {workbook_add_worksheet(workbook, "지출내역"), workbook_add_worksheet(workbook, "수입내역")};
    lxw_row_t next[] = {1, 1};
    for (lxw_worksheet* sheet : sheets)
        for (int column = 0; column < 5; ++column) worksheet_write_string(sheet, 0, lxw_col_t(column), captions[column], nullptr);
    for (const SmartBenchRow& entry : rows) {
        const int at = entry.amount > 0 ? 1 : 0;
        worksheet_write_string(sheets[at], next[at], 0, entry.date.toString(Qt::ISODate).toUtf8().constData(), nullptr);
        worksheet_write_number(sheets[at], next[at], 1, std::abs(entry.amount), nullptr);
        worksheet_write_string(sheets[at], next[at], 3, entry.store.toUtf8().constData(), nullptr);
        ++next[at];
    }
    workbook_close(workbook);
}

ImportRecipe bankRecipe() {
    ImportRecipe recipe;
    recipe.sheet = QStringLiteral("거래내역");
    recipe.headerRow = 0;
    recipe.dataStartRow = 1;
    recipe.columns = {0, 2, 1, std::nullopt, 3};
    recipe.entryType.mode = RecipeEntryTypeMode::signedAmount;
    return recipe;
}

ImportLocalizedStrings koreanImportStrings() {
    return buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::Korean)), {}, {});
}

void removeSmartImported(Database& db, qint64 lastLedgerExpense) {
    db.execute(QStringLiteral("DELETE FROM expenses WHERE id > ?"), {lastLedgerExpense});
    db.execute(QStringLiteral("DELETE FROM incomes"));
}

// The cache answers, so no AI client is needed.
SmartImportService cachedSmartImport(ProviderContainer& container, const std::shared_ptr<Preferences>& preferences) {
    return SmartImportService(UniversalImportService::forPersonalLedger(container), CategoryService::instance(), nullptr,
                              RecipeCache(preferences));
}

// What the window has shown before the preview opens: the theme and a page
// of labels and buttons, painted once. The preview opens from the data page,
// whose tiles draw their icons from the icon font, so that font is loaded by
// then (its first load alone is about 6 ms).
void paintAPlainPageFirst() {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(new QLabel(QStringLiteral("데이터 관리 Data management"), &page));
    column->addWidget(new QPushButton(QStringLiteral("엑셀 가져오기"), &page));
    auto* tileIcon = new QLabel(&page);
    tileIcon->setPixmap(IconFont::icon(QStringLiteral("upload_file"), AppColors::primary, 24).pixmap(24, 24));
    column->addWidget(tileIcon);
    page.resize(600, 400);
    page.show();
    (void)page.grab();
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    const int expenseCount = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    db->execute(QStringLiteral("DELETE FROM categories"));
    db->insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}});
    db->insert(QStringLiteral("categories"), Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more"}, {"sortOrder", 1}});
    QList<Expense> ledger;
    for (int i = 0; i < expenseCount; ++i) {
        Expense expense;
        expense.store = QStringLiteral("Ledger %1").arg(i % 500);
        expense.amount = 500 + i % 70000;
        expense.categoryId = QStringLiteral("food");
        expense.date = QDateTime(QDate(2022, 1, 1).addDays(i % 1400), QTime(12, 0)).toMSecsSinceEpoch();
        ledger.append(expense);
    }
    ExpenseDataSource expenses;
    const QList<qint64> ledgerIds = bench::awaitBlocking(expenses.insertAll(ledger, {.skipPush = true}));
    const qint64 lastLedgerExpense = ledgerIds.isEmpty() ? 0 : ledgerIds.last();
    db->execute(QStringLiteral("ANALYZE"));
    std::printf("%d expenses in the ledger\n\n", expenseCount);

    const QList<SmartBenchRow> rows = smartBenchRows(UniversalImportService::kMaxImportRows - 1);
    const QString bank = dir.filePath(QStringLiteral("bank.xlsx"));
    const QString templateFile = dir.filePath(QStringLiteral("template.xlsx"));
    writeBankExport(bank, rows);
    writeTemplateOf(templateFile, rows);
    auto preferences = std::make_shared<Preferences>(dir.filePath(QStringLiteral("preferences.json")));
    QFile bankFile(bank);
    bankFile.open(QIODevice::ReadOnly);
    const QString fingerprint = WorkbookProbe::probe(XlsxReader::read(bankFile.readAll()).valueOr({})).fingerprint;
    RecipeCache(preferences).put(fingerprint, bankRecipe());

    const Measured smart = inChild([&] { removeSmartImported(*db, lastLedgerExpense); },
                                   [&] {
                                       ProviderContainer container;
                                       const SmartImportService service = cachedSmartImport(container, preferences);
                                       const SmartImportOutcome outcome = bench::awaitBlocking(service.analyze(bank));
                                       const auto* ready = std::get_if<SmartImportReady>(&outcome);
                                       if (!ready) return;
                                       const ImportResult result =
                                           bench::awaitBlocking(service.commit(ready->analysis, {}, koreanImportStrings()));
                                       std::printf("smart import saved %d of %d\n", result.successCount, result.totalCount);
                                       std::fflush(stdout);
                                   });
    const Measured plain = inChild([&] { removeSmartImported(*db, lastLedgerExpense); },
                                   [&] {
                                       ProviderContainer container;
                                       const UniversalImportService service = UniversalImportService::forPersonalLedger(container);
                                       const ImportResult result =
                                           bench::awaitBlocking(service.importFromXls(templateFile, koreanImportStrings()));
                                       std::printf("template import saved %d of %d\n", result.successCount, result.totalCount);
                                       std::fflush(stdout);
                                   });
    report("smart import of 4,999 rows (cached recipe)", smart, "template import of the same rows", plain);
    std::printf("goal: time <= 1.20x\n\n");

    // The preview's first paint of its content: built, the categories read,
    // shown and painted once.
    ProviderContainer container{{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
                                 sharedPreferencesProvider.overrideWithValue(preferences)}};
    const SmartImportService service = cachedSmartImport(container, preferences);
    const SmartImportOutcome outcome = bench::awaitBlocking(service.analyze(bank));
    if (const auto* ready = std::get_if<SmartImportReady>(&outcome)) {
        (void)bench::awaitBlocking(CategoryService::instance().getCategories());
        paintAPlainPageFirst();
        QElapsedTimer timer;
        timer.start();
        SmartImportPreviewScreen screen(container, ready->analysis, [](SmartImportAnalysis, QMap<QString, QString>) -> QCoro::Task<ImportResult> {
            co_return ImportResult::failure(QStringLiteral("not in the bench"));
        });
        screen.resize(900, 760);
        while (!std::holds_alternative<SmartImportPreviewLoaded>(screen.viewModel()->state())) QCoreApplication::processEvents();
        screen.show();
        (void)screen.grab();
        std::printf("preview first paint: %.1f ms (goal < 16 ms)\n", double(timer.nsecsElapsed()) / 1e6);
    }
    return 0;
}
