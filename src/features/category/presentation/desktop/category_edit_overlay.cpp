/*
 * Builds one dialog for both adding and editing; whether a category was passed in decides the
 * titles, starting values and button text. Choosing an icon may fill the name field, and each
 * change of that field refreshes the counter. Enter or the confirm button passes the name and icon
 * to onConfirm. Nothing is validated or stored here: the owner does that and calls setProcessing
 * meanwhile.
 */
#include "features/category/presentation/desktop/category_edit_overlay.h"

#include "features/category/presentation/desktop/category_icon_choice_grid.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

namespace {
// Counted in QString's UTF-16 units, so a character outside the basic plane, such as many emoji,
// takes two of the 10.
constexpr int kMaxNameLength = 10;
}

CategoryEditOverlay::CategoryEditOverlay(QWidget* parent, std::optional<Category> editing)
    : ScrimOverlay(parent, 0.54), _editing(std::move(editing)), _typedByUser(_editing.has_value()) {
    setObjectName(_editing ? QStringLiteral("category_edit_dialog") : QStringLiteral("category_add_dialog"));
    onDismiss = [this] {
        if (onCancel && !_processing) onCancel();
    };
    // The fields scroll, while the buttons are added to the card itself further down and stay
    // visible when the page is low.
    auto* scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    scroll->setWidget(content);
    cardLayout()->addWidget(scroll, 1);

    layout->addWidget(plainLabel(_editing ? tr3(QStringLiteral("카테고리 수정"), QStringLiteral("カテゴリー編集"), QStringLiteral("Edit Category"))
                                          : tr3(QStringLiteral("카테고리 추가"), QStringLiteral("カテゴリー追加"), QStringLiteral("Add Category")),
                                 QStringLiteral("category_dialog_title"), content, 18, QFont::Bold));
    layout->addWidget(plainLabel(tr3(QStringLiteral("카테고리 이름"), QStringLiteral("カテゴリー名"), QStringLiteral("Category name")),
                                 QStringLiteral("category_name_label"), content, 13, QFont::DemiBold));
    _name = new QLineEdit(_editing ? _editing->name.left(kMaxNameLength) : QString(), content);
    _name->setObjectName(QStringLiteral("category_name_field"));
    _name->setMaxLength(kMaxNameLength);
    layout->addWidget(_name);
    _counter = mutedLabel(QString(), QStringLiteral("category_name_counter"), content);
    _counter->setAlignment(Qt::AlignRight);
    layout->addWidget(_counter);
    // textEdited fires for the user's typing but not for setText, which is how a caption filled in
    // by the grid is told apart from a typed name. textChanged fires for both, so the counter
    // follows either.
    connect(_name, &QLineEdit::textEdited, this, [this] { _typedByUser = true; });
    connect(_name, &QLineEdit::textChanged, this, &CategoryEditOverlay::updateCounter);
    connect(_name, &QLineEdit::returnPressed, this, &CategoryEditOverlay::confirm);
    // The starting text was set before the connection existed, so the first count has to be made
    // by hand.
    updateCounter();

    layout->addWidget(plainLabel(tr3(QStringLiteral("아이콘 선택"), QStringLiteral("アイコン選択"), QStringLiteral("Select icon")),
                                 QStringLiteral("category_icon_label"), content, 13, QFont::DemiBold));
    // A new category starts with an icon already selected, so one is passed on even if the user
    // picks none. This does not call onChoose, and the name stays empty.
    _grid = new CategoryIconChoiceGrid(_editing ? _editing->emoji
                                                : QStringLiteral("restaurant"),
                                       content);
    // The grid's height does not depend on the width, so 0 will do: 5 rows of 72 give 360. As a
    // minimum it makes the area scroll rather than squeeze the grid.
    _grid->setMinimumHeight(_grid->heightForWidth(0));
    _grid->onChoose = [this](const QString&, const QString& caption) {
        // The flag stays false after this, so picking "home" and then "pets" changes the name from
        // 주거 to 반려동물. Once the user types, later picks change only the icon.
        if (!_typedByUser) _name->setText(caption);
    };
    layout->addWidget(_grid);

    auto* buttons = new QHBoxLayout;
    _cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), card());
    _cancel->setObjectName(QStringLiteral("category_dialog_cancel"));
    _cancel->setProperty("outlined", true);
    _cancel->setAutoDefault(false);
    _confirm = new QPushButton(_editing ? tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit"))
                                        : tr3(QStringLiteral("추가"), QStringLiteral("追加"), QStringLiteral("Add")),
                               card());
    _confirm->setObjectName(QStringLiteral("category_dialog_confirm"));
    _confirm->setAutoDefault(false);
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_confirm, 1);
    cardLayout()->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (onCancel && !_processing) onCancel();
    });
    connect(_confirm, &QPushButton::clicked, this, &CategoryEditOverlay::confirm);
    setCardMinimumHeight(560);
    fit();
    _name->setFocus();
}

void CategoryEditOverlay::updateCounter() {
    _counter->setText(QStringLiteral("%1/%2").arg(_name->text().size()).arg(kMaxNameLength));
}

void CategoryEditOverlay::setProcessing(bool processing) {
    // The name field stays enabled, so Enter still reaches confirm, and the flag stops it there.
    _processing = processing;
    _cancel->setEnabled(!processing);
    _confirm->setEnabled(!processing);
}

void CategoryEditOverlay::confirm() {
    if (_processing || !onConfirm) return;
    // The text goes out as typed, spaces included; the view model's add and update trim the name
    // they are given.
    onConfirm(_name->text(), _grid->selected());
}

}  // namespace quillet
