/*
 * Docks one hosted screen in a panel at the right edge of its page and widens that panel when the
 * screen asks for it. The builder gets a controller and a child container scope; expand() on the
 * controller emits expandedChanged, which starts animateToTarget(), and the animation's steps go
 * through placeSurface(), which also cuts the widget's mask to the panel. A page resize places the
 * panel directly, unless an animation is running and can be steered instead. The hosted screen
 * must be gone before the scope is, which sets the order in the destructor.
 */
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"

#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/data/installment_service_provider.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillet {

void DesktopExpenseOverlayController::expand() {
    // The flag is never reset, so expandedChanged goes out at most once and repeated calls do not
    // restart the animation.
    if (_expanded) return;
    _expanded = true;
    Q_EMIT expandedChanged();
}

namespace {

// The form of this panel alone; it goes with the panel's scope.
std::vector<Override> panelOverrides() {
    return {expenseEntryViewModelProvider.overrideWith([](Ref& ref) {
        return std::make_shared<ExpenseEntryViewModel>(ref.read(expenseRepositoryProvider), ref.read(fixedExpenseServiceProvider),
                                                       ref.read(installmentServiceProvider));
    })};
}

}  // namespace

DesktopExpenseOverlay::DesktopExpenseOverlay(ProviderContainer& container, const Builder& builder, QWidget* parent)
    : QWidget(parent),
      _scope(std::make_unique<ProviderContainer>(panelOverrides(), &container)),
      _controller(new DesktopExpenseOverlayController(this)),
      _surface(new QFrame(this)),
      _widthAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("desktop_expense_overlay"));
    _surface->setObjectName(QStringLiteral("desktop-expense-overlay-panel"));
    _surface->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(_surface);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder runs before expandedChanged is connected. A screen that calls expand() while it
    // is being built gets no animation; the first resize reads the flag and places the panel at
    // its wide width.
    _screen = builder(*_controller, *_scope);
    if (_screen) layout->addWidget(_screen);
    applyColours();

    _widthAnimation->setDuration(kWidthAnimationMs);
    _widthAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { placeSurface(value.toInt()); });
    connect(_controller, &DesktopExpenseOverlayController::expandedChanged, this, &DesktopExpenseOverlay::animateToTarget);
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// scope would go while the screen still exists.
DesktopExpenseOverlay::~DesktopExpenseOverlay() {
    // The screen watches the panel's scope: it goes first.
    delete _screen;
    _screen = nullptr;
}

int DesktopExpenseOverlay::panelWidth(int pageWidth, bool expanded) {
    const int target = expanded ? kWideWidth : kNarrowWidth;
    // A page of 1200 gives 560, or 980 once expanded; a page of 600 gives 504 for both. At 96 or
    // less no margin can be kept and the panel takes the whole page.
    if (pageWidth - kMinimumMargin > 0) return std::min(target, pageWidth - kMinimumMargin);
    return pageWidth;
}

bool DesktopExpenseOverlay::isAnimatingWidth() const { return _widthAnimation->state() == QAbstractAnimation::Running; }

void DesktopExpenseOverlay::animateToTarget() {
    const int target = panelWidth(width(), _controller->expanded());
    _widthAnimation->stop();
    // On a small page both forms can have the same width, and then there is nothing to animate.
    if (_surface->width() == target) return;
    _widthAnimation->setStartValue(_surface->width());
    _widthAnimation->setEndValue(target);
    _widthAnimation->start();
}

void DesktopExpenseOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int target = panelWidth(width(), _controller->expanded());
    if (isAnimatingWidth()) {
        // The running animation keeps its pace and heads for the new target; placing the surface
        // here would make it jump.
        _widthAnimation->setEndValue(target);
        return;
    }
    placeSurface(target);
}

void DesktopExpenseOverlay::placeSurface(int panelWidth) {
    const QRect area(width() - panelWidth, 0, panelWidth, height());
    _surface->setGeometry(area);
    // Clicks beside the panel reach the page's barrier below.
    setMask(QRegion(area));
}

void DesktopExpenseOverlay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColours();
}

void DesktopExpenseOverlay::applyColours() {
    const QColor background = AppColors::of(this).isDark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
    const QString sheet = QStringLiteral("QFrame#desktop-expense-overlay-panel { background: %1; border-top-left-radius: %2px;"
                                         " border-bottom-left-radius: %2px; }")
                              .arg(background.name())
                              .arg(kCornerRadius);
    // Setting a style sheet makes Qt polish the surface and its children again, so an unchanged
    // one is skipped.
    if (_surface->styleSheet() != sheet) _surface->setStyleSheet(sheet);
}

}  // namespace quillet
