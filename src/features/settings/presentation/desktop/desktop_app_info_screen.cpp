/*
 * Builds an about page whose text is fixed at construction, apart from two value labels that are
 * filled a moment later. The constructor lays out the column, draws the value rows with their
 * placeholder and queues loadPackageInfo for the next turn of the event loop; that stores the
 * version and build in _packageInfo and calls render again. render alone writes real values into
 * the two labels, so what they show follows from _packageInfo. The link rows act on clicks: one
 * hands an address to the URL launcher, the other pushes a page on the navigator, and neither
 * waits for the values to be loaded.
 */
#include "features/settings/presentation/desktop/desktop_app_info_screen.h"

#include "base/fire_and_forget.h"
#include "build_config.h"
#include "core/router/navigator.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/settings/presentation/desktop/open_source_licenses_page.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/app_icon_view.h"
#include "widgets/plain_label.h"
#include "widgets/surface_card.h"
#include "widgets/titled_page_column.h"
#include "widgets/url_launcher.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Used when a row is created and again by render while _packageInfo is empty, so the first render
// changes nothing on screen.
const QString kAppInfoUnknown = QStringLiteral("-");

// A label on the left, its value on the right; returns the value label.
QLabel* appInfoValueRow(QFrame* box, const QString& label, const QString& valueName) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 10);
    // The stretch of 1 gives the caption the free width and pushes the value to the right edge.
    // The caption's object name comes from the value's: "app_info_version" gives
    // "app_info_version_label".
    row->addWidget(plainLabel(label, valueName + QStringLiteral("_label"), box), 1);
    QLabel* value = plainLabel(kAppInfoUnknown, valueName, box, 14, QFont::DemiBold);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    // QLayout has no addLayout, hence the cast. It is unchecked, so the box passed in must already
    // carry a QVBoxLayout.
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    return value;
}

// The button is returned so that the caller can connect its click; the box owns it as its parent.
QPushButton* appInfoLinkRow(QFrame* box, const QString& label, const QString& name) {
    auto* button = new QPushButton(label, box);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
    button->setIcon(IconFont::icon(QStringLiteral("chevron_right"), AppColors::of(box).textSecondary, 20));
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    box->layout()->addWidget(button);
    return button;
}

}  // namespace

DesktopAppInfoScreen::DesktopAppInfoScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("DesktopAppInfoScreen"));
    const TitledPageColumn frame = TitledPageColumn::build(
        this, tr3(QStringLiteral("앱 정보"), QStringLiteral("アプリ情報"), QStringLiteral("App Info")), QStringLiteral("app_info_column"));
    frame.column->addSpacing(12);
    frame.column->addWidget(new AppIconView(80, this), 0, Qt::AlignHCenter);
    QLabel* name = plainLabel(QStringLiteral("Quillet"), QStringLiteral("app_info_name"), this, 20, QFont::Bold);
    name->setAlignment(Qt::AlignCenter);
    frame.column->addWidget(name);
    QLabel* tagline = plainLabel(tr3(QStringLiteral("사진으로 입력하면 하루 예산을 알려주는\n쉽고 똑똑한 가계부"),
                                     QStringLiteral("写真で入力すれば1日の予算がわかる\n簡単でスマートな家計簿"),
                                     QStringLiteral("A smart, easy expense tracker that shows\nyour daily budget from photo inputs")),
                                 QStringLiteral("app_info_tagline"), this, 13);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(this).textSecondary)));
    frame.column->addWidget(tagline);
    frame.column->addSpacing(12);

    QFrame* versions = surfaceCard(QStringLiteral("app_info_versions"), this, QMargins(16, 6, 16, 6));
    _version = appInfoValueRow(versions, tr3(QStringLiteral("버전"), QStringLiteral("バージョン"), QStringLiteral("Version")),
                               QStringLiteral("app_info_version"));
    _build = appInfoValueRow(versions, tr3(QStringLiteral("빌드"), QStringLiteral("ビルド"), QStringLiteral("Build")),
                             QStringLiteral("app_info_build"));
    frame.column->addWidget(versions);

    QFrame* links = surfaceCard(QStringLiteral("app_info_links"), this, QMargins(16, 6, 16, 6));
    connect(appInfoLinkRow(links, tr3(QStringLiteral("개인정보처리방침"), QStringLiteral("プライバシーポリシー"), QStringLiteral("Privacy Policy")),
                           QStringLiteral("app_info_privacy")),
            &QPushButton::clicked, this, &DesktopAppInfoScreen::openPrivacyPolicy);
    connect(appInfoLinkRow(links,
                           tr3(QStringLiteral("오픈소스 라이선스"), QStringLiteral("オープンソースライセンス"),
                               QStringLiteral("Open Source Licenses")),
                           QStringLiteral("app_info_licenses")),
            &QPushButton::clicked, this, &DesktopAppInfoScreen::openLicenses);
    frame.column->addWidget(links);
    frame.column->addStretch(1);

    // Both value labels must exist by now, as render uses them without a null check.
    render();
    QPointer<DesktopAppInfoScreen> self(this);
    // A delay of 0 runs the call once control is back in the event loop, after construction has
    // ended. With this as context object, Qt drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadPackageInfo();
    });
}

void DesktopAppInfoScreen::loadPackageInfo() {
    // The values are read once per page; a later call keeps what is there.
    if (_packageInfo) return;
    _packageInfo = PackageInfo{currentAppVersion(), QString::fromUtf8(build::kBuildNumber)};
    render();
}

void DesktopAppInfoScreen::render() {
    _version->setText(_packageInfo ? _packageInfo->version : kAppInfoUnknown);
    _build->setText(_packageInfo ? _packageInfo->buildNumber : kAppInfoUnknown);
}

void DesktopAppInfoScreen::openPrivacyPolicy() {
    // The path brings its own leading slash and is appended to the host as it stands.
    const QUrl page(QString::fromUtf8(build::kWebHost) + QStringLiteral("/privacy.html"));
    UrlLauncher& launcher = *_container.read(urlLauncherProvider);
    // If the launcher cannot open the address, the click has no effect and no message is shown.
    if (launcher.canLaunch(page)) launcher.launch(page);
}

void DesktopAppInfoScreen::openLicenses() {
    Navigator* navigator = Navigator::of(this);
    // Outside a navigator there is nowhere to push the page, so the click does nothing.
    if (!navigator) return;
    // A click can come before the queued load has run; the version is then read directly, so the
    // licences page gets the real one and not the placeholder.
    auto* page = new OpenSourceLicensesPage(_packageInfo ? _packageInfo->version : currentAppVersion());
    fireAndForget(navigator->pushScreenForResult(page, QStringLiteral("/app-info/licenses"), PageKind::right),
                  QStringLiteral("AppInfo"));
}

}  // namespace quillet
