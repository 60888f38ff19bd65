#pragma once

#include <QVariantMap>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace quillet {

class AccountViewModel;
class ProviderContainer;
struct AccountEntity;
class UnlinkAccountDialog;

// The account page ("/settings/account"): the linked account with a way to
// unlink it, or Google and Kakao sign-in when none is linked. It renders the
// account view model's state and keeps none of its own.
class DesktopAccountScreen : public QWidget {
public:
    // The page takes no arguments from its route; the map is kept for the
    // router's uniform construction.
    explicit DesktopAccountScreen(ProviderContainer& container, const QVariantMap& arguments = {},
                                  QWidget* parent = nullptr);
    ~DesktopAccountScreen() override;

    // The unlink question, while it is open.
    UnlinkAccountDialog* unlinkDialog() const;

private:
    void render();
    QWidget* buildLinkedView(const AccountEntity& account);
    QWidget* buildNotLinkedView();
    void openUnlinkDialog();
    void reportTap(const QString& element);

    ProviderContainer& _container;
    std::shared_ptr<AccountViewModel> _viewModel;
    QVBoxLayout* _columnLayout = nullptr;
    QWidget* _view = nullptr;
};

}  // namespace quillet
