#pragma once

#include "features/account/domain/account_entity.h"

#include <QPushButton>

namespace quillet {

// The full-width "Sign in with Google" / "Sign in with Kakao" button of the
// login gate and the account page: the provider's mark before the label,
// Google outlined, Kakao in its own yellow.
class SignInProviderButton : public QPushButton {
public:
    explicit SignInProviderButton(AuthProvider provider, QWidget* parent = nullptr);

    AuthProvider provider() const { return _provider; }

    // The resource path of the provider's mark.
    static QString logoPath(AuthProvider provider);
    // The mark drawn at the given size (an empty icon if the resource is missing).
    static QIcon logo(AuthProvider provider, int pixelSize);

    static inline const QColor kakaoYellow{0xFE, 0xE5, 0x00};
    static inline const QColor kakaoLabel{0x19, 0x19, 0x19};
    static constexpr int kHeight = 48;

    // The hint under the buttons: signing in another way makes a new account.
    static QString sameMethodHint();

private:
    AuthProvider _provider;
};

// The application's mark as the login gate shows it.
QPixmap quilletAppIcon(int pixelSize);

}  // namespace quillet
