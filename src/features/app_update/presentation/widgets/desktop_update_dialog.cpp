/*
 * Builds the desktop update prompt on an overlay above the caller's window and suspends the
 * calling coroutine until that overlay is destroyed. show() fills the overlay's card from top to
 * bottom, connects the two buttons, fits the overlay, sets the focus and only then waits. Both
 * buttons merely ask the overlay to close, so the wait at the end is where a shown dialog
 * finishes, whichever button was used.
 */
#include "features/app_update/presentation/widgets/desktop_update_dialog.h"

#include "features/app_update/presentation/widgets/update_texts.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/dialog_overlay.h"
#include "widgets/until_destroyed.h"
#include "widgets/url_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// One line of the comparison: the label at the left, "v" + version at the
// right; the latest one in the accent colour and bold.
QWidget* versionRow(const QString& label, const QString& version, bool emphasised, const char* name, QWidget* parent) {
    // Only the version label gets the object name; the row and the left label stay unnamed. The
    // version is shown as plain text, so characters that look like markup appear as they are.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* left = new QLabel(label, row);
    left->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    auto* right = new QLabel(QStringLiteral("v") + version, row);
    right->setObjectName(QLatin1String(name));
    right->setTextFormat(Qt::PlainText);
    right->setStyleSheet(emphasised ? QStringLiteral("color: %1; font-weight: 700;").arg(AppColors::primary.name()) : QString());
    layout->addWidget(left);
    layout->addStretch(1);
    layout->addWidget(right);
    return row;
}

}  // namespace

// `status` is taken by value and so lives in the coroutine frame across the wait. `container` is
// only a reference, which the download handler uses later, so it must outlive the dialog.
QCoro::Task<void> DesktopUpdateDialog::show(QWidget* context, ProviderContainer& container, DesktopLatestUpdateStatus status) {
    QWidget* host = context ? context->window() : nullptr;
    // Without a widget there is no window to draw over: the task ends at once and no dialog
    // appears.
    if (!host) co_return;
    // A QPointer becomes null when the overlay is destroyed, which the handlers below can test; a
    // plain pointer would dangle.
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("desktopUpdateDialog"));
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("system_update")), overlay->card());
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    auto* title = new QLabel(updateTexts::desktopDialogTitle(), overlay->card());
    title->setObjectName(QStringLiteral("desktopUpdateTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    card->addLayout(titleRow);
    auto* text = new QLabel(updateTexts::desktopDialogText(), overlay->card());
    text->setWordWrap(true);
    card->addWidget(text);
    card->addWidget(versionRow(updateTexts::currentVersionLabel(), status.currentVersion, false, "desktopUpdateCurrent", overlay->card()));
    card->addWidget(versionRow(updateTexts::latestVersionLabel(), status.latestVersion, true, "desktopUpdateLatest", overlay->card()));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* later = new QPushButton(updateTexts::later(), overlay->card());
    later->setObjectName(QStringLiteral("desktopUpdateLaterButton"));
    later->setFlat(true);
    later->setCursor(Qt::PointingHandCursor);
    auto* download = new QPushButton(updateTexts::downloadLatest(), overlay->card());
    download->setObjectName(QStringLiteral("desktopUpdateDownloadButton"));
    download->setCursor(Qt::PointingHandCursor);
    // With no download address the button stays visible but disabled, and the focus below goes to
    // "Later" instead.
    download->setEnabled(status.downloadUrl().has_value());
    download->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 16px; font-weight: 600; }"
                                           "QPushButton:disabled { background: %2; }")
                                .arg(AppColors::primary.name(), AppColors::of(host).divider.name()));
    buttons->addWidget(later);
    buttons->addWidget(download);
    card->addLayout(buttons);
    // The overlay is also the context object of the connection, so the handler is disconnected
    // when the overlay is destroyed.
    QObject::connect(later, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    // The address is copied when the handler is connected, so a click opens the address that
    // decided whether the button was enabled.
    QObject::connect(download, &QPushButton::clicked, overlay, [overlay, &container, url = status.downloadUrl()] {
        if (!url) return;
        // Opened without asking first; a page the system did not open still
        // closes the dialog.
        container.read(urlLauncherProvider)->launch(QUrl(*url));
        // Tested again because the overlay may have gone while the launch ran.
        if (overlay) overlay->closeOverlay();
    });
    // Comes after the last widget is added, so that the card is complete when it is fitted.
    overlay->fit();
    (download->isEnabled() ? download : later)->setFocus();
    co_await untilDestroyed(overlay.data());
}

}  // namespace quillet
