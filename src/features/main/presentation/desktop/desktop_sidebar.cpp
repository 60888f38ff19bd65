/*
 * Builds the window's left column and keeps its sync button in step with a shared sync control.
 * The constructor creates the widgets from top to bottom and finishes with setExtended, the one
 * place that switches between wide and narrow. Clicks on tabs and add entries leave as signals and
 * change nothing here; the selected mark comes back in through setSelectedTab. The sync button is
 * the exception: it calls the control directly, and the control's signals lead to refreshSync,
 * which sets the button's state, text and tooltip and starts or stops the animation behind
 * paintSyncIcon.
 */
#include "features/main/presentation/desktop/desktop_sidebar.h"

#include "features/app_update/presentation/widgets/desktop_update_button.h"

#include "core/shell/shell_sync_control.h"
#include "features/account/presentation/desktop/session_timer_widget.h"
#include "features/main/presentation/desktop/desktop_nav_button.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/snack_message.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kSyncFailureSnackMs = 4000;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    line->setFixedHeight(1);
    return line;
}

// The application's mark: a teal tile with its initial (no icon image ships
// with the program).
QLabel* logoMark(QWidget* parent) {
    // 80 device pixels at ratio 2 make a 40 by 40 tile in logical units, so the drawing below and
    // the label's fixed size both use 40.
    QPixmap pixmap(80, 80);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 40, 40);
    gradient.setColorAt(0, AppColors::primary);
    gradient.setColorAt(1, AppColors::accentGreen);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 40, 40), 10, 10);
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("Q"));
    painter.end();
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("desktop_logo"));
    label->setPixmap(pixmap);
    label->setFixedSize(40, 40);
    return label;
}

}  // namespace

