/*
 * Shows one of four stacked pages: an empty one while the status is loading or failed, the version
 * label when there is no update, and a wide or a compact button when there is one. The page is
 * chosen in render(), which runs at the end of construction, on each status change and on
 * setExtended. Both buttons open the same dialog with the status read at the click.
 */
#include "features/app_update/presentation/widgets/desktop_update_button.h"

#include "base/fire_and_forget.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/widgets/desktop_update_dialog.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The update icon with a small amber "N" at its upper right.
QIcon badgedUpdateIcon(int size) {
    // Twice the pixels with a device pixel ratio of 2 keeps the icon sharp on dense screens, while
    // the painting below stays in logical units: size 20 makes a 40 by 40 pixmap painted as 20 by
    // 20.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(IconFont::font(size - 4));
    painter.setPen(AppColors::primary);
    painter.drawText(QRect(0, 2, size - 2, size - 2), Qt::AlignCenter, IconFont::glyph(QStringLiteral("system_update")));
    // At size 20 the badge covers x 9 to 20 and y 0 to 11. It overlaps the glyph and is therefore
    // painted after it.
    const QRectF badge(size - 11, 0, 11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::amber);
    painter.drawEllipse(badge);
    QFont letter = painter.font();
    // The copied font is still the icon font, and the badge needs a plain letter.
    letter.setFamily(QString());
    letter.setPixelSize(8);
    letter.setBold(true);
    painter.setFont(letter);
    // Text is drawn with the pen, which was switched off above to give the badge no outline.
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("N"));
    return QIcon(pixmap);
}

}  // namespace

DesktopUpdateButton::DesktopUpdateButton(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("desktop_update_button"));
    _stack = new QStackedLayout(this);
    // Has to be added first: render() selects this page by index 0 and the others by their widget.
    _stack->addWidget(new QWidget(this));  // loading, or an error: nothing

    _version = new QLabel(this);
    _version->setObjectName(QStringLiteral("desktop_version"));
    _version->setAlignment(Qt::AlignCenter);
    _version->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::of(this).textHint.name()));
    _stack->addWidget(_version);

    _expanded = new QPushButton(tr3(QStringLiteral("업데이트 가능"), QStringLiteral("更新あり"), QStringLiteral("Update available")), this);
    _expanded->setObjectName(QStringLiteral("desktop_update_available"));
    _expanded->setCursor(Qt::PointingHandCursor);
    _expanded->setIcon(badgedUpdateIcon(20));
    _expanded->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 8px; background: transparent; }")
                                 .arg(AppColors::primary.name()));
    connect(_expanded, &QPushButton::clicked, this, &DesktopUpdateButton::openDialog);
    _stack->addWidget(_expanded);

    _compact = new QToolButton(this);
    _compact->setObjectName(QStringLiteral("desktop_update_icon"));
    _compact->setAutoRaise(true);
    _compact->setCursor(Qt::PointingHandCursor);
    _compact->setIcon(badgedUpdateIcon(24));
    _compact->setIconSize(QSize(24, 24));
    _compact->setToolTip(tr3(QStringLiteral("최신 버전 확인"), QStringLiteral("最新バージョンを確認"), QStringLiteral("Check latest version")));
    connect(_compact, &QToolButton::clicked, this, &DesktopUpdateButton::openDialog);
    _stack->addWidget(_compact);

    _subscription = _container.listen(desktopLatestUpdateStatusProvider, this,
                                      [this](const AsyncValue<DesktopLatestUpdateStatus>&) { render(); });
    // Picks the first page from whatever the provider holds now, without waiting for the listener
    // to report a change.
    render();
}

void DesktopUpdateButton::setExtended(bool extended) {
    // Kept even while neither button is visible, so an update found later appears in the right
    // form.
    _extended = extended;
    render();
}

void DesktopUpdateButton::render() {
    // Read from the container instead of taken from the listener, so that the constructor and
    // setExtended can use the same path.
    const AsyncValue<DesktopLatestUpdateStatus> status = _container.read(desktopLatestUpdateStatusProvider);
    // A value that comes together with an error counts as a failure and shows the empty page.
    if (!status.hasValue() || status.hasError()) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (status->isUpdateAvailable) {
        // The two button classes do not convert to each other, so the cast gives the conditional
        // their common base type.
        _stack->setCurrentWidget(_extended ? static_cast<QWidget*>(_expanded) : _compact);
        return;
    }
    const QString version = QStringLiteral("v") + status->currentVersion;
    _version->setText(version);
    _version->setToolTip(version);
    _stack->setCurrentWidget(_version);
}

void DesktopUpdateButton::openDialog() {
    const AsyncValue<DesktopLatestUpdateStatus> status = _container.read(desktopLatestUpdateStatusProvider);
    // The status may have changed since the button was drawn, and it can only be dereferenced
    // below when it holds a value.
    if (!status.hasValue()) return;
    fireAndForget(DesktopUpdateDialog::show(this, _container, *status), QStringLiteral("DesktopUpdateButton"));
}

}  // namespace quillet
