/*
 * Runs smart imports end to end in tests: workbook bytes become a file, the file is analysed with
 * the AI client talking to the development proxy, and the analysis is committed to the ledger.
 * SetUp has to finish before a service is built, because it creates the AI client and the
 * preferences that service() hands on. Each step builds its own service, so what carries over from
 * analysis to commit is the ledger, the AI client and the preferences.
 */
#pragma once

#include "features/spreadsheet/data/recipe_cache.h"
#include "features/spreadsheet/data/smart_import_service.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/spreadsheet_test_fixture.h"
#include "gemini_proxy_backend.h"
#include "l10n/app_localizations.h"
#include "platform/prefs/preferences.h"
#include "services/gemini_service.h"
#include "support/dev_backend_fixture.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/xlsx_test_workbook.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace quillet::test {

// A personal ledger in a real SQLite file, the development backend's AI
// proxy behind the real AI client, and a recipe cache in a scratch
// preferences file: everything a smart import touches.
class SmartImportTest : public DevBackendFixture, public SpreadsheetLedgerEnv {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        client = signedInClient(QStringLiteral("import@example.com"));
        proxy = &devbackend::GeminiProxyBackend::of(backend());
        GeminiServicePorts ports;
        // A raw pointer: the client is declared before gemini, and members are destroyed in
        // reverse order, so the fixture lets go of the AI service first.
        ports.backend = client.get();
        ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        gemini = std::make_shared<GeminiService>(QStringLiteral("ko"), ports);
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("preferences.json")));
        db().execute(QStringLiteral("DELETE FROM expenses"));
        db().execute(QStringLiteral("DELETE FROM incomes"));
    }

    SmartImportService service() {
        return SmartImportService(UniversalImportService::forPersonalLedger(container), CategoryService::instance(), gemini,
                                  RecipeCache(preferences));
    }
    QString fileOf(const QByteArray& bytes) {
        // The number rises with each call, so the same bytes analysed twice come from two
        // different paths.
        const QString path = dir.file(QStringLiteral("smart_%1.xlsx").arg(++files));
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    SmartImportOutcome analyze(const QByteArray& bytes) { return analyzePath(fileOf(bytes)); }
    SmartImportOutcome analyzePath(const QString& path) {
        // A named local, so the service outlives the awaited coroutine, which may still use it
        // after suspending.
        const SmartImportService importer = service();
        return awaitTask(importer.analyze(path));
    }
    SmartImportAnalysis ready(const QByteArray& bytes) {
        const SmartImportOutcome outcome = analyze(bytes);
        const auto* ready = std::get_if<SmartImportReady>(&outcome);
        // A wrong outcome is recorded with its description, but the test goes on with an empty
        // analysis.
        EXPECT_TRUE(ready) << describe(outcome).toStdString();
        return ready ? ready->analysis : SmartImportAnalysis{};
    }
    ImportResult commit(const SmartImportAnalysis& analysis, const QMap<QString, QString>& overrides = {},
                        QLocale::Language language = QLocale::English) {
        const SmartImportService importer = service();
        return awaitTask(importer.commit(analysis, overrides, strings(language)));
    }
    static ImportLocalizedStrings strings(QLocale::Language language) {
        return buildImportLocalizedStrings(lookupAppLocalizations(QLocale(language)), {}, {});
    }
    static QString describe(const SmartImportOutcome& outcome) {
        if (std::holds_alternative<SmartImportReady>(outcome)) return QStringLiteral("ready");
        if (std::holds_alternative<SmartImportTemplateFile>(outcome)) return QStringLiteral("template");
        if (std::holds_alternative<SmartImportTooLarge>(outcome)) return QStringLiteral("too large");
        // The last alternative is taken for granted: with a fifth kind of outcome, std::get would
        // throw here until it got its own branch.
        return QStringLiteral("unrecognized: ") + std::get<SmartImportUnrecognized>(outcome).reason;
    }
    int recipeRequests() const {
        // A request without a "type" compares as null and is not counted.
        int count = 0;
        for (const Json& body : proxy->requests())
            if (body.value("type", Json()) == "import_recipe") ++count;
        return count;
    }

    // An English export: a "Date, Amount, Store, Category, Memo" header and
    // one row per entry of (date, amount, store, category) texts.
    static QByteArray ledgerSheet(const QString& sheet, const QList<QStringList>& rows) {
        XlsxTestWorkbook workbook;
        workbook.sheet(sheet).row(0, {"Date", "Amount", "Store", "Category", "Memo"});
        // Row 0 holds the header, so entry 0 lands in row 1. An entry of four texts leaves the
        // Memo cell out.
        for (int index = 0; index < rows.size(); ++index) workbook.row(index + 1, rows[index]);
        return workbook.bytes();
    }

    TempDir dir;
    int files = 0;
    std::unique_ptr<BackendClient> client;
    devbackend::GeminiProxyBackend* proxy = nullptr;
    std::shared_ptr<GeminiService> gemini;
    std::shared_ptr<Preferences> preferences;
};

}  // namespace quillet::test
