/*
 * Builds the preview's texts by joining counts and the sheet name into Korean, Japanese and
 * English wording, from which tr3() gives one. The whole text is written out per language because
 * word order, counters and quotation marks differ. The functions keep no state, so the order of
 * calls does not matter, and a text already set on a widget changes only when its function is
 * called again.
 */
#include "features/spreadsheet/presentation/smart_import_preview_texts.h"

#include "l10n/app_language.h"

namespace quillet::smart_import_preview_texts {

namespace {

// Plain digits without grouping, whatever the locale: 1234 gives "1234".
QString n(int value) { return QString::number(value); }

}  // namespace

QString title() {
    return tr3(QStringLiteral("가져오기 미리보기"), QStringLiteral("インポートのプレビュー"), QStringLiteral("Import preview"));
}

// The sheet name is joined in and not passed through arg(), so a name that contains "%1" shows
// unchanged.
QString sourceLine(const QString& sheet, bool fromCache) {
    if (fromCache)
        return tr3(QStringLiteral("'") + sheet + QStringLiteral("' 시트 · 저장된 형식"),
                   QStringLiteral("「") + sheet + QStringLiteral("」シート · 保存された形式"),
                   QStringLiteral("'") + sheet + QStringLiteral("' sheet · saved format"));
    return tr3(QStringLiteral("'") + sheet + QStringLiteral("' 시트 · AI 분석"),
               QStringLiteral("「") + sheet + QStringLiteral("」シート · AI分析"),
               QStringLiteral("'") + sheet + QStringLiteral("' sheet · AI analysis"));
}

// Zero counts are written out too: 12 and 0 give "Expenses 12 · Income 0".
QString countsChip(int expenses, int incomes) {
    return tr3(QStringLiteral("지출 ") + n(expenses) + QStringLiteral("건 · 수입 ") + n(incomes) + QStringLiteral("건"),
               QStringLiteral("支出 ") + n(expenses) + QStringLiteral("件 · 収入 ") + n(incomes) + QStringLiteral("件"),
               QStringLiteral("Expenses ") + n(expenses) + QStringLiteral(" · Income ") + n(incomes));
}

QString leftOutChip(int count) {
    return tr3(QStringLiteral("건너뜀 ") + n(count) + QStringLiteral("건"), QStringLiteral("スキップ ") + n(count) + QStringLiteral("件"),
               n(count) + QStringLiteral(" skipped"));
}

QString incomeBadge() { return tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")); }

// Takes the number of entries not shown, not the total: 12 entries with 5 rows gives "and 7 more".
QString moreLine(int more) {
    return tr3(QStringLiteral("외 ") + n(more) + QStringLiteral("건 더"), QStringLiteral("ほか") + n(more) + QStringLiteral("件"),
               QStringLiteral("and ") + n(more) + QStringLiteral(" more"));
}

// A count of 2 gives "Category matching (2 to check)".
QString matchingHeading(int unmapped) {
    return tr3(QStringLiteral("카테고리 연결 (") + n(unmapped) + QStringLiteral("개 확인 필요)"),
               QStringLiteral("カテゴリの紐づけ（") + n(unmapped) + QStringLiteral("件を確認）"),
               QStringLiteral("Category matching (") + n(unmapped) + QStringLiteral(" to check)"));
}

QString cancel() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }

// Needed both when the page is built and when renderContent() sets the text outside a save.
QString importButton(int total) {
    return tr3(n(total) + QStringLiteral("건 가져오기"), n(total) + QStringLiteral("件をインポート"),
               QStringLiteral("Import ") + n(total) + QStringLiteral(" items"));
}

QString close() { return tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")); }

}  // namespace quillet::smart_import_preview_texts
