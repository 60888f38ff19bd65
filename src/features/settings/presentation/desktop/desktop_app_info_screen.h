#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {

class ProviderContainer;

// "/app-info": the icon, name and tagline, the version and build (shown as
// "-" until read), the privacy policy in the browser and the open-source
// licences.
class DesktopAppInfoScreen : public QWidget {
public:
    explicit DesktopAppInfoScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void openPrivacyPolicy();
    void openLicenses();

private:
    struct PackageInfo {
        QString version;
        QString buildNumber;
    };
    void loadPackageInfo();
    void render();

    ProviderContainer& _container;
    std::optional<PackageInfo> _packageInfo;
    QLabel* _version = nullptr;
    QLabel* _build = nullptr;
};

}  // namespace quillet
