#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

struct DesktopSessionEntity;
class DesktopSessionViewModel;
class ProgressSpinner;
class ProviderContainer;
class Timer;

// The sidebar's control for the active desktop session: how long it has
// left and a way to extend it. Extended, it is a strip with the expiry text
// and an Extend button; collapsed, a round badge with the minutes. After a
// successful extension it offers no other one for five minutes and counts
// that pause down. Outside the active state it takes no space.
class SessionTimerWidget : public QWidget {
public:
    SessionTimerWidget(ProviderContainer& container, bool extended, QWidget* parent = nullptr);
    ~SessionTimerWidget() override;

    // The sidebar's form; the extending flag and the pause survive a change.
    void setExtended(bool extended);
    bool isExtended() const { return _extended; }

    bool isExtending() const { return _extending; }
    bool isCooldown() const;
    int cooldownRemainingSeconds() const;
    bool isExtendable() const { return !_extending && cooldownRemainingSeconds() == 0; }
    // Amber with five minutes or less left, green otherwise.
    QColor colour() const;

    // 299 seconds read "4:59".
    static QString cooldownLabel(int seconds);
    // "12분 후 만료" / "あと12分で期限切れ" / "Expires in 12 min".
    static QString expiryText(int minutes);

    static constexpr int kRefreshMs = 30'000;
    static constexpr int kCooldownSeconds = 300;
    static constexpr int kWarningMinutes = 5;
    static inline const QColor kWarningColour{0xF5, 0x9E, 0x0B};
    static inline const QColor kNormalColour{0x22, 0xC5, 0x5E};

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderExtended(int minutes, const QColor& colour);
    void renderCollapsed(int minutes, const QColor& colour);
    std::shared_ptr<const DesktopSessionEntity> activeSession() const;
    void runExtension();
    QCoro::Task<void> extend();
    void startCooldownTick();
    void elideExpiry();

    std::shared_ptr<DesktopSessionViewModel> _viewModel;
    std::unique_ptr<Timer> _refreshTimer;
    std::unique_ptr<Timer> _cooldownTimer;
    bool _extended;
    bool _extending = false;
    std::optional<QDateTime> _cooldownEnd;
    int _lastShownCooldown = 0;
    QString _expiryText;

    QFrame* _strip = nullptr;
    QLabel* _stripIcon = nullptr;
    QLabel* _expiryLabel = nullptr;
    QPushButton* _extendButton = nullptr;
    ProgressSpinner* _extendSpinner = nullptr;
    QPushButton* _badge = nullptr;
    ProgressSpinner* _badgeSpinner = nullptr;
};

}  // namespace quillet
