// The search through the text index finds what the filter in memory finds.
#include "expense_store_test_env.h"

#include "core/database/sql_like.h"
#include "core/database/statement.h"
#include "data/expense_text_index.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_text_filter.h"
#include "features/expense/domain/expense_text_match.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::test {
namespace {

class ExpenseTextSearchTest : public ExpenseStoreTest {
protected:
    const QDateTime kFirst{QDate(2024, 1, 1), QTime(0, 0)};
    const QDateTime kLast{QDate(2026, 12, 31), QTime(23, 0)};

    // The rows the whole-period search keeps, in order, as ids.
    QList<qint64> searched(const QString& typed) {
        return idsOf(source.searchByDateRange(kFirst, kLast, expenseSearchNeedle(typed)));
    }
    // What the search did before: the whole period read, filtered in memory.
    QList<qint64> filteredInMemory(const QString& typed) {
        return idsOf(expensesHoldingNeedle(source.getByDateRange(kFirst, kLast), expenseSearchNeedle(typed)));
    }
    // Up to `longest` characters drawn from the alphabet.
    static QString randomText(std::mt19937& random, const QStringList& alphabet, int longest) {
        QString built("");  // empty, not null: store is NOT NULL
        const int length = int(random() % (longest + 1));
        for (int i = 0; i < length; ++i) built += alphabet[int(random() % alphabet.size())];
        return built;
    }
    static QList<qint64> idsOf(const QList<Expense>& expenses) {
        QList<qint64> ids;
        for (const Expense& expense : expenses) ids << expense.id.value_or(-1);
        return ids;
    }
    qint64 addExpense(const QString& store, const std::optional<QString>& memo, int day, Row extra = {}) {
        if (memo) extra.set("memo", *memo);
        return insertRow(store, kFirst.addDays(day).toMSecsSinceEpoch(), extra);
    }
    void fillLedger() {
        int day = 0;
        addExpense("Starbucks Coffee", std::nullopt, day++);
        addExpense("Blue Bottle", QString("iced COFFEE"), day++);
        addExpense("스타벅스 강남점", QString("아이스 아메리카노"), day++);
        addExpense("이마트", QString("생일 케이크"), day++);
        addExpense("セブンイレブン", QString("おにぎり 二個"), day++);
        addExpense("ローソン", QString("コーヒー"), day++);
        addExpense("Stationery 100%", QString("50% off_sale"), day++);
        addExpense("Steak_House", std::nullopt, day++);
        addExpense("SteakXHouse", std::nullopt, day++);
        addExpense("Café Ünïcode", QString("ÉCLAIR"), day++);
        addExpense("KELVIN", QString("\u212Aelvin sign"), day++);  // the Kelvin sign folds to "k"
        addExpense("ſtar", QString("long s"), day++);              // as the long s folds to "s"
        addExpense("Quote \"double\"", QString("a:b OR c* NEAR(d)"), day++);
        addExpense("back\\slash", QString("tab\there"), day++);
        addExpense("Gift", QString("birthday party"), day++);
        addExpense("Gift shop", QString(""), day++);
        addExpense("Deleted coffee", QString("coffee"), day++, {{"deleted_at", "2025-03-10T13:00:00.000"}});
        addExpense("ΣΊΣΥΦΟΣ", QString("σίσυφος ς"), day++);
        addExpense("Straße", QString("STRASSE ẞ"), day++);
        addExpense("Ｆｕｌｌ ｗｉｄｔｈ", std::nullopt, day++);
        addExpense("emoji 😀 cafe", QString("🍰 cake"), day++);
        addExpense("   spaced   ", QString("  "), day++);
        addExpense("ᏣᎳᎩ", QString("\U0001E900\U0001E901\U0001E902"), day++);  // Cherokee and Adlam capitals
    }

