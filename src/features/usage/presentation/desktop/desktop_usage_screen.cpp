/*
 * Shows the usage figures on two cards, with a bonus card and a watch-ad button when ad rewards
 * are on. loadUsage and handleWatchAd start asynchronous work, change the usage and the loading
 * flags, and call render, which sets the widgets from those fields. The first load starts when the
 * page is first shown. Callbacks and coroutines may end after the page is closed, so they hold a
 * QPointer and test it before touching the page.
 */
#include "features/usage/presentation/desktop/desktop_usage_screen.h"

#include "base/fire_and_forget.h"
#include "features/usage/presentation/widgets/ad_bonus_card.h"
#include "features/usage/presentation/widgets/usage_card.h"
#include "l10n/app_language.h"
#include "services/usage/ad_service.h"
#include "services/usage/app_config_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/progress_spinner.h"
#include "widgets/refresh_tool_button.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kUsageColumnWidth = 560;
const QColor kDailyUsageColour{0x3B, 0x82, 0xF6};
const QColor kMonthlyUsageColour{0x8B, 0x5C, 0xF6};
const QColor kWatchAdColour{0xF9, 0x73, 0x16};

QString watchAdText() {
    return tr3(QStringLiteral("광고 보고 충전하기"), QStringLiteral("広告を見てチャージする"), QStringLiteral("Watch ad to recharge"));
}

QString adLoadingText() {
    return tr3(QStringLiteral("광고 로딩 중..."), QStringLiteral("広告読み込み中..."), QStringLiteral("Loading ad..."));
}

QString adCaptionText(int perWatch) {
    const QString n = QString::number(perWatch);
    return tr3(QStringLiteral("광고 1회 시청 시 +") + n + QStringLiteral("회 충전"), QStringLiteral("広告1回視聴で+") + n + QStringLiteral("回チャージ"),
               QStringLiteral("+") + n + QStringLiteral(" per ad watched"));
}

QString adNotReadyText() {
    return tr3(QStringLiteral("광고를 불러오는 중이에요. 잠시 후 다시 시도해주세요."),
               QStringLiteral("広告を読み込んでいます。しばらくしてからもう一度お試しください。"),
               QStringLiteral("Loading ad. Please try again shortly."));
}

QString adFailedText() {
    return tr3(QStringLiteral("광고 재생에 실패했어요. 다시 시도해주세요."), QStringLiteral("広告の再生に失敗しました。もう一度お試しください。"),
               QStringLiteral("Ad playback failed. Please try again."));
}

QString chargedText(int granted) {
    const QString g = QString::number(granted);
    return tr3(QStringLiteral("+") + g + QStringLiteral("회 충전 완료!"), QStringLiteral("+") + g + QStringLiteral("回チャージ完了！"),
               QStringLiteral("+") + g + QStringLiteral(" uses charged!"));
}

QString bonusFailedText() {
    return tr3(QStringLiteral("보너스 충전에 실패했어요. 다시 시도해주세요."), QStringLiteral("ボーナスチャージに失敗しました。もう一度お試しください。"),
               QStringLiteral("Bonus recharge failed. Please try again."));
}

// A missing configuration counts as ads switched off.
bool adRewardsShown(const RateLimitInfo& usage) { return usage.adRewardConfig && usage.adRewardConfig->adRewardEnabled; }

}  // namespace

DesktopUsageScreen::DesktopUsageScreen(const QVariantMap&, QWidget* parent)
    : DesktopUsageScreen(AppConfigService::instance(), AdService::instance(), parent) {}

