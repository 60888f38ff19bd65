/*
 * Builds a push button that shows a ledger's kind, its name and a lock in one row, and passes
 * clicks on to a callback. The row consists of child labels instead of the button's own text and
 * icon, so the constructor has to supply the accessible name, the mouse handling and the minimum
 * size itself.
 */
#include "features/expense/presentation/desktop/desktop_locked_ledger_chip.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

DesktopLockedLedgerChip::DesktopLockedLedgerChip(const QString& label, bool shared, std::function<void()> onTap, QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("desktop_expense_ledger_chip_locked"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setStyleSheet(QStringLiteral("QPushButton#desktop_expense_ledger_chip_locked { background: rgba(148, 163, 184, 40); border: none;"
                                 " border-radius: 8px; padding: 6px 10px; }"));
    const QColor ink = AppColors::of(this).textSecondary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* kind = new QLabel(IconFont::glyph(shared ? QStringLiteral("group") : QStringLiteral("person")), this);
    kind->setFont(IconFont::font(16));
    kind->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    row->addWidget(kind);
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("desktop_expense_ledger_chip_label"));
    // A ledger name that contains markup is shown as typed.
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; background: transparent;"));
    row->addWidget(text);
    auto* lock = new QLabel(IconFont::glyph(QStringLiteral("lock")), this);
    lock->setFont(IconFont::font(14));
    lock->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    row->addWidget(lock);
    // Presses on the icons or the name land on the button itself, so the whole chip reacts as one.
    for (QLabel* part : {kind, text, lock}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, which are empty here. Without
    // this minimum a layout could make the chip too small for its labels.
    setMinimumSize(row->sizeHint());
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        // Calling an empty std::function throws, so a chip made without a callback ignores the
        // click.
        if (onTap) onTap();
    });
}

}  // namespace quillet