// The sidebar holds a share of the sync control, so the raw pointer used in the connections stays
// valid while the sidebar exists. Child widgets belong to the sidebar through their parent.
DesktopSidebar::DesktopSidebar(ProviderContainer& container, std::shared_ptr<ShellSyncControl> sync, QWidget* parent)
    : QWidget(parent), _sync(std::move(sync)) {
    setObjectName(QStringLiteral("desktop_sidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 16, 10, 16);
    layout->setSpacing(4);

    auto* logoRow = new QHBoxLayout;
    logoRow->setContentsMargins(6, 0, 6, 8);
    logoRow->setSpacing(10);
    logoRow->addWidget(logoMark(this));
    _logoName = new QLabel(QStringLiteral("Quillet"), this);
    _logoName->setObjectName(QStringLiteral("desktop_logo_name"));
    QFont nameFont = _logoName->font();
    nameFont.setPixelSize(18);
    nameFont.setWeight(QFont::Bold);
    _logoName->setFont(nameFont);
    logoRow->addWidget(_logoName, 1);
    layout->addLayout(logoRow);
    layout->addWidget(divider(this));
    layout->addSpacing(8);

    // The enum value serves as both the slot in _tabs and the number sent with tabClicked, so
    // stats is slot 3 and emits 3. The destinations must fill all six slots, because
    // setSelectedTab and setExtended use each pointer without a null check.
    for (const auto& destination : desktopNavDestinations()) {
        auto* button = new DesktopNavButton(destination, this);
        const int index = static_cast<int>(destination.tab);
        connect(button, &QAbstractButton::clicked, this, [this, index] { Q_EMIT tabClicked(index); });
        _tabs[static_cast<size_t>(index)] = button;
        layout->addWidget(button);
    }
    // The stretch takes the spare height, which keeps the tabs at the top and everything added
    // after it at the bottom.
    layout->addStretch(1);
    layout->addWidget(divider(this));
    layout->addSpacing(8);

    _addButton = new QToolButton(this);
    _addButton->setObjectName(QStringLiteral("desktop_expense_add_button"));
    _addButton->setToolTip(tr3(QStringLiteral("지출 등록"), QStringLiteral("支出を登録"), QStringLiteral("Add expense")) +
                           QStringLiteral(" · Ctrl+N"));
    // With InstantPopup a press opens the menu and the button triggers no action of its own, so
    // the requests come from the three menu actions.
    _addButton->setPopupMode(QToolButton::InstantPopup);
    _addButton->setCursor(Qt::PointingHandCursor);
    _addButton->setIcon(IconFont::icon(QStringLiteral("add"), Qt::white, 20));
    _addButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 12px; padding: 8px; }"
                                             "QToolButton:focus { border: 2px solid %2; }"
                                             "QToolButton::menu-indicator { image: none; }")
                                  .arg(AppColors::primary.name(), AppColors::primaryDark.name()));
    _addMenu = new QMenu(_addButton);
    _addMenu->setObjectName(QStringLiteral("desktop_expense_add_menu"));
    // The part after the tab character is only text, which Qt menus draw in the shortcut column.
    // No key sequence is set on the action, so the key itself has to be handled elsewhere.
    QAction* manual = _addMenu->addAction(
        tr3(QStringLiteral("직접 입력"), QStringLiteral("手入力"), QStringLiteral("Enter manually")) + QStringLiteral("\tCtrl+N"));
    manual->setObjectName(QStringLiteral("desktop_expense_add_manual"));
    manual->setData(QStringLiteral("manual"));
    QAction* receipt = _addMenu->addAction(
        tr3(QStringLiteral("영수증 스캔"), QStringLiteral("レシートをスキャン"), QStringLiteral("Scan receipt")));
    receipt->setObjectName(QStringLiteral("desktop_expense_add_receipt"));
    receipt->setData(QStringLiteral("receipt"));
    QAction* bulk = _addMenu->addAction(
        tr3(QStringLiteral("엑셀 일괄등록"), QStringLiteral("Excelで一括登録"), QStringLiteral("Bulk import from Excel")));
    bulk->setObjectName(QStringLiteral("desktop_expense_add_bulk"));
    bulk->setData(QStringLiteral("bulk"));
    connect(manual, &QAction::triggered, this, &DesktopSidebar::addManualRequested);
    connect(receipt, &QAction::triggered, this, &DesktopSidebar::addReceiptRequested);
    connect(bulk, &QAction::triggered, this, &DesktopSidebar::addBulkRequested);
    // setMenu does not take ownership; the menu is deleted with the button because the button is
    // its parent.
    _addButton->setMenu(_addMenu);
    layout->addWidget(_addButton);
    layout->addSpacing(6);

    _syncButton = new QPushButton(this);
    _syncButton->setObjectName(QStringLiteral("desktop_sync_button"));
    _syncButton->setProperty("outlined", true);
    _syncButton->setCursor(Qt::PointingHandCursor);
    connect(_syncButton, &QPushButton::clicked, this, [this] { _sync->syncNow(); });
    connect(_sync.get(), &ShellSyncControl::syncingChanged, this, &DesktopSidebar::refreshSync);
    // Refreshing first lets the tooltip pick up the control's last failure before the message is
    // shown. The window is looked up when the signal arrives, not when the sidebar is built.
    connect(_sync.get(), &ShellSyncControl::rowsFailed, this, [this](const QString& message) {
        refreshSync();
        SnackMessage::of(window())->showMessage(message, kSyncFailureSnackMs, AppColors::danger);
    });
    // The icon turns while a run is under way (animation time, not product time).
    _syncSpin = new QVariantAnimation(this);
    _syncSpin->setObjectName(QStringLiteral("desktop_sync_spin"));
    _syncSpin->setStartValue(0.0);
    _syncSpin->setEndValue(360.0);
    _syncSpin->setDuration(1000);
    // A loop count of -1 repeats until stop() is called, which refreshSync does once the control
    // is no longer syncing. One turn takes a second, so the icon stands at 90 degrees after 250
    // ms.
    _syncSpin->setLoopCount(-1);
    connect(_syncSpin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { paintSyncIcon(value.toReal()); });
    layout->addWidget(_syncButton);
    layout->addSpacing(6);

    _sessionTimer = new SessionTimerWidget(container, true, this);
    layout->addWidget(_sessionTimer);

    _version = new DesktopUpdateButton(container, this);
    layout->addSpacing(6);
    layout->addWidget(_version);

    // This has to stay last: it uses the tabs, timer, version button, add button and sync widgets,
    // whose pointers have no usable value until they are created above.
    setExtended(true);
}

// Every button is told its state, so the previous selection is cleared without being remembered.
// An index outside 0 to 5 leaves no tab selected.
void DesktopSidebar::setSelectedTab(int index) {
    for (size_t i = 0; i < _tabs.size(); ++i) _tabs[i]->setSelected(static_cast<int>(i) == index);
}

