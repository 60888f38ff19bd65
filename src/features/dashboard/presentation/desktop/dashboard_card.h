#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace quillet {

// The frame of every home panel: a flat rounded card with a thin outline, a
// header of a teal icon, the title, an optional subtitle under it and an
// optional button at the right end, and the body 16 below.
class DashboardCard : public QWidget {
public:
    DashboardCard(const QString& title, const QString& iconName, const QString& objectName, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return _body; }
    void setSubtitle(const std::optional<QString>& subtitle);
    void setTrailing(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _subtitle = nullptr;
    QHBoxLayout* _header = nullptr;
    QVBoxLayout* _body = nullptr;
};

}  // namespace quillet
