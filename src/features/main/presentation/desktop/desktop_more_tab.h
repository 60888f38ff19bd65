#pragma once

#include <QWidget>

class QGridLayout;

namespace quillet {

class Navigator;
class ProviderContainer;
struct MoreMenuItem;

// The sixth tab: a grid of menu tiles that open the settings and service
// pages, and a footer of three links. Each tap is reported before the page
// opens.
class DesktopMoreTab : public QWidget {
    Q_OBJECT
public:
    DesktopMoreTab(ProviderContainer& container, Navigator& navigator, QWidget* parent = nullptr);

    int columnCount() const { return _columns; }
    // Rebuilds the grid from the current inputs (optional items, new dot).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(const MoreMenuItem& item);
    void pushFeedbackIfNeeded();
    void layoutGrid();

    ProviderContainer& _container;
    Navigator& _navigator;
    QWidget* _grid;
    std::vector<QWidget*> _tiles;
    int _columns = 4;
};

}  // namespace quillet