// Applies the mode to each part even when it is unchanged; the constructor relies on that, since
// _extended already starts as true. The side margins of 10 leave 200 of the 220 pixels for the
// widgets when extended, and 56 of 76 when collapsed.
void DesktopSidebar::setExtended(bool extended) {
    _extended = extended;
    setFixedWidth(extended ? kExtendedWidth : kCollapsedWidth);
    _logoName->setVisible(extended);
    for (auto* tab : _tabs) tab->setExtended(extended);
    _sessionTimer->setExtended(extended);
    _version->setExtended(extended);
    _addButton->setText(extended ? tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")) : QString());
    _addButton->setToolButtonStyle(extended ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    _addButton->setSizePolicy(extended ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The sync button's text depends on _extended as well, so it is worked out again here.
    refreshSync();
}

// Reads the whole state from the control each time and keeps no copy, so it can be called
// repeatedly and from any of its triggers.
void DesktopSidebar::refreshSync() {
    const bool busy = _sync->isSyncing();
    // Disabling the button during a run keeps a second click from calling syncNow again.
    _syncButton->setEnabled(!busy);
    // setExtended can lead here in the middle of a run; the state check leaves an animation that
    // is already turning alone.
    if (busy && _syncSpin->state() != QAbstractAnimation::Running) _syncSpin->start();
    if (!busy) {
        // Stopping comes before painting, so no later animation step can replace the upright icon.
        _syncSpin->stop();
        paintSyncIcon(0);
    }
    const QString idle = tr3(QStringLiteral("동기화"), QStringLiteral("同期"), QStringLiteral("Sync"));
    _syncButton->setText(_extended ? (busy ? tr3(QStringLiteral("동기화 중..."), QStringLiteral("同期中..."), QStringLiteral("Syncing..."))
                                           : idle)
                                   : QString());
    const std::optional<QDateTime> last = _sync->lastSyncAt();
    const QString lastLine =
        last ? tr3(QStringLiteral("마지막 동기화: "), QStringLiteral("最終同期: "), QStringLiteral("Last sync: ")) +
                   _sync->describeSyncTime(*last)
             : tr3(QStringLiteral("아직 동기화하지 않았어요"), QStringLiteral("まだ同期していません"), QStringLiteral("Not synced yet"));
    const std::optional<QString> failure = _sync->lastFailure();
    // Before the first sync the English tooltip reads "Sync · Ctrl+R" with "Not synced yet" below
    // it; a third line appears only when there is a failure. When collapsed, the button has no
    // text and this is its only wording.
    _syncButton->setToolTip(idle + QStringLiteral(" · Ctrl+R\n") + lastLine +
                            (failure ? QStringLiteral("\n") + *failure : QString()));
}

void DesktopSidebar::paintSyncIcon(qreal degrees) {
    const QPixmap glyph = IconFont::icon(QStringLiteral("sync"), AppColors::primary, 18).pixmap(18, 18);
    if (qFuzzyIsNull(degrees)) {
        _syncButton->setIcon(glyph);
        return;
    }
    // The copy has the glyph's device pixel size and ratio, so it stays sharp on dense screens. At
    // ratio 2, for example, 36 device pixels are 18 logical ones.
    QPixmap turned(glyph.size());
    turned.setDevicePixelRatio(glyph.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = glyph.deviceIndependentSize();
    // Moving the centre to the origin, turning, then moving back makes the glyph spin about its
    // middle. For an 18 pixel glyph the point (9, 9) stays in place; without the shifts it would
    // swing around the top left corner.
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(degrees);
    painter.translate(-size.width() / 2, -size.height() / 2);
    painter.drawPixmap(0, 0, glyph);
    painter.end();
    // A disabled button would grey the turning icon: both modes get it.
    QIcon icon;
    icon.addPixmap(turned, QIcon::Normal);
    icon.addPixmap(turned, QIcon::Disabled);
    _syncButton->setIcon(icon);
}

void DesktopSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppColors& colours = AppColors::of(this);
    painter.fillRect(rect(), colours.surface);
    // The line takes the last pixel column, x = 219 when extended. The layout's right margin of 10
    // keeps the children off it.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colours.divider);  // the divider beside the content
}

}  // namespace quillet