    ExpenseDataSource source;
};

TEST_F(ExpenseTextSearchTest, TheSqlLiteBuildCarriesFullTextSearch) {
    EXPECT_TRUE(ExpenseTextIndex::fullTextAvailable(*database));
    EXPECT_TRUE(database->queryFirst("SELECT 1 FROM pragma_compile_options WHERE compile_options = 'ENABLE_FTS5'"));
    EXPECT_TRUE(database->tableExists(ExpenseTextIndex::tableName()));
}

TEST_F(ExpenseTextSearchTest, FindsWhatTheFilterInMemoryFinds) {
    fillLedger();
    struct Case {
        QString typed;
        ExpenseTextFilter::Way way;
        int found;  // rows the filter in memory keeps, to show the case tests something
    };
    using Way = ExpenseTextFilter::Way;
    const Case cases[] = {
        // English, without regard to case, in store and memo; a deleted row is not found.
        {"coffee", Way::fullText, 2},
        {"COFFEE", Way::fullText, 2},
        {"  CoFfEe  ", Way::fullText, 2},
        {"birthday", Way::fullText, 1},
        {"gift", Way::fullText, 2},
        {"ift sh", Way::fullText, 1},
        // Korean and Japanese, whole words and inner parts.
        {"스타벅스", Way::fullText, 1},
        {"아이스 아메", Way::fullText, 1},
        {"생일 케이크", Way::fullText, 1},
        {"セブンイレブン", Way::fullText, 1},
        {"コーヒー", Way::fullText, 1},
        {"おにぎり", Way::fullText, 1},
        // Shorter than a trigram: LIKE, escaped where QString and LIKE agree.
        {"이마", Way::like, 1},
        {"생", Way::like, 1},
        {"ロー", Way::like, 1},
        {"二", Way::like, 1},
        {"st", Way::like, 6},
        {"ST", Way::like, 6},
        {"k", Way::like, 6},
        {"é", Way::like, 1},
        {"É", Way::like, 1},
        {"σ", Way::like, 1},
        {"ς", Way::like, 1},
        {"ß", Way::like, 1},
        {"ｆｕ", Way::like, 1},
        {"😀", Way::like, 1},
        // "%" and "_" are themselves, never wildcards.
        {"%", Way::like, 1},
        {"0%", Way::like, 1},
        {"100%", Way::fullText, 1},
        {"_", Way::like, 2},
        {"k_h", Way::fullText, 1},
        {"f_s", Way::fullText, 1},
        {"\\", Way::like, 1},
        {"k\\s", Way::fullText, 1},
        // The full-text query syntax is text here.
        {"\"double\"", Way::fullText, 1},
        {"\"", Way::like, 1},
        {"a:b", Way::fullText, 1},
        {"OR c*", Way::fullText, 1},
        {"NEAR(d)", Way::fullText, 1},
        {"coffee OR gift", Way::fullText, 0},
        {"*", Way::like, 1},
        // Case folding beyond ASCII.
        {"kelvin", Way::fullText, 1},
        {"\u212Aelvin", Way::fullText, 1},
        {"star", Way::fullText, 2},
        {"ſtar", Way::fullText, 2},
        {"éclair", Way::fullText, 1},
        {"café ü", Way::fullText, 1},
        {"σίσυφος", Way::fullText, 1},
        {"straße", Way::fullText, 1},
        {"ｆｕｌｌ", Way::fullText, 1},
        {"😀 cafe", Way::fullText, 1},
        // Scripts whose folding FTS5 does not share: LIKE, still found.
        {"ꮳꮃꭹ", Way::like, 1},
        {"\U0001E922\U0001E923\U0001E924", Way::like, 1},
        // Nothing, or blank: every live row.
        {"", Way::none, 22},
        {"   ", Way::none, 22},
        {"absent", Way::fullText, 0},
    };
    for (const Case& c : cases) {
        const QString needle = expenseSearchNeedle(c.typed);
        EXPECT_EQ(ExpenseTextFilter(needle, true).way(), c.way) << c.typed.toStdString();
        const QList<qint64> expected = filteredInMemory(c.typed);
        EXPECT_EQ(expected.size(), c.found) << c.typed.toStdString();
        EXPECT_EQ(searched(c.typed), expected) << c.typed.toStdString();
    }
}

TEST_F(ExpenseTextSearchTest, WithoutTheIndexLikeFindsTheSame) {
    fillLedger();
    database->exec("DROP TRIGGER expense_text_index_after_insert");
    database->exec("DROP TRIGGER expense_text_index_after_update");
    database->exec("DROP TRIGGER expense_text_index_after_delete");
    database->exec("DROP TABLE expense_text_index");
    for (const QString typed : {"coffee", "COFFEE", "스타벅스", "コーヒー", "100%", "k_h", "kelvin", "ſtar", "éclair", "σίσυφος"}) {
        EXPECT_EQ(ExpenseTextFilter(expenseSearchNeedle(typed), false).way(), ExpenseTextFilter::Way::like);
        EXPECT_EQ(searched(typed), filteredInMemory(typed)) << typed.toStdString();
    }
}

TEST_F(ExpenseTextSearchTest, TheLikePatternEscapesWildcardsAndLeavesOpenWhatLikeFoldsOtherwise) {
    struct Case {
        QString needle;
        QString pattern;
    };
    const Case cases[] = {
        {"ab", "%ab%"},
        {"%_", "%\\%\\_%"},
        {"\\", "%\\\\%"},
        {"이마", "%이마%"},
        {"コ", "%コ%"},
        {"é", "%_%"},     // É too
        {"k", "%_%"},     // the Kelvin sign too
        {"s1", "%_1%"},   // the long s too
        {"a😀", "%a😀%"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpenseTextFilter(c.needle, false).likePattern(), c.pattern) << c.needle.toStdString();
    EXPECT_EQ(ExpenseTextFilter("say \"hi\"", true).fullTextPhrase(), "\"say \"\"hi\"\"\"");
}

// The trigram table may serve a needle only if it folds alike every pair of
// characters QString takes as equal without case: then it never misses a row
// the exact test would keep. Characters of the scripts it folds otherwise
// send their needles the LIKE way (see the Cherokee and Adlam cases).
TEST_F(ExpenseTextSearchTest, TheTrigramTableFoldsEveryCharacterAsQStringDoes) {
    database->exec("CREATE VIRTUAL TABLE temp.fold_probe USING fts5(text, tokenize = 'trigram')");
    Statement insert = database->prepare("INSERT INTO temp.fold_probe (rowid, text) VALUES (?, ?)");
    QList<char32_t> cased;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (QChar::isSurrogate(c) || QChar::toCaseFolded(c) == c) continue;
        // The others take the LIKE way.
        if (!ExpenseTextFilter::trigramsFoldAsQString(c)) continue;
        cased << c;
        const QString three = QString::fromUcs4(&c, 1).repeated(3);
        insert.bindAll({qint64(c), three});
        insert.step();
        insert.reset();
    }
    ASSERT_GT(cased.size(), 500);
    Statement probe = database->prepare("SELECT 1 FROM temp.fold_probe WHERE fold_probe MATCH ? AND rowid = ?");
    QStringList missed;
    for (const char32_t c : cased) {
        const char32_t folded = QChar::toCaseFolded(c);
        const QString phrase = QString::fromUcs4(&folded, 1).repeated(3);
        probe.bindAll({QString("\"" + phrase + "\""), qint64(c)});
        if (!probe.step()) missed << QString::number(uint(c), 16);
        probe.reset();
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.join(' ').toStdString();
}

// Random ledgers of short texts from a small alphabet, many needles each.
TEST_F(ExpenseTextSearchTest, RandomLedgersAgreeWithTheFilterInMemory) {
    const QStringList alphabet{"a", "A", "b", "%", "_", " ", "이", "마", "コ", "é", "É", "k", "K", "\u212A", "ſ", "s", "\\", "\""};
    std::mt19937 random(55);
    auto text = [&](int longest) { return randomText(random, alphabet, longest); };
    for (int round = 0; round < 20; ++round) {
        database->exec("DELETE FROM expenses");
        for (int i = 0; i < 60; ++i) {
            const bool withMemo = random() % 3 != 0;
            addExpense(text(6), withMemo ? std::optional<QString>(text(6)) : std::nullopt, int(random() % 900));
        }
        for (int i = 0; i < 40; ++i) {
            const QString typed = text(4);
            ASSERT_EQ(searched(typed), filteredInMemory(typed)) << round << " " << typed.toStdString();
        }
    }
}

// The suggestions walk the store index; they give what grouping every live
// row gave, ties (same latest date) in descending store order included.
TEST_F(ExpenseTextSearchTest, StoreSuggestionsEqualTheGroupedReadOfEveryRow) {
    const QStringList alphabet{"a", "A", "b", "B", "_", " ", "%", "\\", "Z", "z", "[", "`", "é", "이", "마"};
    std::mt19937 random(56);
    auto text = [&](int longest) { return randomText(random, alphabet, longest); };
    Statement grouped = database->prepare(
        "SELECT store FROM expenses WHERE deleted_at IS NULL AND TRIM(store) != '' AND store LIKE ? ESCAPE '\\' "
        "GROUP BY store ORDER BY MAX(date) DESC LIMIT 5");
    auto groupedRead = [&](const QString& typed) {
        QStringList stores;
        grouped.bindAll({QVariant(sqlLikeLiteral(typed.trimmed()) + "%")});
        while (grouped.step()) stores << grouped.columnText(0);
        grouped.reset();
        return stores;
    };
    for (int round = 0; round < 30; ++round) {
        database->exec("DELETE FROM expenses");
        const int rows = int(random() % 120);
        for (int i = 0; i < rows; ++i) {
            Row extra;
            if (random() % 5 == 0) extra.set("deleted_at", "2025-01-01T00:00:00.000");
            insertRow(text(4), qint64(random() % 6), extra);  // few dates: many ties
        }
        for (const QString typed : {"a", "A", "b", "_", "%", "\\", "Z", "[", "é", "이", "ab", "a_", "Zz", " a", "aA "}) {
            if (typed.trimmed().isEmpty()) continue;
            ASSERT_EQ(source.suggestStores(typed), groupedRead(typed)) << round << " " << typed.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillet::test
