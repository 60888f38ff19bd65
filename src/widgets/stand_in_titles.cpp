/*
 * Maps the class name of a screen to its title in three languages. The lookup takes the name
 * exactly as written, with case and any prefix, and returns a copy of the entry or a general
 * title, so a caller gets a text for every name.
 */
#include "widgets/stand_in_titles.h"

#include <QHash>

namespace quillet {

namespace {

// The order is Korean, Japanese, English, and the fields are filled by position, so swapped
// arguments would compile and show the wrong language. The bytes are read as UTF-8.
Texts3 t(const char* ko, const char* ja, const char* en) {
    return {QString::fromUtf8(ko), QString::fromUtf8(ja), QString::fromUtf8(en)};
}

const QHash<QString, Texts3>& titles() {
    // Built on the first call and kept until the program ends, which makes the returned reference
    // lasting. Should a key be listed twice, the later entry wins.
    static const QHash<QString, Texts3> table{
        {QStringLiteral("AnnouncementDetailScreen"), t("공지사항", "お知らせ", "Announcement")},
        {QStringLiteral("AnnouncementListScreen"), t("공지사항", "お知らせ", "Announcements")},
        {QStringLiteral("DesktopBatchQueueScreen"), t("영수증 일괄 분석", "レシート一括分析", "Receipt batch")},
        {QStringLiteral("DesktopBudgetReportWrapper"), t("예산 리포트", "予算レポート", "Budget report")},
        {QStringLiteral("DesktopBulkExpenseScreen"), t("지출 일괄 입력", "支出の一括入力", "Bulk expense entry")},
        {QStringLiteral("DesktopCalendarScreen"), t("캘린더", "カレンダー", "Calendar")},
        {QStringLiteral("DesktopDashboardWrapper"), t("홈", "ホーム", "Home")},
        {QStringLiteral("DesktopDataManagementScreen"), t("데이터 관리", "データ管理", "Data management")},
        {QStringLiteral("DesktopExpenseEntryScreen"), t("지출 입력", "支出入力", "Add expense")},
        {QStringLiteral("DesktopExpenseWrapper"), t("지출 내역", "支出履歴", "Expenses")},
        {QStringLiteral("DesktopIncomeEntryScreen"), t("수입 입력", "収入入力", "Add income")},
        {QStringLiteral("DesktopUsageScreen"), t("사용량", "使用量", "Usage")},
        {QStringLiteral("ExpenseSearchScreen"), t("지출 검색", "支出検索", "Search expenses")},
        {QStringLiteral("ForceUpdateScreen"), t("업데이트 필요", "アップデートが必要です", "Update required")},
        {QStringLiteral("PaymentMethodManagementScreen"), t("결제 수단 관리", "支払い方法の管理", "Payment methods")},
        {QStringLiteral("SharedLedgerActivityScreen"), t("공유 가계부 활동", "共有家計簿のアクティビティ", "Shared ledger activity")},
        {QStringLiteral("SharedLedgerArchiveScreen"), t("보관된 공유 가계부", "アーカイブした共有家計簿", "Archived shared ledgers")},
        {QStringLiteral("SharedLedgerDetailScreen"), t("공유 가계부", "共有家計簿", "Shared ledger")},
        {QStringLiteral("SharedLedgerManagementScreen"), t("공유 가계부 관리", "共有家計簿の管理", "Manage shared ledgers")},
    };
    return table;
}

}  // namespace

Texts3 standInTitle(const QString& className) {
    // "ExpenseSearchScreen" gives "Search expenses" as its English text, while "ExpenseSearch" is
    // not a key and gives "Screen being built".
    return titles().value(className, t("준비 중인 화면", "準備中の画面", "Screen being built"));
}

}  // namespace quillet
