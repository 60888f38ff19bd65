#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace quillet {

class NotificationToggleTile;
struct NotificationSettings;

// The heading "Notification Type" and the four reminder tiles, each shown off
// and locked while the master switch is off.
class NotificationTypesSection : public QWidget {
public:
    struct Toggles {
        std::function<void(bool)> budgetWarning;
        std::function<void(bool)> evening;
        std::function<void(bool)> weekly;
        std::function<void(bool)> monthly;
    };

    explicit NotificationTypesSection(Toggles toggles, QWidget* parent = nullptr);

    void render(const NotificationSettings& settings);
    // In the order budget alerts, evening, weekly, monthly.
    NotificationToggleTile* tile(int index) const { return _tiles[size_t(index)]; }

private:
    QLabel* _heading = nullptr;
    std::array<NotificationToggleTile*, 4> _tiles{};
};

}  // namespace quillet
