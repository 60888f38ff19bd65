/*
 * Lets the user pick one of a fixed set of currencies and stores the choice. A tile's click starts
 * onCurrencyChange, which asks for confirmation, writes the code to the shared preferences and
 * then invalidates currencyConfigProvider; the listener set up in the constructor answers a change
 * of that provider with render. The selected tile is not remembered here: render reads it from the
 * provider each time, so the provider stays the only source of the current code. _isSaving decides
 * which of the two stacked pages is in front, and it has to be set before render is called.
 */
#include "features/settings/presentation/desktop/desktop_currency_settings_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/settings/presentation/desktop/currency_tile.h"
#include "features/settings/presentation/desktop/settings_info_box.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/confirm_overlay.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"
#include "widgets/titled_page_column.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <array>

namespace quillet {

namespace {

// The code is both what gets stored and what is compared with the configured currency, so it has
// to match the provider's spelling exactly.
struct CurrencyChoice {
    const char* code;
    QString flag;
    Texts3 name;
};

// Built on the first call and kept from then on. The order here is the order of the tiles on the
// page.
const std::array<CurrencyChoice, 3>& currencyChoices() {
    static const std::array<CurrencyChoice, 3> choices{{
        {"KRW", QStringLiteral("🇰🇷"),
         {QStringLiteral("한국 원 (Korean Won)"), QStringLiteral("韓国ウォン (Korean Won)"), QStringLiteral("Korean Won (KRW)")}},
        {"JPY", QStringLiteral("🇯🇵"),
         {QStringLiteral("일본 엔 (Japanese Yen)"), QStringLiteral("日本円 (Japanese Yen)"), QStringLiteral("Japanese Yen (JPY)")}},
        {"USD", QStringLiteral("🇺🇸"),
         {QStringLiteral("미국 달러 (US Dollar)"), QStringLiteral("米ドル (US Dollar)"), QStringLiteral("US Dollar (USD)")}},
    }};
    return choices;
}

constexpr int kCurrencyChangedMessageMs = 2000;

}  // namespace

DesktopCurrencySettingsScreen::DesktopCurrencySettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("DesktopCurrencySettingsScreen"));
    const TitledPageColumn frame = TitledPageColumn::build(
        this, tr3(QStringLiteral("통화 설정"), QStringLiteral("通貨設定"), QStringLiteral("Currency Settings")),
        QStringLiteral("currency_settings_column"));

    // A QStackedWidget shows the first page added to it, here the progress page, until the render
    // call at the end of the constructor brings the content to the front.
    _pages = new QStackedWidget(this);
    frame.column->addWidget(_pages);
    frame.column->addStretch(1);
    _progress = new QWidget(_pages);
    auto* progressLayout = new QVBoxLayout(_progress);
    auto* spinner = new ProgressSpinner(36, _progress);
    spinner->setObjectName(QStringLiteral("currency_saving_progress"));
    progressLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _pages->addWidget(_progress);

    _content = new QWidget(_pages);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(plainLabel(tr3(QStringLiteral("현재 통화"), QStringLiteral("現在の通貨"), QStringLiteral("Current Currency")),
                                 QStringLiteral("currency_current_label"), _content, 15, QFont::DemiBold));
    for (const CurrencyChoice& choice : currencyChoices()) {
        auto* tile = new CurrencyTile(QString::fromLatin1(choice.code), choice.flag, choice.name.current(), _content);
        // A slot cannot await, so the coroutine is handed to fireAndForget.
        connect(tile, &CurrencyTile::chosen, this, [this](const QString& code) {
            fireAndForget(onCurrencyChange(code), QStringLiteral("CurrencySettings"));
        });
        // The vector only points at the tiles for render; _content owns them as their parent.
        _tiles.push_back(tile);
        column->addWidget(tile);
    }
    column->addWidget(settingsInfoBox(
        QStringLiteral("currency_info"), QStringLiteral("info_outline"), QString(),
        tr3(QStringLiteral("통화 변경 시 금액 표시 형식과 통화 기호가 변경됩니다. 기존 데이터는 유지됩니다."),
            QStringLiteral("通貨変更時、金額表示形式と通貨記号が変更されます。既存データは保持されます。"),
            QStringLiteral("Changing currency updates amount format and currency symbol. Your data is preserved.")),
        _content));
    _pages->addWidget(_content);

    // The callback ignores the value it is given and lets render read the provider, so both ways
    // into render draw from the same place.
    container.listen(currencyConfigProvider, this, [this](const auto&) { render(); });
    render();
}

DesktopCurrencySettingsScreen::~DesktopCurrencySettingsScreen() = default;

void DesktopCurrencySettingsScreen::render() {
    _pages->setCurrentWidget(_isSaving ? _progress : _content);
    // The marks are left alone during a save; the render after _isSaving is cleared brings them up
    // to date.
    if (_isSaving) return;
    const QString current = _container.read(currencyConfigProvider)->code();
    // With "JPY" configured, the KRW and USD tiles get false and the JPY tile true, which also
    // clears the mark of the tile chosen before.
    for (CurrencyTile* tile : _tiles) tile->setCurrent(tile->code() == current);
}

// The code is taken by value because the coroutine goes on after the click signal, and the string
// it passed by reference, are gone.
QCoro::Task<void> DesktopCurrencySettingsScreen::onCurrencyChange(QString code) {
    QPointer<DesktopCurrencySettingsScreen> self(this);
    // Choosing the current currency ends here, before any dialog, log entry or write.
    if (code == _container.read(currencyConfigProvider)->code()) co_return;
    const bool confirmed = co_await ConfirmOverlay::ask(
        this, {QStringLiteral("currency_change_dialog"),
               tr3(QStringLiteral("통화 변경"), QStringLiteral("通貨変更"), QStringLiteral("Change Currency")),
               tr3(QStringLiteral("통화를 변경하시겠습니까? 금액 표시 형식과 통화 기호가 변경됩니다."),
                   QStringLiteral("通貨を変更しますか？金額表示形式と通貨記号が変更されます。"),
                   QStringLiteral("Change currency? Amount format and currency symbol will be updated.")),
               tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
               tr3(QStringLiteral("통화 변경"), QStringLiteral("通貨変更"), QStringLiteral("Change Currency")),
               AppColors::primary});
    // The page may have been closed while the dialog was open. self has to be tested before a
    // member is touched again.
    if (!confirmed || !self) co_return;
    AnalyticsService::instance().logSettingChanged(QStringLiteral("currency"), code);
    _isSaving = true;
    render();
    SnackMessage* snack = SnackMessage::of(window());
    // A failed result and a thrown exception both end up as text here, so one branch below reports
    // either.
    QString failure;
    try {
        const VoidResult saved = saveCurrencySelection(*_container.read(sharedPreferencesProvider), code);
        if (saved.isFailure()) failure = saved.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure.isEmpty()) {
        // Everything that formats amounts watches the currency and rebuilds.
        _container.invalidate(currencyConfigProvider);
        snack->showMessage(tr3(QStringLiteral("통화가 변경되었습니다."), QStringLiteral("通貨が変更されました。"),
                               QStringLiteral("Currency changed successfully.")),
                           kCurrencyChangedMessageMs);
    } else {
        snack->showMessage(QStringLiteral("Failed: ") + failure, 4000, AppColors::danger);
    }
    if (!self) co_return;
    // This is reached after success and after failure alike, so a failed save gives the tiles
    // back, still marked with the old currency.
    _isSaving = false;
    render();
}

}  // namespace quillet
