#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace quillet {

class CurrencyFormatter;

// What a row compares with: the previous period's amount and this one's.
struct DesktopCategoryComparison {
    qint64 previousAmount = 0;
    qint64 currentAmount = 0;
    std::shared_ptr<const CurrencyFormatter> formatter;
};

// One category of the compact category cards: a dot, the name, the amount,
// and either its share or, when compared, a badge of the difference; the
// two forms fade into each other over 200 ms.
class DesktopCompactCategoryRow : public QWidget {
public:
    struct Look {
        QColor dot;
        QColor primaryText;
        QColor secondaryText;
    };
    DesktopCompactCategoryRow(const Look& look, const QString& name, const QString& amountText, const QString& shareText,
                              std::function<void()> onTap, QWidget* parent = nullptr);

    void setComparison(std::optional<DesktopCategoryComparison> comparison);
    // Other figures of the same row, the form shown kept.
    void setTexts(const QString& name, const QString& amountText, const QString& shareText);
    bool showsBadge() const;
    QLabel* nameLabel() const { return _name; }
    QLabel* amountLabel() const { return _amount; }
    QLabel* shareLabel() const { return _share; }
    QLabel* badgeLabel() const { return _badge; }
    const QColor& dotColour() const { return _look.dot; }

    static constexpr int kChangeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showForm();

    Look _look;
    std::function<void()> _onTap;
    QLabel* _name;
    QLabel* _amount;
    QLabel* _share;
    QLabel* _badge;
    QWidget* _trailing;
    QGraphicsOpacityEffect* _fade;
    QVariantAnimation* _change;
};

}  // namespace quillet
