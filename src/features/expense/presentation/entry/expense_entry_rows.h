#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QCheckBox;

namespace quillet {

// One row of the entry form's card: a label on the left (above the content
// when the row is narrow) and its content. The active row is tinted teal.
class EntryFieldRow : public QFrame {
    Q_OBJECT
public:
    EntryFieldRow(const QString& label, QWidget* content, bool expandable = false, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return _active; }
    void setLabel(const QString& label);
    // The least height at a text scale of 1 (52 unless set).
    void setBaseMinimumHeight(double base);
    QWidget* content() const { return _content; }
    // A click anywhere on the row (its content's own clicks included).
    void setTapAction(std::function<void()> action) { _onTap = std::move(action); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    void restyle();

    QLabel* _label;
    QWidget* _content;
    bool _expandable;
    double _baseMinHeight = 52;
    bool _active = false;
    bool _stacked = false;
    std::function<void()> _onTap;
};

// A check row: the label, a 24 × 24 box and, only while checked, the
// subtitle. A click anywhere flips it.
class EntryCheckRow : public QFrame {
    Q_OBJECT
public:
    EntryCheckRow(const QString& label, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    void setValue(bool checked, const QString& subtitle);
    bool value() const;
    QCheckBox* box() const { return _box; }
    QLabel* subtitle() const { return _subtitle; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _label;
    QCheckBox* _box;
    QLabel* _subtitle;
    std::function<void(bool)> _onChange;
};

}  // namespace quillet
