/*
 * Gives spreadsheet tests a ledger database whose categories they choose, and helpers that turn
 * written workbooks back into values to compare. The members are built before the constructor body
 * runs, so the database environment is in place when the body opens the database. CategoryService
 * keeps a cache across tests, which is why it is reset on both construction and destruction.
 */
#pragma once

#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/zip_archive_reader.h"
#include "services/category_service.h"
#include "support/database_test_env.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quillet::test {

// A fresh local database file with the given expense categories (in this
// order) and the spreadsheet services' container over it.
class SpreadsheetLedgerEnv {
public:
    SpreadsheetLedgerEnv() {
        CategoryService::resetCacheForTesting();
        awaitTask(ExpenseDatabase::instance().database());
        // Clears the categories the opened database may already hold, so a test sees only those it
        // sets.
        db().execute(QStringLiteral("DELETE FROM categories"));
    }
    ~SpreadsheetLedgerEnv() { CategoryService::resetCacheForTesting(); }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    void setCategories(const QList<std::pair<QString, QString>>& idsAndNames) {
        db().execute(QStringLiteral("DELETE FROM categories"));
        int order = 0;
        // The list position becomes sortOrder: the first pair gets 0, the second 1. The cache is
        // not reset here, so call this before the categories are first read.
        for (const auto& [id, name] : idsAndNames)
            db().insert(QStringLiteral("categories"), Row{{"id", id}, {"name", name}, {"emoji", "restaurant"},
                                                          {"sortOrder", order++}, {"isDefault", 0}});
    }
    void setIncomeCategories(const QStringList& names) {
        db().execute(QStringLiteral("DELETE FROM income_categories"));
        int order = 0;
        for (const QString& name : names) {
            // Ids follow the position, so tests can name the first category "ic_0" and the second
            // "ic_1".
            const QString id = QStringLiteral("ic_%1").arg(order);
            db().insert(QStringLiteral("income_categories"), Row{{"id", id}, {"name", name}, {"icon_name", "payments"},
                                                                 {"sort_order", order}, {"is_seed", 0},
                                                                 {"cloud_id", id}, {"is_dirty", 0}});
            ++order;
        }
    }

    static XlsxWorkbook readBack(const QByteArray& bytes) {
        const Result<XlsxWorkbook> workbook = XlsxReader::read(bytes);
        EXPECT_TRUE(workbook.isSuccess()) << (workbook.isFailure() ? workbook.message().toStdString() : "");
        // A failed read is reported and gives an empty workbook, so the caller's later checks
        // still run.
        return workbook.isSuccess() ? workbook.value() : XlsxWorkbook{};
    }
    static QString part(const QByteArray& bytes, const QString& name) {
        ZipArchiveReader zip(bytes, XlsxLimits{});
        EXPECT_TRUE(zip.open().isSuccess());
        const Result<QByteArray> read = zip.read(name);
        // A part that cannot be read gives a null string and no test failure, which lets a test
        // check that a part is absent.
        return read.isSuccess() ? QString::fromUtf8(read.value()) : QString();
    }
    static QStringList sheetNames(const XlsxWorkbook& workbook) {
        QStringList names;
        for (const XlsxSheet& sheet : workbook.sheets) names << sheet.name;
        return names;
    }
    static QStringList rowTexts(const XlsxSheet& sheet, int row, int columns = 5) {
        QStringList texts;
        for (const XlsxRow& r : sheet.rows)
            if (r.index == row)
                for (int column = 0; column < columns; ++column) texts << r.cell(column).text;
        return texts;
    }

    // Declared first so that it is built before the container and destroyed after it.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    ProviderContainer container;
};

class SpreadsheetTest : public ::testing::Test, public SpreadsheetLedgerEnv {};

}  // namespace quillet::test
