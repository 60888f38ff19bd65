/*
 * Builds a page with the forced-update texts above two buttons, and consumes the keys and the
 * mouse button that mean back. Texts from the configuration take precedence over the defaults.
 * Opening the download page goes through the launcher from the container, while leaving goes
 * through the replaceable exitApplication function. Neither button closes the page itself.
 */
#include "features/app_update/presentation/desktop/force_update_screen.h"

#include "features/app_update/presentation/widgets/update_texts.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/url_launcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

ForceUpdateScreen::ForceUpdateScreen(ProviderContainer& container, const AppUpdateConfig& config, QWidget* parent)
    : QWidget(parent), _container(container), _config(config) {
    // Only a default: the exit button looks the function up at each click, so replacing it after
    // construction takes effect.
    exitApplication = [] { QCoreApplication::quit(); };
    setObjectName(QStringLiteral("ForceUpdateScreen"));
    // Without this attribute Qt does not paint a style sheet background for a QWidget subclass
    // like this one.
    setAttribute(Qt::WA_StyledBackground);
    // Lets the page itself take the focus by Tab or click, so the back keys reach keyPressEvent
    // without a focused button.
    setFocusPolicy(Qt::StrongFocus);
    const AppColors& colours = AppColors::of(this);
    auto* outer = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    // Equal stretches on both sides and none for the column keep it centred at its own width.
    outer->addStretch(1);
    outer->addLayout(column, 0);
    outer->addStretch(1);

    // Spare height is split two parts above the icon and three below the message: of 500 pixels,
    // 200 go above and 300 below, which puts the buttons near the bottom edge.
    column->addStretch(2);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("system_update")), this);
    icon->setFont(IconFont::font(48));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(96, 96);
    // The radius is half of the fixed 96 pixels, which makes the background a circle; alpha 30 of
    // 255 leaves a tint of about 12 percent.
    icon->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 48px;")
                            .arg(AppColors::primary.name(), cssColour(QColor(0x00, 0xB4, 0xB4, 30))));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    _title = new QLabel(config.forceUpdateTitle.value_or(updateTexts::forcedDefaultTitle()), this);
    _title->setObjectName(QStringLiteral("forceUpdateTitle"));
    // The text comes from the configuration, so any markup in it is shown as typed instead of
    // being rendered.
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    column->addWidget(_title);

    _message = new QLabel(config.forceUpdateMessage.value_or(updateTexts::forcedDefaultMessage()), this);
    _message->setObjectName(QStringLiteral("forceUpdateMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(colours.textSecondary.name()));
    column->addWidget(_message);
    column->addStretch(3);

    _update = new QPushButton(updateTexts::updateNow(), this);
    _update->setObjectName(QStringLiteral("forceUpdateNowButton"));
    // The labels wrap and can shrink, so this minimum width is what keeps the column at 360 pixels
    // or more.
    _update->setMinimumSize(360, 48);
    _update->setCursor(Qt::PointingHandCursor);
    _update->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; font-size: 16px; font-weight: 600; }")
                               .arg(AppColors::primary.name()));
    connect(_update, &QPushButton::clicked, this, &ForceUpdateScreen::openStore);
    column->addWidget(_update);

    _exit = new QPushButton(updateTexts::exitApp(), this);
    _exit->setObjectName(QStringLiteral("forceUpdateExitButton"));
    _exit->setFlat(true);
    _exit->setCursor(Qt::PointingHandCursor);
    _exit->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }").arg(colours.textSecondary.name()));
    connect(_exit, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a cleared one makes the button do nothing.
        if (exitApplication) exitApplication();
    });
    column->addWidget(_exit);
    column->addSpacing(32);
}

void ForceUpdateScreen::openStore() {
    const QUrl store(AppUpdateConfig::storeUrl());
    UrlLauncher& launcher = *_container.read(urlLauncherProvider);
    if (launcher.canLaunch(store)) launcher.launch(store);
}

// Qt hands a key event that the focused child ignores up to its parent, so Escape pressed on one
// of the buttons arrives here as well.
void ForceUpdateScreen::keyPressEvent(QKeyEvent* event) {
    // Back (Escape, Alt+Left, the back key) leads nowhere from here.
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
                      (event->key() == Qt::Key_Left && event->modifiers().testFlag(Qt::AltModifier));
    if (back) {
        // Accepting the event ends it here; left ignored, it would travel on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Consumes the mouse's back button for the same reason as the back keys; other buttons keep the
// default handling.
void ForceUpdateScreen::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace quillet