DesktopUsageScreen::DesktopUsageScreen(AppConfigService& config, const AdService& ads, QWidget* parent)
    : QWidget(parent), _config(config), _ads(ads) {
    setObjectName(QStringLiteral("DesktopUsageScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // Lets the page itself take keyboard focus, so that F5 reaches keyPressEvent even when no
    // child has it.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);

    auto* header = new PageHeader(tr3(QStringLiteral("AI 분석 사용량"), QStringLiteral("AI分析使用量"), QStringLiteral("AI Analysis Usage")), this);
    _refresh = refreshToolButton(QStringLiteral("usageRefreshButton"), header);
    connect(_refresh, &QToolButton::clicked, this, &DesktopUsageScreen::loadUsage);
    header->addAction(_refresh);
    layout->addWidget(header);

    auto* body = new QWidget(this);
    // render picks pages by index: the spinner is added first and is 0, the cards are 1.
    _stack = new QStackedLayout(body);
    auto* loadingPage = new QWidget(body);
    auto* loadingBox = new QVBoxLayout(loadingPage);
    auto* spinner = new ProgressSpinner(36, loadingPage);
    spinner->setObjectName(QStringLiteral("usageLoading"));
    loadingBox->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(loadingPage);

    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("usageList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 8, 0, 24);
    auto* columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(kUsageColumnWidth);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Centres the column. On a page 1000 pixels wide it stops at its maximum of 560 and the two
    // stretches share the rest, about 220 each. On one 510 wide the weights 1, 100 and 1 give the
    // column about 500, so nearly all the width goes to it.
    centring->addStretch(1);
    centring->addWidget(columnWidget, 100);
    centring->addStretch(1);

    _daily = new UsageCard(tr3(QStringLiteral("오늘 사용량"), QStringLiteral("今日の使用量"), QStringLiteral("Today's Usage")),
                           QStringLiteral("calendar_today"), kDailyUsageColour, columnWidget);
    _daily->setObjectName(QStringLiteral("usageDailyCard"));
    _monthly = new UsageCard(tr3(QStringLiteral("이번 달 사용량"), QStringLiteral("今月の使用量"), QStringLiteral("Monthly Usage")),
                             QStringLiteral("calendar_month"), kMonthlyUsageColour, columnWidget);
    _monthly->setObjectName(QStringLiteral("usageMonthlyCard"));
    _bonus = new AdBonusCard(columnWidget);
    _watchAd = new QPushButton(columnWidget);
    _watchAd->setObjectName(QStringLiteral("usageWatchAdButton"));
    _watchAd->setCursor(Qt::PointingHandCursor);
    _watchAd->setMinimumHeight(48);
    _watchAd->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; font-size: 15px; "
                                           "font-weight: 600; padding: 0 16px; } QPushButton:disabled { background: %2; }")
                                .arg(kWatchAdColour.name(), cssColour(QColor(kWatchAdColour.red(), kWatchAdColour.green(), kWatchAdColour.blue(), 150))));
    // The button has no text of its own. Its content is laid out as child widgets, so that a
    // spinner can take the icon's place.
    auto* buttonRow = new QHBoxLayout(_watchAd);
    buttonRow->setContentsMargins(16, 0, 16, 0);
    buttonRow->setSpacing(8);
    _adSpinner = new ProgressSpinner(18, _watchAd);
    _adSpinner->setColour(Qt::white);
    _watchAdIcon = new QLabel(IconFont::glyph(QStringLiteral("play_arrow")), _watchAd);
    _watchAdIcon->setFont(IconFont::font(22));
    _watchAdLabel = new QLabel(_watchAd);
    _watchAdLabel->setObjectName(QStringLiteral("usageWatchAdLabel"));
    for (QLabel* label : {_watchAdIcon, _watchAdLabel}) {
        // The mouse acts on the button as if the labels were not there.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 15px; font-weight: 600;"));
    }
    buttonRow->addStretch(1);
    buttonRow->addWidget(_adSpinner);
    buttonRow->addWidget(_watchAdIcon);
    buttonRow->addWidget(_watchAdLabel);
    buttonRow->addStretch(1);
    connect(_watchAd, &QPushButton::clicked, this, &DesktopUsageScreen::handleWatchAd);
    _caption = new QLabel(columnWidget);
    _caption->setObjectName(QStringLiteral("usageAdCaption"));
    _caption->setAlignment(Qt::AlignCenter);
    _caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::of(this).textHint.name()));
    column->addWidget(_daily);
    column->addWidget(_monthly);
    column->addWidget(_bonus);
    column->addWidget(_watchAd);
    column->addWidget(_caption);
    column->addStretch(1);
    scroll->setWidget(page);
    _stack->addWidget(scroll);
    layout->addWidget(body, 1);
    // Puts the widgets in step with the initial fields: _loading starts true, so the spinner page
    // is up before the first show.
    render();
}

void DesktopUsageScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page reappears, for example after being hidden; only the
    // first one loads.
    if (_shownOnce) return;
    _shownOnce = true;
    loadUsage();
}

void DesktopUsageScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        loadUsage();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reloads the figures while the old ones stay in _usage. Calls may overlap: each takes the next
// generation number, and only the newest may store its answer. If F5 is pressed twice, giving
// requests 1 and 2, the answer to 1 is dropped even if it comes last, and _loading stays true
// until 2 ends.
void DesktopUsageScreen::loadUsage() {
    _loading = true;
    render();
    const int generation = ++_loadGeneration;
    QPointer<DesktopUsageScreen> self(this);
    // The page goes in as a QPointer and may vanish meanwhile; config is a plain reference and
    // must outlive the request. Both are parameters, not captures, because the lambda object is
    // gone once this statement ends.
    fireAndForget([](QPointer<DesktopUsageScreen> self, AppConfigService& config, int generation) -> QCoro::Task<> {
        std::optional<RateLimitInfo> answer;
        try {
            answer = co_await config.fetchCurrentUsage(/*forceRefresh=*/true);
        } catch (...) {
            // The service answers from its memory when the backend fails;
            // only its own failure lands here, and the figures shown stay.
        }
        // A closed page drops the answer; so does an older request.
        if (!self || generation != self->_loadGeneration) co_return;
        // Without an answer the earlier figures stay, or the defaults if there were none. Loading
        // still ends and _loadedOnce is set, so the cards replace the spinner after a failed first
        // load too.
        if (answer) self->_usage = *answer;
        self->_loading = false;
        self->_loadedOnce = true;
        self->render();
    }(self, _config, generation), QStringLiteral("DesktopUsageScreen"));
}

// Runs one ad at a time. The three callbacks each bring _adLoading back to false: the first does
// just that, the second also reports a failed playback, and the third asks the service for the
// bonus first and clears the flag when the answer is in.
void DesktopUsageScreen::handleWatchAd() {
    // Guards direct calls too, since this method is public and a disabled button stops only
    // clicks.
    if (_adLoading) return;
    if (!_ads.isRewardedAdReady()) {
        showSnack(adNotReadyText());
        return;
    }
    _adLoading = true;
    render();
    QPointer<DesktopUsageScreen> self(this);
    _ads.showRewardedAd(
        [self] {
            if (!self) return;
            self->_adLoading = false;
            self->render();
        },
        [self] {
            if (!self) return;
            self->_adLoading = false;
            self->render();
            self->showSnack(adFailedText());
        },
        [self, &config = _config] {
            fireAndForget([](QPointer<DesktopUsageScreen> self, AppConfigService& config) -> QCoro::Task<> {
                std::optional<AdBonusResult> result;
                try {
                    result = co_await config.grantAdBonus();
                } catch (...) {
                }
                if (!self) co_return;
                self->_adLoading = false;
                if (!result) {
                    self->render();
                    self->showSnack(bonusFailedText());
                    co_return;
                }
                // The answer carries the new figures, so no reload is needed. They are taken over
                // even when success is false; only the message differs.
                self->_usage = result->updatedInfo;
                self->render();
                self->showSnack(result->success ? chargedText(result->bonusGranted) : bonusFailedText());
            }(self, config), QStringLiteral("DesktopUsageScreen"));
        });
}

// Sets the widgets from the current fields; whoever changes the usage or a loading flag has to
// call it afterwards.
void DesktopUsageScreen::render() {
    // The cards stay on screen while a refresh runs; only the first load
    // shows the progress circle.
    _stack->setCurrentIndex(_loading && !_loadedOnce ? 0 : 1);
    _refresh->setEnabled(!_loading);
    const RateLimitInfo usage = _usage.value_or(RateLimitInfo::defaults());
    _daily->setFigures({usage.dailyCount, usage.dailyLimit, usage.dailyAdBonus, usage.dailyRemaining});
    _monthly->setFigures({usage.monthlyCount, usage.monthlyLimit, usage.monthlyAdBonus, usage.monthlyRemaining});
    // _usage is tested as well, so the default figures alone never bring up the ad widgets.
    const bool ads = _usage && adRewardsShown(usage);
    _bonus->setVisible(ads);
    _watchAd->setVisible(ads);
    _caption->setVisible(ads);
    // With the ad widgets hidden there is nothing left to fill in, and adRewardConfig may be
    // empty, so it must not be read below.
    if (!ads) return;
    const int perWatch = usage.adRewardConfig->bonusPerWatch;
    _bonus->setBonuses(perWatch, usage.dailyAdBonus, usage.monthlyAdBonus);
    _caption->setText(adCaptionText(perWatch));
    _watchAd->setEnabled(!_adLoading);
    _watchAdLabel->setText(_adLoading ? adLoadingText() : watchAdText());
    // Assistive tools would find no name on the button, because its text sits in a child label.
    _watchAd->setAccessibleName(_watchAdLabel->text());
    _adSpinner->setVisible(_adLoading);
    _watchAdIcon->setVisible(!_adLoading);
}

void DesktopUsageScreen::showSnack(const QString& text) { SnackMessage::of(this)->showMessage(text); }

}  // namespace quillet
