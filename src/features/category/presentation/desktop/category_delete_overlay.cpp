/*
 * Builds the delete dialog once, in the constructor, from the given category, expense count and
 * possible targets. A count above zero adds a warning and a combo box; otherwise a plain question
 * is shown. The chosen target starts at initialTarget, follows the combo box and is handed to
 * onConfirm. The dialog deletes nothing itself: its owner sets the callbacks and calls
 * setProcessing around the work, which blocks cancelling and confirming.
 */
#include "features/category/presentation/desktop/category_delete_overlay.h"

#include "l10n/app_language.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

QIcon glyphIcon(const QString& icon, int size) {
    // Twice the pixels at a device pixel ratio of 2 keep the glyph sharp on dense screens. For
    // size 18 the pixmap has 36 by 36 pixels, while the painter still works in coordinates from 0
    // to 18.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it must be cleared before the glyph is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    CategoryIcon::paintGlyph(painter, QRectF(0, 0, size, size), icon, size);
    return QIcon(pixmap);
}

}  // namespace

std::optional<QString> CategoryDeleteOverlay::initialTarget(const QList<Category>& movable) {
    for (const Category& category : movable)
        if (category.id == QLatin1String(CategoryService::kOtherCategoryId)) return category.id;
    if (!movable.isEmpty()) return movable.first().id;
    return std::nullopt;
}

QString CategoryDeleteOverlay::expenseCountText(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("이 카테고리에 ") + n + QStringLiteral("개의 지출이 있습니다."),
               QStringLiteral("このカテゴリーに") + n + QStringLiteral("件の支出があります。"),
               QStringLiteral("This category has ") + n + QStringLiteral(" expenses."));
}

// The target is set even when no combo box is built, so confirming a category without expenses
// still passes one on. With no movable categories onConfirm receives nullopt.
CategoryDeleteOverlay::CategoryDeleteOverlay(QWidget* parent, const CategoryDeleteInfo& info,
                                             const QList<Category>& movable)
    : ScrimOverlay(parent, 0.54), _info(info), _target(initialTarget(movable)) {
    setObjectName(QStringLiteral("category_delete_dialog"));
    // Dismissing follows the same rule as the Cancel button and is ignored while processing.
    onDismiss = [this] {
        if (onCancel && !_processing) onCancel();
    };
    QVBoxLayout* layout = cardLayout();
    QWidget* content = card();
    layout->addWidget(plainLabel(tr3(QStringLiteral("카테고리 삭제"), QStringLiteral("カテゴリー削除"), QStringLiteral("Delete Category")),
                                 QStringLiteral("category_delete_title"), content, 18, QFont::Bold));
    auto* identity = new QHBoxLayout;
    identity->addWidget(new CategoryIconSmall(info.category.emoji, 24, content));
    QLabel* name = plainLabel(info.category.name, QStringLiteral("category_delete_name"), content, 15, QFont::DemiBold);
    // Without wrapping, and with its width hint ignored, the label can be narrower than its text.
    // A long name is then cut off instead of widening the card.
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    identity->addWidget(name, 1);
    layout->addLayout(identity);

    if (info.expenseCount <= 0) {
        layout->addWidget(plainLabel(tr3(QStringLiteral("이 카테고리를 삭제하시겠습니까?"), QStringLiteral("このカテゴリーを削除しますか？"),
                                         QStringLiteral("Delete this category?")),
                                     QStringLiteral("category_delete_question"), content));
    } else {
        auto* warning = new QFrame(content);
        warning->setObjectName(QStringLiteral("category_delete_warning"));
        QColor tint = AppColors::danger;
        // About 25 percent opacity on dark themes (64 of 255) and 12 percent on light ones (31 of
        // 255).
        tint.setAlpha(AppColors::of(parent).isDark ? 0x40 : 0x1F);
        // The selector names this one frame because QLabel is itself a QFrame; a plain QFrame rule
        // would also give the labels inside a background.
        warning->setStyleSheet(QStringLiteral("QFrame#category_delete_warning { background: %1; border-radius: 12px; }")
                                   .arg(cssColour(tint)));
        auto* row = new QHBoxLayout(warning);
        row->setContentsMargins(12, 10, 12, 10);
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("warning")), warning);
        icon->setFont(IconFont::font(20));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
        row->addWidget(icon);
        row->addWidget(plainLabel(expenseCountText(info.expenseCount), QStringLiteral("category_delete_count"), warning), 1);
        layout->addWidget(warning);
        layout->addWidget(plainLabel(tr3(QStringLiteral("지출을 이동할 카테고리를 선택하세요:"),
                                         QStringLiteral("支出を移動するカテゴリーを選択してください："),
                                         QStringLiteral("Select a category to move expenses to:")),
                                     QStringLiteral("category_delete_move_label"), content, 13));
        _targets = new QComboBox(content);
        _targets->setObjectName(QStringLiteral("category_delete_targets"));
        _targets->setView(new QListView(_targets));
        _targets->view()->setTextElideMode(Qt::ElideRight);
        // The width follows the minimum length of 10 characters, not the longest category name, so
        // long names cannot stretch the dialog.
        _targets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        _targets->setMinimumContentsLength(10);
        // The id travels as item data, so the choice is read back by id and does not depend on the
        // displayed name.
        for (const Category& category : movable) _targets->addItem(glyphIcon(category.emoji, 18), category.name, category.id);
        if (_target) _targets->setCurrentIndex(_targets->findData(*_target));
        // Connected only after filling. Adding the first item makes row 0 current, and a handler
        // already in place would overwrite the target from initialTarget with that row's id.
        connect(_targets, &QComboBox::currentIndexChanged, this, [this](int index) {
            // An index of -1 means no current item; the last target is kept then.
            if (index >= 0) _target = _targets->itemData(index).toString();
        });
        layout->addWidget(_targets);
    }

    auto* buttons = new QHBoxLayout;
    _cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), content);
    _cancel->setObjectName(QStringLiteral("category_delete_cancel"));
    _cancel->setProperty("outlined", true);
    _cancel->setAutoDefault(false);
    _delete = new QPushButton(tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")), content);
    _delete->setObjectName(QStringLiteral("category_delete_confirm"));
    // Inside a QDialog an auto-default button can be pressed by Enter, which must not trigger a
    // deletion.
    _delete->setAutoDefault(false);
    _delete->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(AppColors::danger.name()));
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_delete, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (onCancel && !_processing) onCancel();
    });
    connect(_delete, &QPushButton::clicked, this, &CategoryDeleteOverlay::confirm);
    fit();
}

// The flag is needed besides the disabled buttons, because onDismiss and the public confirm can be
// reached without clicking either of them.
void CategoryDeleteOverlay::setProcessing(bool processing) {
    _processing = processing;
    _cancel->setEnabled(!processing);
    _delete->setEnabled(!processing);
}

void CategoryDeleteOverlay::confirm() {
    // The flag is only read here; the owner raises it through setProcessing once its work starts.
    if (_processing || !onConfirm) return;
    onConfirm(_target);
}

}  // namespace quillet
