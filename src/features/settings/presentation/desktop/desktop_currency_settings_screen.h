#pragma once

#include <QWidget>

#include <vector>

class QStackedWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;
class CurrencyTile;

// "/settings/currency": the three currencies as tiles, the current one
// marked. Choosing another asks first, then stores the code and rebuilds the
// currency everywhere; stored amounts stay as they are, only their display
// changes.
class DesktopCurrencySettingsScreen : public QWidget {
public:
    explicit DesktopCurrencySettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopCurrencySettingsScreen() override;

    bool isSaving() const { return _isSaving; }
    // The change flow of a tile: nothing for the current code, else ask,
    // log, store, rebuild, and say how it went.
    QCoro::Task<void> onCurrencyChange(QString code);

private:
    void render();

    ProviderContainer& _container;
    bool _isSaving = false;
    QStackedWidget* _pages = nullptr;
    QWidget* _progress = nullptr;
    QWidget* _content = nullptr;
    std::vector<CurrencyTile*> _tiles;
};

}  // namespace quillet
