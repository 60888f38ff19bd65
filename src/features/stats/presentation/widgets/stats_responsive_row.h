#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace quillet {

// Cards of a statistics body: side by side in equal widths, aligned at the
// top, from 900 wide; stacked below that.
class StatsResponsiveRow : public QWidget {
public:
    static constexpr int kSideBySideMinWidth = 900;
    static constexpr int kGap = 16;

    explicit StatsResponsiveRow(QWidget* parent = nullptr);

    void addCard(QWidget* card);
    const QList<QWidget*>& cards() const { return _cards; }
    bool sideBySide() const { return _sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    QBoxLayout* _layout;
    QList<QWidget*> _cards;
    bool _sideBySide = false;
};

}  // namespace quillet
