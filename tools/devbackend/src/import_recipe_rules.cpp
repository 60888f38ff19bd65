/*
 * Turns the text form of a workbook sample into an import recipe by matching header words, without
 * any model. parseSample splits the text into sheets of cells and repeated values, rolesOf finds
 * which column plays which role in a row, and importRecipeFromSample takes the first row that
 * names both a date and an amount. The rows below that header and the sheet's repeated values then
 * settle how income is told from expense and how categories map. No state is kept between calls
 * apart from constant tables.
 */
#include "import_recipe_rules.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace quillet::devbackend {

namespace {

const QString kCutMark = QStringLiteral("…");

struct SampleSheet {
    QString name;
    QList<QStringList> rows;           // the cells as shown; null cells empty
    QMap<int, QStringList> distincts;  // column → repeated values
};

// Works line by line: a sheet line opens a new sheet, and the row and distinct lines after it
// belong to that sheet. Lines before the first sheet line and lines of any other form are skipped.
QList<SampleSheet> parseSample(const QString& sample) {
    // The greedy name part lets a sheet name contain brackets: "Sheet: Card (old) (rows: 12, cols:
    // 4)" yields "Card (old)".
    static const QRegularExpression sheetLine(QStringLiteral("^Sheet: (.*) \\(rows: \\d+, cols: \\d+\\)$"));
    static const QRegularExpression rowLine(QStringLiteral("^Row\\d+: \\[(.*)\\]$"));
    static const QRegularExpression distinctLine(QStringLiteral("^Distinct values col(\\d+): \\[(.*)\\]$"));
    // A null token has no captured text and becomes an empty cell, which keeps later columns in
    // place: "Date", null, "Amount" puts Amount in column 2. Commas inside quotes do not split a
    // cell.
    static const QRegularExpression cellToken(QStringLiteral("null|\"([^\"]*)\""));
    QList<SampleSheet> sheets;
    for (const QString& line : sample.split(QLatin1Char('\n'))) {
        if (const auto match = sheetLine.match(line); match.hasMatch()) {
            sheets.append({match.captured(1), {}, {}});
            continue;
        }
        if (sheets.isEmpty()) continue;
        const auto row = rowLine.match(line);
        const auto distinct = distinctLine.match(line);
        if (!row.hasMatch() && !distinct.hasMatch()) continue;
        QStringList cells;
        auto tokens = cellToken.globalMatch(row.hasMatch() ? row.captured(1) : distinct.captured(2));
        while (tokens.hasNext()) cells << tokens.next().captured(1);
        if (row.hasMatch()) sheets.last().rows.append(cells);
        else sheets.last().distincts.insert(distinct.captured(1).toInt(), cells);
    }
    return sheets;
}

// Whether a header cell as shown ("Amou…" for "Amount") can be the word.
bool headerNames(const QString& shown, const QStringList& words) {
    // A cell starting with "<" is a masked value such as a number, so it cannot be a header.
    if (shown.isEmpty() || shown.startsWith(QLatin1Char('<'))) return false;
    const bool cut = shown.endsWith(kCutMark);
    const QString text = cut ? shown.chopped(kCutMark.size()) : shown;
    for (const QString& word : words) {
        if (text.contains(word, Qt::CaseInsensitive)) return true;
        // For a cut cell the test is reversed: "Amou…" does not contain "Amount", but "Amount"
        // starts with "Amou".
        if (cut && word.startsWith(text, Qt::CaseInsensitive)) return true;
    }
    return false;
}

enum class Role { date, amount, category, memo, store };

// The order settles cells that name two roles: "Amount note" counts as amount because amount
// stands before memo. Moving an entry changes such results.
const QList<std::pair<Role, QStringList>>& roleWords() {
    static const QList<std::pair<Role, QStringList>> words{
        {Role::date, {QStringLiteral("날짜"), QStringLiteral("일자"), QStringLiteral("일시"), QStringLiteral("日付"),
                      QStringLiteral("年月日"), QStringLiteral("Date")}},
        {Role::amount, {QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")}},
        {Role::category, {QStringLiteral("카테고리"), QStringLiteral("분류"), QStringLiteral("カテゴリ"), QStringLiteral("分類"),
                          QStringLiteral("Category")}},
        {Role::memo, {QStringLiteral("메모"), QStringLiteral("비고"), QStringLiteral("メモ"), QStringLiteral("備考"),
                      QStringLiteral("Memo"), QStringLiteral("Note")}},
        {Role::store, {QStringLiteral("사용처"), QStringLiteral("가맹점"), QStringLiteral("상호"), QStringLiteral("내용"),
                       QStringLiteral("적요"), QStringLiteral("店舗"), QStringLiteral("利用先"), QStringLiteral("店名"),
                       QStringLiteral("Store"), QStringLiteral("Merchant"), QStringLiteral("Description"),
                       QStringLiteral("Payee")}},
    };
    return words;
}

// Column of each role in one row: a cell takes the first role it names, a
// role its first column.
QMap<Role, int> rolesOf(const QStringList& row) {
    // For Date, Store, Amount, Note the result is date 0, store 1, amount 2, memo 3. The break
    // ends the search for this cell even when its role is already taken, so a second amount column
    // does not become something else.
    QMap<Role, int> roles;
    for (int column = 0; column < row.size(); ++column)
        for (const auto& [role, words] : roleWords())
            if (headerNames(row[column], words)) {
                if (!roles.contains(role)) roles.insert(role, column);
                break;
            }
    return roles;
}

// Matches whole values, case included, and returns them in the order of words.
QStringList present(const QStringList& values, const QStringList& words) {
    QStringList found;
    for (const QString& word : words)
        if (values.contains(word)) found << word;
    return found;
}

Json textArray(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(text);
    return list;
}

// A missing role becomes null because 0 is a valid column.
Json optionalColumn(const QMap<Role, int>& roles, Role role) {
    return roles.contains(role) ? Json(roles.value(role)) : Json();
}

}  // namespace

Json importRecipeFromSample(const QString& sample, const Json& categoryNames) {
    QStringList sent;
    if (categoryNames.is_array())
        for (const Json& name : categoryNames) sent << jsonString(name);

    for (const SampleSheet& sheet : parseSample(sample)) {
        // Title rows above the header fail the test below and are passed over. If no row of a
        // sheet qualifies, the next sheet is tried.
        for (int header = 0; header < sheet.rows.size(); ++header) {
            const QMap<Role, int> roles = rolesOf(sheet.rows[header]);
            if (!roles.contains(Role::date) || !roles.contains(Role::amount)) continue;

            const int amountColumn = roles.value(Role::amount);
            bool negativeSeen = false;
            // Rows may be shorter than the header; value() then gives an empty string instead of
            // reading out of range.
            for (int row = header + 1; row < sheet.rows.size(); ++row)
                negativeSeen = negativeSeen || sheet.rows[row].value(amountColumn).startsWith(QStringLiteral("<NUM:-"));

            Json entryType{{"mode", "allExpense"}};
            if (negativeSeen) entryType = Json{{"mode", "signed"}};
            // A negative amount takes precedence, so this loop is skipped once one was seen.
            // Otherwise columns are tried from the lowest index up.
            for (auto it = sheet.distincts.cbegin(); !negativeSeen && it != sheet.distincts.cend(); ++it) {
                const QStringList incomes = present(it.value(), {QStringLiteral("입금"), QStringLiteral("Income")});
                const QStringList expenses = present(it.value(), {QStringLiteral("출금"), QStringLiteral("Expense")});
                // Both directions must appear in the same column; one word alone leaves the mode
                // at allExpense.
                if (incomes.isEmpty() || expenses.isEmpty()) continue;
                entryType = Json{{"mode", "column"}, {"column", it.key()}, {"incomeValues", textArray(incomes)}, {"expenseValues", textArray(expenses)}};
                break;
            }

            Json categoryMap = Json::object();
            if (roles.contains(Role::category))
                for (const QString& value : sheet.distincts.value(roles.value(Role::category))) {
                    // A value that is a category's own name needs no entry.
                    if (sent.contains(value)) continue;
                    // With "Food" sent, the value "Food & Drink" maps to "Food"; the first sent
                    // name that fits wins. Empty names are skipped because they would fit every
                    // value.
                    for (const QString& name : std::as_const(sent)) {
                        if (name.isEmpty()) continue;
                        if (value.contains(name, Qt::CaseInsensitive) || name.contains(value, Qt::CaseInsensitive)) {
                            categoryMap[value.toStdString()] = name;
                            break;
                        }
                    }
                }

            // Rows are indexed from 0 among those the sample shows: a title in row 0 and the
            // header in row 1 give headerRow 1 and dataStartRow 2.
            return Json{{"version", 1},
                        {"sheet", sheet.name},
                        {"headerRow", header},
                        {"dataStartRow", header + 1},
                        {"columns",
                         {{"date", roles.value(Role::date)},
                          {"amount", amountColumn},
                          {"store", optionalColumn(roles, Role::store)},
                          {"category", optionalColumn(roles, Role::category)},
                          {"memo", optionalColumn(roles, Role::memo)}}},
                        {"entryType", entryType},
                        {"categoryMap", categoryMap}};
        }
    }
    // Reached for an empty sample as well, since there is then no sheet to try.
    return Json{{"error", "no sheet names a date and an amount column"}};
}

}  // namespace quillet::devbackend
