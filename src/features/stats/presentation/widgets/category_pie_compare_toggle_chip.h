#pragma once

#include <QWidget>

#include <functional>

namespace quillet {

// "전월비교" and a small switch; a change calls the owner, who decides the
// new value and hands it back with setValue.
class CategoryPieCompareToggleChip : public QWidget {
public:
    CategoryPieCompareToggleChip(bool value, std::function<void()> onChanged, QWidget* parent = nullptr);

    bool value() const { return _value; }
    void setValue(bool value);
    void toggle();
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _value;
    std::function<void()> _onChanged;
};

}  // namespace quillet
