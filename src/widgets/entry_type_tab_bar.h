#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace quillet {

// The expense / income tabs under the title of the entry screens: two tabs of
// equal width, the expense tab first. The selected tab is drawn bold over a
// teal bar and ignores clicks; a click anywhere on the other one runs
// `onOtherTab`. Its height is 44 × the entry fields' scale factor.
class EntryTypeTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBaseHeight = 44;

    // `scale`: the text scale at 15 points divided by 15, never below 1.
    EntryTypeTabBar(bool incomeSelected, std::function<void()> onOtherTab, double scale = 1.0, QWidget* parent = nullptr);

    bool incomeSelected() const { return _incomeSelected; }
    QPushButton* expenseTab() const { return _expense; }
    QPushButton* incomeTab() const { return _income; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLook();

    bool _incomeSelected;
    double _scale;
    QPushButton* _expense;
    QPushButton* _income;
};

}  // namespace quillet
