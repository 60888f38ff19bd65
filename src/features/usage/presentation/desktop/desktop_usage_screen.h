#pragma once

#include "services/usage/rate_limit_info.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class AdBonusCard;
class AdService;
class AppConfigService;
class ProgressSpinner;
class UsageCard;

// "/settings/usage": today's and this month's AI analyses against the free
// allowance and the bonus earned by ads, read from the backend each time the
// page opens or is refreshed (F5 or the header's button). Nothing is stored
// or computed here.
class DesktopUsageScreen : public QWidget {
public:
    explicit DesktopUsageScreen(AppConfigService& config, const AdService& ads, QWidget* parent = nullptr);
    // The application's services.
    explicit DesktopUsageScreen(const QVariantMap& arguments = {}, QWidget* parent = nullptr);

    // Asks the backend again (bypassing the service's five-minute memory).
    void loadUsage();
    // The watch-ad button.
    void handleWatchAd();

    bool isLoading() const { return _loading; }
    bool isAdLoading() const { return _adLoading; }
    const std::optional<RateLimitInfo>& usage() const { return _usage; }
    UsageCard* dailyCard() const { return _daily; }
    UsageCard* monthlyCard() const { return _monthly; }
    AdBonusCard* bonusCard() const { return _bonus; }
    QPushButton* watchAdButton() const { return _watchAd; }
    QLabel* caption() const { return _caption; }
    QLabel* watchAdLabel() const { return _watchAdLabel; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void showSnack(const QString& text);

    AppConfigService& _config;
    const AdService& _ads;
    std::optional<RateLimitInfo> _usage;
    bool _loading = true;
    bool _adLoading = false;
    bool _shownOnce = false;
    bool _loadedOnce = false;
    int _loadGeneration = 0;

    QStackedLayout* _stack = nullptr;
    UsageCard* _daily = nullptr;
    UsageCard* _monthly = nullptr;
    AdBonusCard* _bonus = nullptr;
    QPushButton* _watchAd = nullptr;
    QLabel* _caption = nullptr;
    ProgressSpinner* _adSpinner = nullptr;
    QLabel* _watchAdIcon = nullptr;
    QLabel* _watchAdLabel = nullptr;
    QToolButton* _refresh = nullptr;
};

}  // namespace quillet
