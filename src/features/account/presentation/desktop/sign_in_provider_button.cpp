/*
 * Builds a sign-in button in the look of its provider and draws the marks from SVG resources.
 * renderSvg() serves both the provider logos and the application icon, and registers the resources
 * before it first reads one.
 */
#include "features/account/presentation/desktop/sign_in_provider_button.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// The marks are compiled into the static UI library, whose resource
// initialiser the linker would drop unless something names it.
static void initAccountResources() { Q_INIT_RESOURCE(account); }

namespace quillet {

namespace {

// Draws an SVG into a square pixmap of the given logical size, sharp on high-density screens. A
// missing or invalid resource gives a null pixmap.
QPixmap renderSvg(const QString& path, int pixelSize) {
    // A function-local static runs its initialiser once, on the first call, which puts the
    // registration ahead of any lookup of a resource path.
    static const bool initialised = [] {
        initAccountResources();
        return true;
    }();
    Q_UNUSED(initialised)
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    // At a ratio of 1.5 a 20-pixel mark is drawn on 30 by 30 real pixels. Without an application
    // object the ratio is 1.
    const qreal ratio = std::max<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixmap.width(), pixmap.height()));
    painter.end();
    // Set only after painting: the painter above works in real pixels, and an earlier ratio would
    // scale its rectangle up a second time. From here on the pixmap counts as pixelSize wide.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

}  // namespace

SignInProviderButton::SignInProviderButton(AuthProvider provider, QWidget* parent)
    : QPushButton(parent), _provider(provider) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIcon(logo(provider, 20));
    setIconSize(QSize(20, 20));
    const AppColors& colours = AppColors::of(parent);
    if (provider == AuthProvider::google) {
        setText(tr3(QStringLiteral("Google로 로그인"), QStringLiteral("Googleでログイン"), QStringLiteral("Sign in with Google")));
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                     " padding: 0 16px; font-weight: 600; }"
                                     "QPushButton:focus { border: 2px solid %4; }")
                          .arg(colours.surface.name(), colours.textPrimary.name(), colours.borderStrong.name(),
                               AppColors::primary.name()));
    } else {
        setText(tr3(QStringLiteral("카카오로 로그인"), QStringLiteral("カカオでログイン"), QStringLiteral("Sign in with Kakao")));
        // The transparent border already takes the 2 pixels of the focus ring, so the content
        // doesn't shift on focus. The second %2 receives the label colour as well.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid transparent;"
                                     " border-radius: 12px; padding: 0 16px; font-weight: 600; }"
                                     "QPushButton:focus { border: 2px solid %2; }")
                          .arg(kakaoYellow.name(), kakaoLabel.name()));
    }
}

// Every provider other than Google gets the Kakao mark, matching the constructor's else branch.
QString SignInProviderButton::logoPath(AuthProvider provider) {
    return provider == AuthProvider::google ? QStringLiteral(":/assets/images/login/google_logo.svg")
                                            : QStringLiteral(":/assets/images/login/kakao_logo.svg");
}

QIcon SignInProviderButton::logo(AuthProvider provider, int pixelSize) {
    const QPixmap pixmap = renderSvg(logoPath(provider), pixelSize);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QString SignInProviderButton::sameMethodHint() {
    return tr3(QStringLiteral("이전에 사용하던 로그인 방법으로 로그인하세요.\n다른 방법으로 로그인하면 새 계정이 만들어져요."),
               QStringLiteral("以前使用していたログイン方法でログインしてください。\n別の方法でログインすると新しいアカウントが作成されます。"),
               QStringLiteral("Sign in with the method you used before.\nSigning in with a different method creates a new account."));
}

// Null if the resource can't be read.
QPixmap quilletAppIcon(int pixelSize) { return renderSvg(QStringLiteral(":/assets/icon/quillet_icon.svg"), pixelSize); }

}  // namespace quillet
