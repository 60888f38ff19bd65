#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quillet {

class CurrencyFormatter;

// One income category of the statistics tab: its name, its share (or, when
// compared, its difference from the month before) and its amount over a
// bar of the share. Clickable when it has a tap action.
class DesktopIncomeCategoryRow : public QWidget {
public:
    DesktopIncomeCategoryRow(const QString& name, qint64 amount, double share, std::shared_ptr<const CurrencyFormatter> formatter,
                             std::function<void()> onTap, std::optional<qint64> previousAmount, QWidget* parent = nullptr);

    double share() const { return _share; }
    QLabel* nameLabel() const { return _name; }
    QLabel* amountLabel() const { return _amount; }
    // The share ("42.0%") or the difference badge ("전월 +₩1,000").
    QLabel* sideLabel() const { return _side; }
    bool isClickable() const { return bool(_onTap); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double _share;
    std::function<void()> _onTap;
    QLabel* _name;
    QLabel* _side;
    QLabel* _amount;
};

}  // namespace quillet
