/*
 * Lists the entries of the More menu, each with an id, a label in three languages, an icon, a
 * colour and a route, and picks the number of grid columns. The list depends only on the inputs
 * passed in, so it has to be built again when one of them changes.
 */
#include "features/main/presentation/more_menu.h"

namespace quillet {

// Entries appear in the order they are pushed. Six are always there and two depend on the inputs,
// which gives six to eight in all.
std::vector<MoreMenuItem> moreMenuItems(const MoreMenuInputs& inputs) {
    std::vector<MoreMenuItem> items;
    items.push_back({QStringLiteral("payment_method"),
                     {QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment methods")},
                     QStringLiteral("credit_card"), QColor(0x3F, 0x51, 0xB5), QStringLiteral("/settings/payment-method")});
    items.push_back({QStringLiteral("category_budget"),
                     {QStringLiteral("카테고리별 예산"), QStringLiteral("カテゴリー別予算"), QStringLiteral("Budget by Category")},
                     QStringLiteral("category"), QColor(0x00, 0x96, 0x88), QStringLiteral("/settings/budget/category")});
    items.push_back({QStringLiteral("data"),
                     {QStringLiteral("데이터 관리"), QStringLiteral("データ管理"), QStringLiteral("Data Management")},
                     QStringLiteral("folder"), QColor(0x79, 0x55, 0x48), QStringLiteral("/settings/data")});
    items.push_back({QStringLiteral("display"),
                     {QStringLiteral("화면 설정"), QStringLiteral("表示設定"), QStringLiteral("Display Settings")},
                     QStringLiteral("display_settings"), QColor(0x9C, 0x27, 0xB0), QStringLiteral("/settings/display")});
    // The last value is the only one that varies inside an entry: it is true only while the More
    // tab is selected and there is an announcement badge.
    items.push_back({QStringLiteral("announcements"),
                     {QStringLiteral("공지·이벤트"), QStringLiteral("お知らせ・イベント"), QStringLiteral("Notices & Events")},
                     QStringLiteral("campaign"), QColor(0xF5, 0x9E, 0x0B), QStringLiteral("/announcements"),
                     inputs.moreTabSelected && inputs.announcementBadge});
    // A conditional entry is left out entirely, not disabled, so the ones after it move up one
    // place.
    if (inputs.rateLimitEnabled) {
        items.push_back({QStringLiteral("ai_usage"), {QStringLiteral("AI 분석"), QStringLiteral("AI分析"), QStringLiteral("AI Analysis")},
                         QStringLiteral("analytics"), QColor(0x00, 0xBC, 0xD4), QStringLiteral("/settings/usage")});
    }
    items.push_back({QStringLiteral("account_pc"),
                     {QStringLiteral("계정·PC"), QStringLiteral("アカウント·PC"), QStringLiteral("Account·PC")},
                     QStringLiteral("devices"), QColor(0x00, 0xB4, 0xB4), QStringLiteral("/settings/account")});
    if (inputs.showCurrencySelection) {
        items.push_back({QStringLiteral("currency"),
                         {QStringLiteral("통화 설정"), QStringLiteral("通貨設定"), QStringLiteral("Currency Settings")},
                         QStringLiteral("currency_exchange"), QColor(0xFF, 0xC1, 0x07), QStringLiteral("/settings/currency")});
    }
    return items;
}

// The limit itself still counts as narrow: 800 gives 4 columns and 801 gives 6. Eight entries then
// fill rows of 4 and 4, or of 6 and 2.
int moreMenuColumnCount(int gridWidth) { return gridWidth > 800 ? 6 : 4; }

}  // namespace quillet
