/*
 * Fills one struct with the import texts in the language of the localisation object. Fixed texts
 * are picked once, while the struct is built; texts that need a row, a count or an error become
 * functions that hold the shared localisation object and pick when called. The variants go to pick
 * in the order Korean, Japanese, English. The guide needs the income sheet's name and the income
 * headers reuse the expense headers, so the order of assignments in the builder matters.
 */
#include "features/spreadsheet/domain/import_localized_strings.h"

#include "l10n/app_localizations.h"

namespace quillet {

namespace {

using Localisation = std::shared_ptr<const AppLocalizations>;

// A text function of one number: the text before and after it per language.
std::function<QString(int)> importNumberText(const Localisation& localisation, const char* koBefore,
                                             const char* koAfter, const char* jaBefore, const char* jaAfter,
                                             const char* enBefore, const char* enAfter) {
    // The lambda copies the shared pointer, which keeps the localisation object alive as long as
    // the function exists. The six texts are kept as bare pointers, so callers must pass string
    // literals or other text that outlives the function.
    return [localisation, koBefore, koAfter, jaBefore, jaAfter, enBefore, enAfter](int number) {
        const QString digits = QString::number(number);
        const auto around = [&digits](const char* before, const char* after) -> QString {
            return QString::fromUtf8(before) + digits + QString::fromUtf8(after);
        };
        // The three variants are put together first, then pick returns one. In English, 5 between
        // "Skipped " and " items that already exist" gives "Skipped 5 items that already exist".
        return localisation->pick({around(koBefore, koAfter), around(jaBefore, jaAfter), around(enBefore, enAfter)});
    };
}

// A row message: "12행: …", "12行目: …", "Row 12: …".
std::function<QString(int)> importRowText(const Localisation& localisation, const char* ko, const char* ja,
                                          const char* en) {
    // Same lifetime rule as in importNumberText: the pointers must stay valid, which the literals
    // passed by the builder do.
    return [localisation, ko, ja, en](int row) {
        const QString digits = QString::number(row);
        // The number is shown as given, so a caller that counts rows from 0 has to add its own
        // offset.
        return localisation->pick({digits + QStringLiteral("행: ") + QString::fromUtf8(ko),
                                   digits + QStringLiteral("行目: ") + QString::fromUtf8(ja),
                                   QStringLiteral("Row ") + digits + QStringLiteral(": ") + QString::fromUtf8(en)});
    };
}

// Lists the guide in display order, with empty strings as blank lines. Step 1 spells out the
// expense sheet's name and the category note spells out the default category, so these literals
// must change together with importSheetExpenses and importDefaultCategory. The income sheet's name
// is passed in instead.
QStringList importGuideLinesFor(const AppLocalizations& l, const QString& sheetIncome, const QStringList& expenseNames,
                                const QStringList& incomeNames) {
    // The names Food and Rent come out as "Food / Rent"; an empty list adds no text to its line.
    const QString separator = QStringLiteral(" / ");
    return {
        l.pick("=== 사용 안내 ===", "=== 使い方ガイド ===", "=== Usage Guide ==="),
        QString(),
        l.pick("1. \"지출내역\" 시트의 노란색 예시 데이터를 삭제하세요",
                   "1. 「支出一覧」シートの黄色い例データを削除してください",
                   "1. Delete the yellow example data in the \"Expenses\" sheet"),
        l.pick("2. 본인의 지출 데이터를 입력하세요", "2. ご自身の支出データを入力してください",
                   "2. Enter your expense data"),
        QString(),
        l.pick("[필수] 날짜: YYYY-MM-DD 또는 YYYY.MM.DD 또는 YYYY/MM/DD",
                   "[必須] 日付: YYYY-MM-DD または YYYY.MM.DD または YYYY/MM/DD",
                   "[Required] Date: YYYY-MM-DD or YYYY.MM.DD or YYYY/MM/DD"),
        l.pick("[필수] 금액: 숫자만 입력 (예: 15000)", "[必須] 金額: 数字のみ入力 (例: 15000)",
                   "[Required] Amount: Numbers only (e.g., 15000)"),
        importGuideCategoryFormat(l, expenseNames.join(separator)),
        l.pick("         (생략하면 \"기타\"로 저장됩니다)", "         (省略すると「その他」で保存されます)",
                   "         (Left blank defaults to \"Other\")"),
        l.pick("[선택] 사용처: 생략하면 카테고리명으로 저장됩니다",
                   "[任意] 利用先: 省略するとカテゴリー名で保存されます",
                   "[Optional] Store: Left blank defaults to category name"),
        l.pick("[선택] 메모: 생략 가능", "[任意] メモ: 省略可能", "[Optional] Memo: Can be left blank"),
        QString(),
        importGuideIncomeSheet(l, sheetIncome),
        importGuideIncomeCategory(l, incomeNames.join(separator)),
        QString(),
        l.pick("3. 파일을 저장하고 앱에서 \"데이터 가져오기\"를 선택하세요",
                   "3. ファイルを保存してアプリで「データインポート」を選択してください",
                   "3. Save the file and select \"Import Data\" in the app"),
    };
}

}  // namespace

QString importGuideCategoryFormat(const AppLocalizations& localisation, const QString& categories) {
    return localisation.pick("[선택] 카테고리: ", "[任意] カテゴリー: ", "[Optional] Category: ") + categories;
}

// The variants are concatenated and use no numbered placeholders, so a sheet name with a percent
// sign goes in unchanged. The columns named in brackets follow the order of importIncomeHeaders.
QString importGuideIncomeSheet(const AppLocalizations& localisation, const QString& incomeSheet) {
    return localisation.pick(
        {QStringLiteral("수입은 '") + incomeSheet + QStringLiteral("' 시트에 입력하세요 (형식 동일: 날짜/금액/카테고리/수입처/메모)"),
         QStringLiteral("収入は「") + incomeSheet +
             QStringLiteral("」シートに入力してください（形式は同じ: 日付/金額/カテゴリ/収入源/メモ）"),
         QStringLiteral("Enter income in the '") + incomeSheet +
             QStringLiteral("' sheet (same format: date/amount/category/source/memo)")});
}

// The note after the names covers names outside the list, while the note on the expense categories
// covers a cell left blank.
QString importGuideIncomeCategory(const AppLocalizations& localisation, const QString& incomeCategories) {
    return localisation.pick(
        {QStringLiteral("수입 카테고리: ") + incomeCategories + QStringLiteral(" (목록에 없는 이름은 미분류로 저장)"),
         QStringLiteral("収入カテゴリ: ") + incomeCategories + QStringLiteral("（リストにない名前は未分類として保存）"),
         QStringLiteral("Income categories: ") + incomeCategories +
             QStringLiteral(" (unlisted names are saved as uncategorized)")});
}

ImportLocalizedStrings buildImportLocalizedStrings(std::shared_ptr<const AppLocalizations> localisation,
                                                   const QStringList& expenseCategoryNames,
                                                   const QStringList& incomeCategoryNames) {
    // Dereferenced without a check, so localisation must not be null. This reference serves the
    // texts picked right away; the functions below capture the shared pointer, as a plain
    // reference would not keep the object alive.
    const AppLocalizations& l = *localisation;
    ImportLocalizedStrings s;
    s.importSheetExpenses = l.pick("지출내역", "支出一覧", "Expenses");
    // Positions carry meaning: importIncomeHeaders below takes elements 0, 1, 2 and 4 from this
    // list.
    s.importExpenseHeaders = {l.pick("날짜", "日付", "Date"), l.pick("금액", "金額", "Amount"),
                              l.pick("카테고리", "カテゴリー", "Category"),
                              l.pick("사용처", "利用先", "Store"), l.pick("메모", "メモ", "Memo")};
    s.importSheetGuide = l.pick("사용안내", "使い方ガイド", "Guide");
    s.importSheetIncome = l.pick("수입내역", "収入一覧", "Income");
    // Must come after importSheetIncome is set, or the guide would name an empty sheet.
    s.importGuideLines = importGuideLinesFor(l, s.importSheetIncome, expenseCategoryNames, incomeCategoryNames);
    s.importDefaultCategory = l.pick("기타", "その他", "Other");
    s.importErrorFileNotFound = l.pick("파일을 찾을 수 없습니다", "ファイルが見つかりません", "File not found");
    s.importErrorNoData = l.pick("데이터가 없습니다", "データがありません", "No data available");
    s.importErrorSaveFailed = importRowText(localisation, "저장 실패", "保存失敗", "Save failed");
    s.importErrorParseFailed = importRowText(localisation, "파싱 오류", "解析エラー", "Parse error");
    // The year 2000 is written into the text and not passed in, so a different limit needs new
    // wording.
    s.importErrorDateTooOld = importRowText(localisation, "2000년 이전 날짜는 가져올 수 없습니다",
                                            "2000年より前の日付はインポートできません",
                                            "Dates before 2000 cannot be imported");
    s.importErrorDateFormatInvalid = importRowText(localisation, "날짜 형식을 인식할 수 없습니다 (예: 2025-01-15)",
                                                   "日付形式を認識できません（例: 2025-01-15）",
                                                   "Unrecognized date format (e.g. 2025-01-15)");
    s.importErrorAmountInvalid =
        importRowText(localisation, "금액이 올바르지 않습니다", "金額が正しくありません", "Invalid amount");
    s.importErrorNoImportableData = l.pick("가져올 수 있는 데이터가 없습니다",
                                               "インポートできるデータがありません", "No importable data found");
    s.importErrorGeneric = [localisation](const QString& error) {
        return localisation->pick({QStringLiteral("가져오기 실패: ") + error, QStringLiteral("インポート失敗: ") + error,
                                   QStringLiteral("Import failed: ") + error});
    };
    s.importErrorFileCreation = l.pick("파일 생성 실패", "ファイル作成失敗", "File creation failed");
    s.importErrorUnknown = l.pick("알 수 없는 오류", "不明なエラー", "Unknown error");
    // The arguments are the total, then the imported count; for 10 and 8 the English text reads
    // "Imported 8 of 10 records".
    s.importSummaryFormat = [localisation](int total, int imported) {
        const QString t = QString::number(total);
        const QString i = QString::number(imported);
        return localisation->pick({QStringLiteral("총 ") + t + QStringLiteral("건 중 ") + i + QStringLiteral("건 가져오기 완료"),
                                   QStringLiteral("全") + t + QStringLiteral("件中") + i + QStringLiteral("件インポート完了"),
                                   QStringLiteral("Imported ") + i + QStringLiteral(" of ") + t + QStringLiteral(" records")});
    };
    // English starts with the number, hence the empty text before it: 2 gives "2 data sheets were
    // not processed" and the advice.
    s.importWarningSheetsIgnored = importNumberText(
        localisation, "데이터 시트 ", "개는 처리되지 않았습니다. 시트별로 나눠 가져와 주세요", "データシート",
        "件は処理されませんでした。シートごとに分けてインポートしてください", "",
        " data sheets were not processed. Please import them one sheet at a time");
    // The limit is an argument, so the text follows whatever maximum the caller passes.
    s.importErrorTooManyRows = importNumberText(
        localisation, "한 번에 최대 ", "행까지 가져올 수 있어요. 파일을 기간별로 나눠 가져와 주세요",
        "一度にインポートできるのは最大", "行です。ファイルを期間ごとに分けてインポートしてください",
        "You can import up to ", " rows at a time. Please split the file by period");
    s.importInfoDuplicatesSkipped = importNumberText(localisation, "이미 있는 항목 ", "건은 건너뛰었어요",
                                                     "すでに存在する", "件はスキップしました", "Skipped ",
                                                     " items that already exist");
    s.importInfoDeletedSkipped = importNumberText(localisation, "삭제했던 항목 ", "건은 다시 가져오지 않았어요",
                                                  "削除済みの", "件は再取り込みしませんでした", "Didn't restore ",
                                                  " items you previously deleted");
    // Differs from the expense headers in element 3 alone, the source in place of the store, so
    // both sheets keep the same column positions.
    s.importIncomeHeaders = {s.importExpenseHeaders[0], s.importExpenseHeaders[1], s.importExpenseHeaders[2],
                             l.pick("수입처", "収入源", "Source"), s.importExpenseHeaders[4]};
    return s;
}

}  // namespace quillet
