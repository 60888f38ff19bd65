/*
 * Fills the help page from a fixed table of questions and answers. The constructor lays out, from
 * top to bottom, a heading, one FaqItem for each table entry and a closing box that says where to
 * ask further. The texts are picked for the current language while the page is built, and nothing
 * here sets them again, so a page that is already open keeps the strings it started with. New or
 * changed help text belongs in the table; the constructor's loop needs no change for it.
 */
#include "features/settings/presentation/desktop/desktop_help_screen.h"

#include "features/settings/presentation/desktop/faq_item.h"
#include "features/settings/presentation/desktop/settings_info_box.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"
#include "widgets/titled_page_column.h"

#include <QVBoxLayout>

#include <array>

namespace quillet {

namespace {

// One question with its answer, each held in all three languages, so the choice of language can
// wait until the page is built.
struct FaqEntry {
    Texts3 question;
    Texts3 answer;
};

// The entries name More-tab items of the product as a whole; some of them
// belong to the mobile edition only.
const std::array<FaqEntry, 9>& faqEntries() {
    // The array size must match the number of entries: a tenth would not compile, while only eight
    // would leave a default-made entry at the end, which the page would still show as an item.
    // Each text is given in the order Korean, Japanese, English. Long texts are split into
    // adjacent literals that the compiler joins with nothing between them, so a Korean or English
    // piece needs its own trailing space: "or pick " and "a receipt photo" join as "or pick a
    // receipt photo". The dark mode answer quotes the title of the display settings page in each
    // language, so a new title there needs a change here.
    static const std::array<FaqEntry, 9> entries{{
        {{QStringLiteral("영수증은 어떻게 스캔하나요?"), QStringLiteral("レシートはどうやってスキャンしますか？"),
          QStringLiteral("How do I scan a receipt?")},
         {QStringLiteral("홈 화면 오른쪽 아래의 촬영 버튼을 눌러 영수증을 찍거나 갤러리에서 영수증 사진을 선택하세요. "
                         "AI가 금액과 가게 이름을 읽어 줍니다."),
          QStringLiteral("ホーム画面右下の撮影ボタンを押してレシートを撮影するか、ギャラリーからレシートの写真を選んでください。"
                         "AIが金額と店名を読み取ります。"),
          QStringLiteral("Press the capture button at the bottom right of the home screen to photograph a receipt, or pick "
                         "a receipt photo from your gallery. The AI reads the amount and the store name for you.")}},
        {{QStringLiteral("예산은 어떻게 설정하나요?"), QStringLiteral("予算はどうやって設定しますか？"),
          QStringLiteral("How do I set a budget?")},
         {QStringLiteral("더보기 탭에서 \"예산 관리\"를 눌러 월 예산을 설정하세요. 수입, 고정 지출, 월 예산을 입력하면 남은 예산이 "
                         "자동으로 계산됩니다. 지난달 지출을 바탕으로 한 예산 추천도 받을 수 있어요."),
          QStringLiteral("その他タブで「予算管理」をタップして月の予算を設定してください。収入、固定費、月の予算を入力すると、"
                         "残りの予算が自動で計算されます。先月の支出に基づく予算のおすすめも受けられます。"),
          QStringLiteral("Go to More tab and tap \"Budget Management\" to set your monthly budget. Enter your income, fixed "
                         "expenses, and monthly budget, and the remaining budget will be calculated automatically. You can "
                         "also get a budget recommendation based on last month's spending.")}},
        {{QStringLiteral("무지출 챌린지란 무엇인가요?"), QStringLiteral("無支出チャレンジとは何ですか？"),
          QStringLiteral("What is the No-Spend Challenge?")},
         {QStringLiteral("돈을 쓰지 않은 날이 무지출 데이로 기록되어 달력과 통계에서 볼 수 있어요. 작은 절약 습관을 만드는 방법입니다."),
          QStringLiteral("お金を使わなかった日が無支出デーとして記録され、カレンダーと統計で確認できます。小さな節約習慣を作る方法です。"),
          QStringLiteral("Days without spending are recorded as no-spend days, which you can see on the calendar and in the "
                         "statistics. It is a way to build small saving habits.")}},
        {{QStringLiteral("고정 지출이란 무엇인가요?"), QStringLiteral("固定費とは何ですか？"),
          QStringLiteral("What are fixed expenses?")},
         {QStringLiteral("월세, 보험료, 구독료처럼 매달 나가는 지출을 고정 지출로 등록하면 매월 1일에 자동으로 입력됩니다. "
                         "더보기 탭의 \"고정 지출\"에서 관리하세요."),
          QStringLiteral("家賃、保険料、サブスクなど毎月の支出を固定費として登録すると、毎月1日に自動で入力されます。"
                         "その他タブの「固定費」で管理できます。"),
          QStringLiteral("Register recurring monthly expenses such as rent, insurance or subscriptions as fixed expenses and "
                         "they are entered automatically on the 1st of each month. Manage them under \"Fixed Expenses\" in "
                         "the More tab.")}},
        {{QStringLiteral("카테고리는 어떻게 관리하나요?"), QStringLiteral("カテゴリーはどうやって管理しますか？"),
          QStringLiteral("How do I manage categories?")},
         {QStringLiteral("더보기 탭의 \"카테고리\"에서 지출 카테고리를 추가, 수정, 삭제할 수 있어요. 아이콘과 색상도 자유롭게 고를 수 있습니다."),
          QStringLiteral("その他タブの「カテゴリー」で支出カテゴリーを追加・編集・削除できます。アイコンと色も自由に選べます。"),
          QStringLiteral("In the More tab, \"Categories\" lets you add, edit and delete expense categories, with a free choice "
                         "of icon and colour.")}},
        {{QStringLiteral("데이터 백업은 어떻게 하나요?"), QStringLiteral("データバックアップはどうやってしますか？"),
          QStringLiteral("How do I back up my data?")},
         {QStringLiteral("더보기 탭의 \"데이터 관리\"에서 데이터를 백업하거나 복원할 수 있어요."),
          QStringLiteral("その他タブの「データ管理」でデータをバックアップまたは復元できます。"),
          QStringLiteral("In the More tab, \"Data Management\" backs up or restores your data.")}},
        {{QStringLiteral("알림이 오지 않아요"), QStringLiteral("通知が届きません"), QStringLiteral("I'm not receiving notifications")},
         {QStringLiteral("더보기 탭의 \"알림 설정\"을 확인하세요. 예산 알림, 무지출 응원, 리마인더를 각각 켜고 끌 수 있어요. "
                         "기기의 알림 권한도 확인해 주세요."),
          QStringLiteral("その他タブの「通知設定」を確認してください。予算アラート、無支出の応援、リマインダーをそれぞれオン・オフできます。"
                         "端末の通知権限もご確認ください。"),
          QStringLiteral("Check \"Notification Settings\" in the More tab: budget alerts, no-spend encouragement and reminders "
                         "can each be switched on or off. Please also check the device's notification permission.")}},
        {{QStringLiteral("자동등록은 무엇인가요? (Android)"), QStringLiteral("自動登録とは何ですか？（Android）"),
          QStringLiteral("What is Auto Register? (Android)")},
         {QStringLiteral("Android에서는 카드 결제 알림을 읽어 지출을 자동으로 기록해요. 더보기 탭의 \"자동등록\"에서 설정하며, "
                         "알림 접근 권한이 필요합니다."),
          QStringLiteral("Androidではカード決済の通知を読み取って支出を自動で記録します。その他タブの「自動登録」で設定でき、"
                         "通知へのアクセス権限が必要です。"),
          QStringLiteral("On Android, card payment notifications are read to record expenses automatically. Set it up under "
                         "\"Auto Register\" in the More tab; it needs notification access permission.")}},
        {{QStringLiteral("다크 모드는 어떻게 설정하나요?"), QStringLiteral("ダークモードはどうやって設定しますか？"),
          QStringLiteral("How do I set dark mode?")},
         {QStringLiteral("더보기 탭의 \"화면 설정\"에서 테마를 바꿀 수 있어요. 시스템 설정을 따르거나 항상 라이트 또는 다크 모드로 둘 수 있습니다."),
          QStringLiteral("その他タブの「表示設定」でテーマを変更できます。システム設定に従うか、常にライトまたはダークにできます。"),
          QStringLiteral("In the More tab, \"Display Settings\" changes the theme: follow the system, or always light or "
                         "dark.")}},
    }};
    // The table is made on the first call and lives until the program ends, so the reference can
    // be held freely; later pages reuse the same strings.
    return entries;
}

}  // namespace

// Widgets are added strictly from top to bottom, so the order of the statements is the order on
// the page.
DesktopHelpScreen::DesktopHelpScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DesktopHelpScreen"));
    const TitledPageColumn frame = TitledPageColumn::build(
        this, tr3(QStringLiteral("도움말"), QStringLiteral("ヘルプ"), QStringLiteral("Help")), QStringLiteral("help_column"));
    // The page title above says Help; this smaller heading names only the question list that
    // follows it.
    frame.column->addWidget(plainLabel(tr3(QStringLiteral("자주 묻는 질문"), QStringLiteral("よくある質問"),
                                           QStringLiteral("Frequently Asked Questions")),
                                       QStringLiteral("help_heading"), this, 17, QFont::Bold));
    // Table order is display order: moving an entry in the table moves it on the page.
    for (const FaqEntry& entry : faqEntries()) {
        // The item receives finished strings, not the three-language texts, so it has no language
        // choice to make.
        auto* item = new FaqItem(entry.question.current(), entry.answer.current(), this);
        // The vector only points at the items; Qt's parent ownership deletes them. It follows
        // table order, so items()[0] is the receipt question and items()[8] the dark mode one.
        _items.push_back(item);
        frame.column->addWidget(item);
    }

    // Placed after the loop so that it stays below the last question however many entries the
    // table has. The line break in each text puts the question on one line and the pointer to App
    // Info on the next.
    frame.column->addWidget(settingsInfoBox(
        QStringLiteral("help_contact"), QStringLiteral("email"),
        tr3(QStringLiteral("추가 문의"), QStringLiteral("その他のお問い合わせ"), QStringLiteral("Additional Questions")),
        tr3(QStringLiteral("위 내용으로 해결되지 않는 문제가 있으신가요?\n앱 정보에서 개발자 이메일로 문의해주세요."),
            QStringLiteral("上記の内容で解決しない問題がありますか？\nアプリ情報から開発者メールでお問い合わせください。"),
            QStringLiteral("Still have questions?\nContact the developer via email in App Info.")),
        this));
    // Takes up the spare height, so the questions stay together at the top of a tall window.
    frame.column->addStretch(1);
}

}  // namespace quillet
