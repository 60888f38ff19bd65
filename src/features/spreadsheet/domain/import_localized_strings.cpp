#include "features/spreadsheet/domain/import_localized_strings.h"

#include "platform/clock/clock.h"

namespace quillet {

ImportLocalizedStrings buildImportLocalizedStrings(AppLanguage language, const QStringList& expenseCategoryNames,
                                                   const QStringList& incomeCategoryNames) {
    const auto pick = [language](const char* ko, const char* ja, const char* en) {
        return Texts3{QString::fromUtf8(ko), QString::fromUtf8(ja), QString::fromUtf8(en)}.in(language);
    };
    const QDate today = Clock::current().today();
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString expenseCategory = expenseCategoryNames.value(0, pick("식비", "食費", "Food"));
    const QString secondCategory = expenseCategoryNames.value(1, expenseCategory);
    const QString incomeCategory = incomeCategoryNames.value(0, pick("급여", "給与", "Salary"));

    ImportLocalizedStrings strings;
    strings.expenseSheetName = pick("지출내역", "支出一覧", "Expenses");
    strings.expenseColumns = {pick("날짜", "日付", "Date"), pick("금액", "金額", "Amount"), pick("카테고리", "カテゴリー", "Category"),
                              pick("사용처", "利用先", "Store"), pick("메모", "メモ", "Memo")};
    strings.expenseExamples[0] = {date, QStringLiteral("12500"), expenseCategory, pick("마트", "スーパー", "Grocery store"),
                                  pick("장보기", "買い物", "Groceries")};
    strings.expenseExamples[1] = {yesterday + QStringLiteral(" 12:30"), QStringLiteral("8000"), secondCategory,
                                  pick("식당", "レストラン", "Restaurant"), QString()};
    strings.incomeSheetName = pick("수입내역", "収入一覧", "Income");
    strings.incomeColumns = {strings.expenseColumns[0], strings.expenseColumns[1], strings.expenseColumns[2],
                             pick("수입처", "収入元", "Source"), strings.expenseColumns[4]};
    strings.incomeExample = {date, QStringLiteral("3000000"), incomeCategory, pick("회사", "会社", "Employer"), QString()};
    strings.guideSheetName = pick("사용안내", "使い方ガイド", "Guide");
    strings.guideLines = {
        pick("지출은 '지출내역' 시트, 수입은 '수입내역' 시트에 한 줄에 하나씩 입력하세요.",
             "支出は「支出一覧」シート、収入は「収入一覧」シートに1行に1件ずつ入力してください。",
             "Enter one expense per row on the 'Expenses' sheet and one income per row on the 'Income' sheet."),
        pick("첫 줄은 제목이며 읽지 않습니다. 노란색 예시 줄은 지우고 입력하세요.",
             "1行目は見出しで、読み込まれません。黄色の例の行は消してから入力してください。",
             "The first row is a header and is not read. Delete the yellow example rows before entering yours."),
        pick("날짜: yyyy-MM-dd 또는 yyyy.MM.dd HH:mm (예: 2025-01-15, 2025.01.15 10:30)",
             "日付: yyyy-MM-dd または yyyy.MM.dd HH:mm (例: 2025-01-15、2025.01.15 10:30)",
             "Date: yyyy-MM-dd or yyyy.MM.dd HH:mm (e.g. 2025-01-15, 2025.01.15 10:30)"),
        pick("금액: 숫자만 입력하세요 (예: 12500). 쉼표와 통화 기호는 무시됩니다.",
             "金額: 数字で入力してください (例: 12500)。カンマと通貨記号は無視されます。",
             "Amount: a number (e.g. 12500 or 12.50); commas and currency signs are ignored."),
        pick("카테고리: 아래 이름 중 하나를 그대로 입력하세요. 없는 이름은 가져온 뒤 선택할 수 있습니다.",
             "カテゴリー: 下の名前のいずれかをそのまま入力してください。ない名前は取り込み後に選べます。",
             "Category: one of the names below, exactly as written; others can be chosen after the import."),
    };
    if (!expenseCategoryNames.isEmpty())
        strings.guideLines.append(pick("지출 카테고리: ", "支出カテゴリー: ", "Expense categories: ") +
                                  expenseCategoryNames.join(QStringLiteral(", ")));
    if (!incomeCategoryNames.isEmpty())
        strings.guideLines.append(pick("수입 카테고리: ", "収入カテゴリー: ", "Income categories: ") +
                                  incomeCategoryNames.join(QStringLiteral(", ")));
    return strings;
}

}  // namespace quillet
