#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace quillet {

// A small rounded chip with a label: accent fill, border and text while
// selected; a divider border and muted text otherwise. A click, or Space
// and Enter with focus, calls back.
class ChipToggle : public QWidget {
public:
    ChipToggle(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    QString label() const { return _label; }
    bool selected() const { return _selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _label;
    bool _selected;
    std::function<void()> _onTap;
};

}  // namespace quillet
