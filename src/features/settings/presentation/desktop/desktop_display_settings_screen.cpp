/*
 * Builds the theme page and keeps its three radio rows in step with the theme mode held by
 * themeModeProvider. A click goes to choose(), which hands the mode to the notifier, logs it and
 * calls render(). A mode change from elsewhere comes back through modeChanged to the same
 * render(), so the provider's mode, not the clicked button, decides which row is marked. The row
 * table and _rows share one index: row i of the table is button i.
 */
#include "features/settings/presentation/desktop/desktop_display_settings_screen.h"

#include "base/fire_and_forget.h"
#include "core/theme/theme_mode_provider.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"
#include "widgets/titled_page_column.h"

#include <QFrame>
#include <QRadioButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

struct ThemeModeRow {
    ThemeMode mode;
    const char* objectName;
    const char* icon;
    Texts3 label;
};

// Built on the first call and kept for the whole run, so references to its rows stay valid. The
// constructor loops over this table but writes into _rows, so a fourth row here needs a fourth
// slot there too.
const std::array<ThemeModeRow, 3>& themeModeRows() {
    static const std::array<ThemeModeRow, 3> rows{{
        {ThemeMode::system, "theme_mode_system", "brightness_auto",
         {QStringLiteral("시스템 설정 따름"), QStringLiteral("システム設定に従う"), QStringLiteral("Follow system")}},
        {ThemeMode::light, "theme_mode_light", "light_mode",
         {QStringLiteral("라이트 모드"), QStringLiteral("ライトモード"), QStringLiteral("Light mode")}},
        {ThemeMode::dark, "theme_mode_dark", "dark_mode",
         {QStringLiteral("다크 모드"), QStringLiteral("ダークモード"), QStringLiteral("Dark mode")}},
    }};
    return rows;
}

}  // namespace

DesktopDisplaySettingsScreen::DesktopDisplaySettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("DesktopDisplaySettingsScreen"));
    const TitledPageColumn frame = TitledPageColumn::build(
        this, tr3(QStringLiteral("화면 설정"), QStringLiteral("表示設定"), QStringLiteral("Display Settings")),
        QStringLiteral("display_settings_column"));
    frame.column->addWidget(plainLabel(tr3(QStringLiteral("테마"), QStringLiteral("テーマ"), QStringLiteral("Theme")),
                                       QStringLiteral("display_theme_title"), this, 15, QFont::DemiBold));
    // The theme mode selector: one card of three rows.
    auto* card = new QFrame(this);
    // render() selects the card by this name in its style sheet; change both together.
    card->setObjectName(QStringLiteral("theme_mode_selector"));
    _card = card;
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 8, 16, 8);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < themeModeRows().size(); ++i) {
        const ThemeModeRow& row = themeModeRows()[i];
        auto* radio = new QRadioButton(row.label.current(), card);
        radio->setObjectName(QLatin1String(row.objectName));
        radio->setIcon(IconFont::icon(QLatin1String(row.icon), AppColors::primary, 20));
        radio->setMinimumHeight(44);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setAutoExclusive(false);  // the current mode decides the mark, not the click
        // The mode is copied into the handler as an int, the type choose() takes and casts back.
        connect(radio, &QRadioButton::clicked, this, [this, mode = int(row.mode)] { choose(mode); });
        _rows[i] = radio;
        rows->addWidget(radio);
    }
    frame.column->addWidget(card);
    frame.column->addStretch(1);

    // With this page as the context object, Qt drops the connection when the page is destroyed.
    connect(container.read(themeModeProvider).get(), &ThemeModeNotifier::modeChanged, this, [this] { render(); });
    render();
}

void DesktopDisplaySettingsScreen::choose(int mode) {
    const auto notifier = _container.read(themeModeProvider);
    const auto chosen = static_cast<ThemeMode>(mode);
    // The mode applies at once; the store finishes on its own.
    fireAndForget([](std::shared_ptr<ThemeModeNotifier> held, ThemeMode value) -> QCoro::Task<void> {
        // Notifier and mode come in as parameters because a coroutine copies those into its frame.
        // Captures would stay in the lambda object, which is gone once this statement ends,
        // perhaps before the store has finished.
        co_await held->setMode(value);
    }(notifier, chosen),
                  QStringLiteral("DisplaySettings"));
    AnalyticsService::instance().logSettingChanged(QStringLiteral("theme_mode"), themeModePreferenceValue(chosen));
    // With auto-exclusive off, clicking the marked row unticks it: with dark set, a click on dark
    // clears its mark, and this call puts it back without waiting for modeChanged.
    render();
}

void DesktopDisplaySettingsScreen::render() {
    // Restyled on each change: the card's colours follow the brightness.
    const AppColors& colours = AppColors::of(this);
    // The name selector keeps the border and fill off the radio buttons inside the card.
    _card->setStyleSheet(
        QStringLiteral("#theme_mode_selector { %1 }").arg(BoxDecoration{colours.surface, 12, colours.border}.styleSheet()));
    const ThemeMode current = _container.read(themeModeProvider)->mode();
    // The table's modes differ, so at most one row matches. setChecked() does not emit clicked, so
    // this never leads back into choose().
    for (std::size_t i = 0; i < _rows.size(); ++i) _rows[i]->setChecked(themeModeRows()[i].mode == current);
}

}  // namespace quillet
