#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace quillet {

class CurrencyFormatter;

// One income category of the statistics tab: its name, its share (or, when
// compared, its difference from the month before) and its amount over a
// bar of the share. Clickable when it has a tap action. The share and the
// badge fade into each other over 200 ms when the comparison turns on or off.
class DesktopIncomeCategoryRow : public QWidget {
public:
    DesktopIncomeCategoryRow(const QString& name, qint64 amount, double share, std::shared_ptr<const CurrencyFormatter> formatter,
                             std::function<void()> onTap, std::optional<qint64> previousAmount, QWidget* parent = nullptr);

    // The month before's amount, or none for the share.
    void setPreviousAmount(std::optional<qint64> previousAmount);
    // Other figures for the same category (a save), as a new row would show
    // them; the form shown stays, so nothing fades.
    void setFigures(qint64 amount, double share, std::shared_ptr<const CurrencyFormatter> formatter,
                    std::optional<qint64> previousAmount);
    // Whether setFigures leaves the row as a new one: not after a badge was
    // turned off again, whose text still sizes the slot.
    bool takesFigures() const;
    bool showsBadge() const;

    double share() const { return _share; }
    QLabel* nameLabel() const { return _name; }
    QLabel* amountLabel() const { return _amount; }
    // The share ("42.0%") or the difference badge ("전월 +₩1,000"), whichever shows.
    QLabel* sideLabel() const;
    QLabel* shareLabel() const { return _shareLabel; }
    QLabel* badgeLabel() const { return _badge; }

    static constexpr int kChangeMs = 200;
    bool isClickable() const { return bool(_onTap); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint64 _amountValue;
    double _share;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::function<void()> _onTap;
    QLabel* _name;
    QWidget* _slot;
    QLabel* _shareLabel;
    QLabel* _badge;
    QLabel* _amount;
    std::optional<QColor> _badgeColour;
    QGraphicsOpacityEffect* _fade;
    QVariantAnimation* _change;
};

}  // namespace quillet
