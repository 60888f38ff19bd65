#pragma once

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QVariantAnimation;

namespace quillet {

class ProviderContainer;

// Tells the side panel that its screen needs the wide form (a receipt
// preview beside the form). There is no way back to narrow: a new panel
// starts narrow again.
class DesktopExpenseOverlayController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool expanded() const { return _expanded; }
    void expand();

Q_SIGNALS:
    void expandedChanged();

private:
    bool _expanded = false;
};

// The panel of a side-panel page: right-aligned over the dimmed tab, 560
// pixels wide (980 once expanded), always leaving 96 pixels free on the left.
// It fills its page and lets clicks beside the panel through to the page's
// barrier. The hosted screen runs in a container scope of its own with its
// own expense entry form, so two panels never share form state.
class DesktopExpenseOverlay : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(DesktopExpenseOverlayController& controller, ProviderContainer& scope)>;

    static constexpr int kNarrowWidth = 560;
    static constexpr int kWideWidth = 980;
    static constexpr int kMinimumMargin = 96;
    static constexpr int kWidthAnimationMs = 220;
    static constexpr int kCornerRadius = 16;

    DesktopExpenseOverlay(ProviderContainer& container, const Builder& builder, QWidget* parent = nullptr);
    ~DesktopExpenseOverlay() override;

    // The panel's width on a page `pageWidth` wide.
    static int panelWidth(int pageWidth, bool expanded);

    DesktopExpenseOverlayController& controller() { return *_controller; }
    QFrame* surface() const { return _surface; }
    QWidget* hostedScreen() const { return _screen; }
    ProviderContainer& scope() { return *_scope; }
    bool isAnimatingWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void animateToTarget();
    void placeSurface(int width);
    void applyColours();

    std::unique_ptr<ProviderContainer> _scope;
    DesktopExpenseOverlayController* _controller;
    QFrame* _surface;
    QWidget* _screen = nullptr;
    QVariantAnimation* _widthAnimation;
};

}  // namespace quillet
