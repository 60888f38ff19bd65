/*
 * Shows the form that adds, edits or deletes a custom budget and hands the outcome to the caller
 * of ask(). Input handlers write to _form, and render() copies the form's state back to the
 * widgets that depend on it. Saving builds a budget from the form: a flag makes the faulty section
 * shake and scroll into view, while a budget is stored in _result before finish() emits the signal
 * ask() waits for. Closing without a result makes ask() return none. The dialogs are awaited, so
 * the sheet may be destroyed meanwhile, and code that touches it afterwards checks a QPointer
 * first.
 */
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "features/budget/presentation/desktop/budget_choice_dialog.h"
#include "features/budget/presentation/desktop/emoji_picker_sheet.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <numbers>

namespace quillet {

// A flaggable part of the form. While it is the flagged one it swings
// sideways and wears a fading red outline, driven by the sheet's animation.
class CustomBudgetShakeSection : public QWidget {
public:
    // The layout takes over the content, which is why the build methods can create their widgets
    // without a parent. The inset leaves room for the outline and for the swing.
    explicit CustomBudgetShakeSection(QWidget* content, QWidget* parent = nullptr) : QWidget(parent) {
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(kInset, kInset, kInset, kInset);
        _layout->addWidget(content);
    }

    // v runs from 0 to 1 over the shake; none draws the section at rest.
    void setShake(std::optional<double> v) {
        _value = v;
        // Seven half waves that shrink to nothing at v = 1. At v = 0.25 the sine is about -0.71,
        // which gives -3.7 and rounds to -4, so the margins become 4 on the left and 12 on the
        // right. The offset stays within 7, less than the inset of 8, so no margin turns negative,
        // and the two changes cancel out so that the content keeps its width.
        const int offset = v ? int(std::lround(std::sin(7 * std::numbers::pi * *v) * 7 * (1 - *v))) : 0;
        _layout->setContentsMargins(kInset + offset, kInset, kInset - offset, kInset);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_value) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = AppColors::danger;
        // The outline starts at 90 % opacity and is gone when the shake ends.
        outline.setAlphaF(std::clamp(0.9 * (1 - *_value), 0.0, 1.0));
        painter.setPen(QPen(outline, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 px pen reaches 0.75 px beyond its path, so moving the path in by 1 px keeps the
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }

private:
    static constexpr int kInset = 8;
    QVBoxLayout* _layout = nullptr;
    std::optional<double> _value;
};

namespace {

// flagError() starts the scroll 300 ms into the shake. At 250 ms long it ends at about 550 ms,
// while the section is still moving.
constexpr int kShakeMs = 700;
constexpr int kScrollToFieldMs = 250;

// The result is partly transparent. QColor::name() writes no alpha by default, so the style sheets
// here take this colour through cssColour() instead.
QColor fieldBorderColour(const QWidget* widget) {
    QColor colour = AppColors::of(widget).isDark ? QColor(0x37, 0x41, 0x51) : QColor(0xE2, 0xE8, 0xF0);
    colour.setAlphaF(0.6);
    return colour;
}

// 7 March 2025 reads "2025. 3. 7." in Korean, "2025/3/7" in Japanese and "3/7/2025" in English.
// English leaves the switch for the last return, which also serves as the fallback.
QString dateText(QDate date) {
    switch (currentLanguage()) {
        case AppLanguage::Korean: return date.toString(QStringLiteral("yyyy. M. d."));
        case AppLanguage::Japanese: return date.toString(QStringLiteral("yyyy/M/d"));
        case AppLanguage::English: break;
    }
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Digits only: whatever else is typed or pasted is dropped ("12a3" keeps 123).
void keepDigits(QLineEdit* field, const std::function<void(const QString&)>& onChange) {
    // textEdited comes from user input only. The setText() call in the handler does not emit it,
    // so the handler does not call itself again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
        QString digits = text;
        digits.remove(notDigit);
        if (digits != text) field->setText(digits);
    });
    // Unlike textEdited, this signal also fires for setText(). The text a field was constructed
    // with is not reported, since the connection is made later.
    QObject::connect(field, &QLineEdit::textChanged, field, onChange);
}

// The date picker of the sheet: a month calendar between `first` and 2100-01-01.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate selected, QDate first) {
    // The parent owns the dialog and can be destroyed during the wait, which a plain pointer would
    // not show.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("custom_budget_date_picker"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("custom_budget_calendar"));
    // The range is set before the selection because the calendar keeps the selected date within
    // the range in force.
    calendar->setDateRange(first, QDate(2100, 1, 1));
    calendar->setSelectedDate(selected);
    calendar->setGridVisible(false);
    layout->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    // A single click on a day picks it and closes the dialog, with no separate confirm button. The
    // activated signal does the same for the keyboard.
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, &QDialog::accept);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // If the dialog is gone, so is the calendar, its child. This check therefore has to come
    // before either of them is read.
    if (!dialog) co_return std::nullopt;
    // Escape or closing the window rejects the dialog, and the caller gets none instead of the day
    // that happened to be selected.
    const bool picked = dialog->result() == QDialog::Accepted;
    const QDate date = calendar->selectedDate();
    dialog->deleteLater();
    if (!picked) co_return std::nullopt;
    co_return date;
}

}  // namespace

CustomBudgetEditSheet::CustomBudgetEditSheet(QList<Category> categories, std::optional<CustomBudgetEntity> existing,
                                             QWidget* parent)
    : QWidget(parent), _existing(std::move(existing)) {
    setObjectName(QStringLiteral("custom_budget_edit_sheet"));
    setAttribute(Qt::WA_StyledBackground);
    // The form has to be filled before the build methods run, because they take their first texts
    // from it. The snapshot is taken before any input handler exists, so it holds the untouched
    // state.
    _form = CustomBudgetEditForm::initial(_existing, Clock::current().today());
    _initialSnapshot = _form.snapshot();
    const QSize window = parent ? parent->window()->size() : QSize(560, 760);
    // The width follows the window up to 560, and the height is kept between 480 and 760. A window
    // of 1000 x 400 gives 560 x 480, and one of 400 x 900 gives 400 x 760.
    resize(std::min(560, window.width()), std::min(760, std::max(480, window.height())));

    _shake = new QVariantAnimation(this);
    _shake->setObjectName(QStringLiteral("custom_budget_shake"));
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    _shake->setDuration(kShakeMs);
    // One animation serves all sections. Each tick goes to the section of the field flagged at
    // that moment, so flagging another field redirects the shake without a new connection.
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!_shakingField) return;
        if (CustomBudgetShakeSection* section = _sections.value(*_shakingField)) section->setShake(value.toDouble());
    });
    // Runs only when the shake reaches its end, because stop() does not emit finished. It puts the
    // sections back to rest and forgets the flagged field.
    connect(_shake, &QVariantAnimation::finished, this, [this] {
        for (CustomBudgetShakeSection* section : std::as_const(_sections)) section->setShake(std::nullopt);
        _shakingField.reset();
    });

    _scrollToField = new QVariantAnimation(this);
    _scrollToField->setObjectName(QStringLiteral("custom_budget_scroll"));
    _scrollToField->setDuration(kScrollToFieldMs);
    _scrollToField->setEasingCurve(QEasingCurve::InOutQuad);
    // _scroll is created further down. The handler reads it when a value arrives, and the
    // animation is first started by scrollToSection().
    connect(_scrollToField, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _scroll->verticalScrollBar()->setValue(value.toInt()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 12, 10);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("custom_budget_close"));
    close->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::of(this).textPrimary, 22));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &CustomBudgetEditSheet::requestClose);
    bar->addWidget(close);
    auto* title = new QLabel(_existing ? tr3(QStringLiteral("맞춤 예산 수정"), QStringLiteral("カスタム予算を編集"),
                                             QStringLiteral("Edit Custom Budget"))
                                       : tr3(QStringLiteral("맞춤 예산 추가"), QStringLiteral("カスタム予算を追加"),
                                             QStringLiteral("Add Custom Budget")),
                             this);
    title->setObjectName(QStringLiteral("custom_budget_edit_title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    // Only a budget that already exists can be deleted. requestDelete() checks the same condition
    // again.
    if (_existing) {
        auto* remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("custom_budget_delete"));
        remove->setIcon(IconFont::icon(QStringLiteral("delete_outline"), AppColors::of(this).textPrimary, 22));
        remove->setToolTip(tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, &CustomBudgetEditSheet::requestDelete);
        bar->addWidget(remove);
    }
    layout->addLayout(bar);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("custom_budget_edit_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(_scroll);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(12, 4, 12, 16);
    list->setSpacing(10);
    // Wraps a part of the form in a shake section and appends it to the list. A part given a field
    // is also entered in _sections, where the animation and the scrolling look it up. A part
    // without one cannot be flagged.
    auto addSection = [&](QWidget* content, std::optional<CustomBudgetEditField> field) {
        auto* section = new CustomBudgetShakeSection(content, body);
        if (field) _sections.insert(*field, section);
        list->addWidget(section);
    };
    addSection(buildNameRow(), CustomBudgetEditField::name);
    addSection(buildAmountField(), CustomBudgetEditField::amount);
    addSection(buildCategorySelector(categories), CustomBudgetEditField::categories);
    // This creates _intervalRow and the section around it, which are entered in _sections below,
    // so it has to run before that line.
    addSection(buildPeriodSelector(), std::nullopt);
    // The start and end date rows share one section, so a flag on the end date shakes both.
    addSection(buildPeriodDetails(), CustomBudgetEditField::endDate);
    // The interval input sits inside the recurring options but is flagged on its own.
    _sections.insert(CustomBudgetEditField::interval, static_cast<CustomBudgetShakeSection*>(_intervalRow->parentWidget()));
    addSection(buildRolloverSwitch(), std::nullopt);
    _errorLabel = new QLabel(body);
    _errorLabel->setObjectName(QStringLiteral("custom_budget_error"));
    // Plain text keeps characters such as "<" in a message from being read as markup.
    _errorLabel->setTextFormat(Qt::PlainText);
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::danger.name()));
    list->addWidget(_errorLabel);
    list->addStretch(1);
    _scroll->setWidget(body);
    layout->addWidget(_scroll, 1);

    auto* saveBar = new QHBoxLayout;
    saveBar->setContentsMargins(16, 10, 16, 16);
    auto* saveButton = new QPushButton(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), this);
    saveButton->setObjectName(QStringLiteral("custom_budget_save"));
    saveButton->setMinimumHeight(48);
    saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; font-weight: 600; }")
            .arg(AppColors::primary.name()));
    connect(saveButton, &QPushButton::clicked, this, &CustomBudgetEditSheet::save);
    saveBar->addWidget(saveButton);
    layout->addLayout(saveBar);

    // Comes last because render() touches widgets from nearly all the build methods, and their
    // pointers have to be set by then.
    render();
}

CustomBudgetEditSheet::~CustomBudgetEditSheet() = default;

QWidget* CustomBudgetEditSheet::buildNameRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _iconButton = new QToolButton(row);
    _iconButton->setObjectName(QStringLiteral("custom_budget_icon"));
    _iconButton->setFixedSize(52, 52);
    _iconButton->setAutoRaise(true);
    _iconButton->setCursor(Qt::PointingHandCursor);
    // renderIcon() puts the icon into this layout, so the layout has to exist before the first
    // call a few lines below.
    new QHBoxLayout(_iconButton);
    _iconButton->layout()->setContentsMargins(0, 0, 0, 0);
    connect(_iconButton, &QToolButton::clicked, this, &CustomBudgetEditSheet::pickIcon);
    layout->addWidget(_iconButton);
    renderIcon();
    _name = new QLineEdit(_form.nameText, row);
    _name->setObjectName(QStringLiteral("custom_budget_name"));
    _name->setMaxLength(20);
    _name->setPlaceholderText(tr3(QStringLiteral("예: 용돈, 온라인쇼핑"), QStringLiteral("例：お小遣い、ネットショッピング"),
                                  QStringLiteral("e.g. Allowance, Online Shopping")));
    _name->setToolTip(tr3(QStringLiteral("이름"), QStringLiteral("名前"), QStringLiteral("Name")));
    _name->setMinimumHeight(44);
    // Connected after the initial text is set, so filling the field does not write to the form. No
    // render() follows, since no other widget shows the name.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString& text) { _form.nameText = text; });
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(mutedLabel(tr3(QStringLiteral("이름"), QStringLiteral("名前"), QStringLiteral("Name")), {}, row));
    column->addWidget(_name);
    layout->addLayout(column, 1);
    return row;
}

QWidget* CustomBudgetEditSheet::buildAmountField() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(mutedLabel(tr3(QStringLiteral("예산 금액"), QStringLiteral("予算金額"), QStringLiteral("Budget Amount")), {}, box));
    _amount = new QLineEdit(_form.amountText, box);
    _amount->setObjectName(QStringLiteral("custom_budget_amount"));
    _amount->setInputMethodHints(Qt::ImhDigitsOnly);
    _amount->setMinimumHeight(48);
    QFont font = _amount->font();
    font.setPixelSize(20);
    font.setBold(true);
    _amount->setFont(font);
    // The amount goes into the form as text and is turned into a number only when the form is
    // built. No render() is needed, as nothing else on the sheet shows it.
    keepDigits(_amount, [this](const QString& digits) { _form.amountText = digits; });
    layout->addWidget(_amount);
    return box;
}

QWidget* CustomBudgetEditSheet::buildCategorySelector(const QList<Category>& categories) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionTitle(
        tr3(QStringLiteral("대상 카테고리"), QStringLiteral("対象カテゴリー"), QStringLiteral("Target Categories")), box));
    // Chips take the width their names need and wrap onto further lines.
    auto* chipArea = new QWidget(box);
    chipArea->setObjectName(QStringLiteral("custom_budget_chips"));
    auto* chips = new FlowLayout(chipArea, 8);
    const QColor border = fieldBorderColour(this);
    QColor fill = AppColors::primary;
    fill.setAlphaF(0.12);
    // The two states differ by style alone: the checked rule adds the tinted fill, the primary
    // colour and bold text. render() decides which chips are checked.
    const QString style = QStringLiteral(
                              "QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 12px; "
                              "text-align: left; background: transparent; color: %4; font-weight: 400; }"
                              "QPushButton:checked { border: 1.5px solid %2; background: %3; color: %2; font-weight: 700; }")
                              .arg(cssColour(border), AppColors::primary.name(), cssColour(fill),
                                   AppColors::of(this).textPrimary.name());
    for (const Category& category : categories) {
        // "&" would otherwise mark a shortcut letter and vanish from the name.
        auto* chip = new QPushButton(QString(category.name).replace(QLatin1Char('&'), QStringLiteral("&&")), chipArea);
        chip->setObjectName(QStringLiteral("custom_budget_chip_") + category.id);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        const CategoryIconData& entry = CategoryIcons::resolve(category.emoji);
        chip->setIcon(IconFont::icon(entry.iconName, entry.color, 18));
        chip->setStyleSheet(style);
        // The handler outlives this loop, so it keeps its own copy of the id instead of a
        // reference to the category.
        const QString id = category.id;
        // The click has already flipped the chip by itself. The form is changed next, and render()
        // sets the chip from it, so the form has the last word. setChecked() does not emit
        // clicked, so render() cannot set this handler off again.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            _form.toggleCategory(id);
            render();
        });
        chips->addWidget(chip);
        _chips.insert(id, chip);
    }
    layout->addWidget(chipArea);
    return box;
}

QWidget* CustomBudgetEditSheet::buildPeriodSelector() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionTitle(tr3(QStringLiteral("기간"), QStringLiteral("期間"), QStringLiteral("Period")), box));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString style =
        QStringLiteral("QPushButton { border: 1px solid %1; padding: 8px; background: transparent; color: %3; }"
                       "QPushButton:checked { background: %2; color: white; font-weight: 600; }")
            .arg(cssColour(fieldBorderColour(this)), AppColors::primary.name(), AppColors::of(this).textPrimary.name());
    // The two segments are plain checkable buttons with no exclusive group. Keeping exactly one of
    // them checked is up to render().
    _repeat = new QPushButton(tr3(QStringLiteral("반복"), QStringLiteral("繰り返し"), QStringLiteral("Repeat")), box);
    _repeat->setObjectName(QStringLiteral("custom_budget_period_repeat"));
    _range = new QPushButton(tr3(QStringLiteral("기간 지정"), QStringLiteral("期間指定"), QStringLiteral("Date range")), box);
    _range->setObjectName(QStringLiteral("custom_budget_period_range"));
    for (QPushButton* segment : {_repeat, _range}) {
        segment->setCheckable(true);
        segment->setStyleSheet(style);
        segments->addWidget(segment, 1);
    }
    // Pressing the segment that is already active would uncheck it. render() sets both from the
    // form afterwards, which restores the check.
    connect(_repeat, &QPushButton::clicked, this, [this] {
        _form.chooseRecurring();
        render();
    });
    connect(_range, &QPushButton::clicked, this, [this] {
        _form.chooseOneOff();
        render();
    });
    layout->addLayout(segments);

    _recurringOptions = new QWidget(box);
    _recurringOptions->setObjectName(QStringLiteral("custom_budget_recurring_options"));
    auto* options = new QVBoxLayout(_recurringOptions);
    options->setContentsMargins(12, 8, 12, 8);
    options->setSpacing(4);
    // The rule names the box by its object name, so the labels and buttons inside do not get a
    // border of their own.
    _recurringOptions->setStyleSheet(QStringLiteral("#custom_budget_recurring_options { border: 1px solid %1; border-radius: 12px; }")
                                         .arg(cssColour(fieldBorderColour(this))));
    // Both radio buttons have the same parent, which makes Qt treat them as mutually exclusive.
    // render() relies on that when it switches between them.
    _monthly = new QRadioButton(
        tr3(QStringLiteral("매달 반복"), QStringLiteral("毎月繰り返し"), QStringLiteral("Repeat monthly")), _recurringOptions);
    _monthly->setObjectName(QStringLiteral("custom_budget_repeat_monthly"));
    _monthlySubtitle = mutedLabel(QString(), QStringLiteral("custom_budget_repeat_monthly_subtitle"), _recurringOptions);
    _everyNDays = new QRadioButton(tr3(QStringLiteral("일정 간격으로 반복"), QStringLiteral("一定間隔で繰り返し"),
                                       QStringLiteral("Repeat at a set interval")),
                                   _recurringOptions);
    _everyNDays->setObjectName(QStringLiteral("custom_budget_repeat_interval"));
    _intervalSubtitle = mutedLabel(QString(), QStringLiteral("custom_budget_repeat_interval_subtitle"), _recurringOptions);
    connect(_monthly, &QRadioButton::clicked, this, [this] {
        _form.chooseRecurringType(CustomBudgetPeriodType::monthly);
        render();
    });
    connect(_everyNDays, &QRadioButton::clicked, this, [this] {
        _form.chooseRecurringType(CustomBudgetPeriodType::everyNDays);
        render();
    });
    auto* divider = new QFrame(_recurringOptions);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(fieldBorderColour(this))));

    // Created without a parent because the shake section below adopts it. From then on
    // _intervalRow->parentWidget() is that section. The constructor casts to the type on that
    // basis and render() hides the section through it, so no other widget may be put in between.
    _intervalRow = new QWidget;
    auto* intervalLayout = new QHBoxLayout(_intervalRow);
    intervalLayout->setContentsMargins(24, 0, 0, 0);
    intervalLayout->setSpacing(8);
    // English has words on both sides of the number, "Repeats every 10 days", while the Korean and
    // Japanese texts start with the number and need only the label after it.
    if (currentLanguage() == AppLanguage::English) intervalLayout->addWidget(new QLabel(QStringLiteral("Repeats every"), _intervalRow));
    _interval = new QLineEdit(_form.intervalText, _intervalRow);
    _interval->setObjectName(QStringLiteral("custom_budget_interval"));
    _interval->setAlignment(Qt::AlignCenter);
    _interval->setFixedWidth(64);
    _interval->setInputMethodHints(Qt::ImhDigitsOnly);
    // Each change renders again so that the subtitle follows the number. render() does not write
    // to this field, so typing causes no loop and the cursor stays where it is.
    keepDigits(_interval, [this](const QString& digits) {
        _form.setIntervalText(digits);
        render();
    });
    intervalLayout->addWidget(_interval);
    intervalLayout->addWidget(
        new QLabel(tr3(QStringLiteral("일마다 반복돼요"), QStringLiteral("日ごとに繰り返します"), QStringLiteral("days")), _intervalRow));
    intervalLayout->addStretch(1);
    auto* intervalSection = new CustomBudgetShakeSection(_intervalRow, _recurringOptions);

    options->addWidget(_monthly);
    options->addWidget(_monthlySubtitle);
    options->addWidget(divider);
    options->addWidget(_everyNDays);
    options->addWidget(_intervalSubtitle);
    options->addWidget(intervalSection);
    layout->addWidget(_recurringOptions);
    return box;
}

QWidget* CustomBudgetEditSheet::buildPeriodDetails() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Builds one tappable row with a label, the current date and a calendar glyph. The value label
    // is passed by reference to the member pointer, so the call itself sets _startDateValue or
    // _endDateValue, which render() fills later.
    auto dateRow = [&](const QString& name, const QString& label, QLabel*& value, auto onTap) {
        auto* row = new QPushButton(box);
        row->setObjectName(name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 0, 8, 0);
        rowLayout->addWidget(new QLabel(label, row), 1);
        value = new QLabel(row);
        value->setObjectName(name + QStringLiteral("_value"));
        rowLayout->addWidget(value);
        auto* glyph = new QLabel(IconFont::glyph(QStringLiteral("calendar_today")), row);
        glyph->setFont(IconFont::font(18));
        rowLayout->addWidget(glyph);
        connect(row, &QPushButton::clicked, this, onTap);
        layout->addWidget(row);
        return row;
    };
    dateRow(QStringLiteral("custom_budget_start_date"),
            tr3(QStringLiteral("시작일"), QStringLiteral("開始日"), QStringLiteral("Start date")), _startDateValue,
            [this] { pickStartDate(); });
    // Only this row is kept, since render() hides it for recurring budgets. The start date applies
    // to both kinds and stays visible.
    _endDateRow = dateRow(QStringLiteral("custom_budget_end_date"),
                          tr3(QStringLiteral("종료일"), QStringLiteral("終了日"), QStringLiteral("End date")), _endDateValue,
                          [this] { pickEndDate(); });
    return box;
}

QWidget* CustomBudgetEditSheet::buildRolloverSwitch() {
    _rolloverRow = new QWidget;
    auto* layout = new QVBoxLayout(_rolloverRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    _rollover = new QCheckBox(tr3(QStringLiteral("잔액 이월"), QStringLiteral("残額の繰り越し"), QStringLiteral("Roll over balance")),
                              _rolloverRow);
    _rollover->setObjectName(QStringLiteral("custom_budget_rollover"));
    // toggled also fires when render() calls setChecked(). That is harmless to the state, because
    // the value written back is the one just read from the form.
    connect(_rollover, &QCheckBox::toggled, this, [this](bool on) { _form.rolloverEnabled = on; });
    layout->addWidget(_rollover);
    layout->addWidget(mutedLabel(tr3(QStringLiteral("남거나 초과한 금액을 다음 주기로 이월해요"),
                                     QStringLiteral("残った金額や超過分を次の期間に繰り越します"),
                                     QStringLiteral("Carry leftover or overspent amounts into the next period")),
                                 {}, _rolloverRow));
    return _rolloverRow;
}

void CustomBudgetEditSheet::renderIcon() {
    // Only direct child widgets are removed, and the layout, not being a widget, stays for the
    // next icon. deleteLater() leaves the old icon in place until control returns to the event
    // loop.
    for (QWidget* old : _iconButton->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
    auto* icon = new CategoryIcon(_form.emoji, 24, true, 48, 14, _iconButton);
    // The icon covers the button, so mouse events have to pass through it for the click to arrive.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _iconButton->layout()->addWidget(icon);
    // Publishes the chosen value on the button, where it can be read without looking into the icon
    // widget.
    _iconButton->setProperty("iconName", _form.emoji);
}

// Brings the widgets in line with the form and has to follow each form change that shows elsewhere
// on the sheet. The name, amount and interval fields are left alone, because writing to them would
// disturb the user's typing.
void CustomBudgetEditSheet::render() {
    for (auto it = _chips.begin(); it != _chips.end(); ++it) it.value()->setChecked(_form.selectedCategoryIds.contains(it.key()));
    const bool recurring = _form.isRecurring();
    _repeat->setChecked(recurring);
    _range->setChecked(!recurring);
    _recurringOptions->setVisible(recurring);
    // Qt refuses to uncheck the checked button of an exclusive pair. Changing to an interval
    // therefore works through the second call, whose check clears the first button. For a date
    // range neither type matches and the old choice stays checked, but the options are hidden
    // then.
    _monthly->setChecked(_form.periodType == CustomBudgetPeriodType::monthly);
    _everyNDays->setChecked(_form.periodType == CustomBudgetPeriodType::everyNDays);
    // The day of the month comes from the start date: a start on 15 March gives "Repeats on day 15
    // of each month".
    const QString day = QString::number(_form.startDate.day());
    _monthlySubtitle->setText(tr3(QStringLiteral("매달 ") + day + QStringLiteral("일에 반복 (시작일 기준)"),
                                  QStringLiteral("毎月") + day + QStringLiteral("日に繰り返し（開始日基準）"),
                                  QStringLiteral("Repeats on day ") + day + QStringLiteral(" of each month (from start date)")));
    // Text that gives no interval shows a dash in the subtitle, not an error. Errors appear only
    // once the user saves.
    const std::optional<qint64> interval = _form.intervalFromText();
    if (interval) {
        const QString n = QString::number(*interval);
        _intervalSubtitle->setText(tr3(n + QStringLiteral("일마다 반복"), n + QStringLiteral("日ごとに繰り返し"),
                                       QStringLiteral("Every ") + n + QStringLiteral(" days")));
    } else {
        _intervalSubtitle->setText(QStringLiteral("—"));
    }
    // Hides the whole section and not just the row, so its margins leave no gap.
    _intervalRow->parentWidget()->setVisible(_form.periodType == CustomBudgetPeriodType::everyNDays);
    _startDateValue->setText(dateText(_form.startDate));
    // An end date belongs to a date range and a rollover to a recurring budget, so one of the two
    // rows is shown at a time. Hiding a row does not clear its value in the form.
    _endDateRow->setVisible(!recurring);
    _endDateValue->setText(_form.endDate ? dateText(*_form.endDate) : QStringLiteral("—"));
    _rolloverRow->setVisible(recurring);
    _rollover->setChecked(_form.rolloverEnabled);
    // The message stays through later renders until flagError() replaces it, so editing a field
    // does not remove it at once.
    _errorLabel->setVisible(_errorMessage.has_value());
    _errorLabel->setText(_errorMessage.value_or(QString()));
}

void CustomBudgetEditSheet::setStartDate(QDate date) {
    _form.setStartDate(date);
    render();
}

// The date is stored as given. pickEndDate() keeps it from falling before the start by limiting
// the calendar.
void CustomBudgetEditSheet::setEndDate(QDate date) {
    _form.endDate = date;
    render();
}

void CustomBudgetEditSheet::pickIcon() {
    // The sheet is passed as a parameter, not captured. A coroutine keeps its parameters, whereas
    // captures live in the lambda object, which is gone at the end of this statement while the
    // picker is still open.
    fireAndForget(
        [](QPointer<CustomBudgetEditSheet> self) -> QCoro::Task<void> {
            const std::optional<QString> icon = co_await EmojiPickerBottomSheet::ask(self, self->_form.emoji);
            // Covers both a sheet destroyed during the wait and a picker dismissed without a
            // choice, which leaves the icon as it was.
            if (!self || !icon) co_return;
            self->_form.emoji = *icon;
            self->renderIcon();
        }(this),
        QStringLiteral("CustomBudgetEditSheet"));
}

void CustomBudgetEditSheet::pickStartDate() {
    fireAndForget(
        [](QPointer<CustomBudgetEditSheet> self) -> QCoro::Task<void> {
            const std::optional<QDate> date = co_await pickDate(self, self->_form.startDate, QDate(2000, 1, 1));
            // A dismissed calendar leaves the date unchanged. The setter also renders, so the
            // monthly subtitle follows the new day.
            if (self && date) self->setStartDate(*date);
        }(this),
        QStringLiteral("CustomBudgetEditSheet"));
}

void CustomBudgetEditSheet::pickEndDate() {
    fireAndForget(
        [](QPointer<CustomBudgetEditSheet> self) -> QCoro::Task<void> {
            // With no end date yet, the calendar opens on the start date, which is also its
            // earliest day. For a start on 10 March, 9 March cannot be picked.
            const QDate selected = self->_form.endDate.value_or(self->_form.startDate);
            const std::optional<QDate> date = co_await pickDate(self, selected, self->_form.startDate);
            if (self && date) self->setEndDate(*date);
        }(this),
        QStringLiteral("CustomBudgetEditSheet"));
}

// Shows why saving failed and points at the field. The message, the focus, the shake and the later
// scroll are all driven by the one flag.
void CustomBudgetEditSheet::flagError(const CustomBudgetEditFlag& flag) {
    _errorMessage = flag.message;
    if (_shakingField && _shakingField != flag.field) {
        // stop() below does not emit finished, so the usual reset would not run for a section
        // caught in mid-shake. Without this line it would stay shifted and outlined until the new
        // shake ends.
        if (CustomBudgetShakeSection* previous = _sections.value(*_shakingField)) previous->setShake(std::nullopt);
    }
    // Has to be set before the animation starts, since the ticks use it to find their section.
    _shakingField = flag.field;
    // Comes before the focus is set, so the message is shown and the sections have the visibility
    // that matches the form.
    render();
    if (flag.field == CustomBudgetEditField::name) _name->setFocus();
    if (flag.field == CustomBudgetEditField::amount) _amount->setFocus();
    if (flag.field == CustomBudgetEditField::interval) _interval->setFocus();
    // A second flag during the shake starts it again from the beginning.
    _shake->stop();
    // Winds the animation back to the start while it is stopped.
    _shake->setCurrentTime(0);
    _shake->start();
    // The field is captured by value because _shakingField may name another one by then. The
    // position is measured only when the timer fires, after the error label has had time to change
    // the layout, and a section hidden meanwhile is skipped.
    singleShot(300, this, [this, field = flag.field] {
        if (QWidget* section = _sections.value(field); section && section->isVisible()) scrollToSection(section);
    });
}

void CustomBudgetEditSheet::scrollToSection(QWidget* section) {
    // The section ends up 15 % from the top of the visible area, as far as
    // the list can scroll.
    QScrollBar* bar = _scroll->verticalScrollBar();
    // Measured against the scrolled content and not the viewport, so the result does not depend on
    // the current scroll position.
    const int top = section->mapTo(_scroll->widget(), QPoint(0, 0)).y();
    // With a viewport 500 high, a section at 600 gives 600 - 75 = 525, cut to 400 if the bar ends
    // there. A section at 40 gives -35, which becomes 0.
    const int target = std::clamp(top - _scroll->viewport()->height() * 15 / 100, bar->minimum(), bar->maximum());
    _scrollToField->stop();
    // Starting from the bar's current value lets a scroll that interrupts another continue from
    // where that one stopped, without a jump.
    _scrollToField->setStartValue(bar->value());
    _scrollToField->setEndValue(target);
    _scrollToField->start();
}

// Waits for a save or delete and clears _busy however it ends, so a failure does not leave the
// buttons dead. The step may outlast the sheet, hence the check before each write. An exception is
// passed on to whoever runs the task.
QCoro::Task<void> CustomBudgetEditSheet::runBusy(QCoro::Task<void> step) {
    QPointer<CustomBudgetEditSheet> self(this);
    try {
        co_await std::move(step);
    } catch (...) {
        if (self) self->_busy = false;
        throw;
    }
    if (self) self->_busy = false;
}

void CustomBudgetEditSheet::save() {
    // A second press while a save or a delete runs (its dialog open) is ignored.
    if (_busy || _result) return;
    // Set before handleSave() is called, because a QCoro task starts at once and may already open
    // its dialog while the arguments here are evaluated. A save that ends without waiting has the
    // flag cleared again by runBusy() right away.
    _busy = true;
    fireAndForget(runBusy(handleSave()), QStringLiteral("CustomBudgetEditSheet"));
}

void CustomBudgetEditSheet::requestDelete() {
    // handleDelete() reads _existing without checking, so this is the place that rules out a new
    // budget.
    if (_busy || _result || !_existing) return;
    _busy = true;
    fireAndForget(runBusy(handleDelete()), QStringLiteral("CustomBudgetEditSheet"));
}

QCoro::Task<void> CustomBudgetEditSheet::handleSave() {
    QPointer<CustomBudgetEditSheet> self(this);
    // build() returns either a flag for the first thing to correct or a complete budget. The new
    // id is made for each attempt, also when a budget is being edited.
    const auto built = _form.build(_existing, QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (const auto* flag = std::get_if<CustomBudgetEditFlag>(&built)) {
        flagError(*flag);
        co_return;
    }
    // Holds the form as it was when the user pressed save. Changes made to the form while the
    // question below is open do not reach it.
    const CustomBudgetEntity budget = std::get<CustomBudgetEntity>(built);
    // Keeps the form's number of days equal to the one in the budget being saved.
    if (budget.recurIntervalDays) _form.intervalDays = *budget.recurIntervalDays;
    // Stands when no question is needed, as the user is asked only if asksApplyMode() says the
    // change calls for it.
    CustomBudgetApplyMode mode = CustomBudgetApplyMode::currentPeriod;
    if (asksApplyMode(_existing, budget)) {
        const std::optional<CustomBudgetApplyMode> answer = co_await askApplyMode();
        // Dismissing the question cancels the save: no result is set, and the sheet stays open
        // with the form unchanged.
        if (!self || !answer) co_return;
        mode = *answer;
    }
    // The third value marks a new budget and the fourth a deletion. The result has to be in place
    // before finish(), because the listener in ask() reads it during the signal.
    _result = CustomBudgetEditResult{budget, mode, !_existing, false};
    finish();
}

// Maps "This period" to currentPeriod, "Next period" to nextPeriod and a dismissed dialog to none.
// Nothing of the sheet is touched after the wait, so no QPointer is needed here; the caller checks
// for itself.
QCoro::Task<std::optional<CustomBudgetApplyMode>> CustomBudgetEditSheet::askApplyMode() {
    BudgetChoiceDialog::Texts texts;
    texts.title = tr3(QStringLiteral("변경 적용 시점"), QStringLiteral("変更の適用時点"), QStringLiteral("When to apply changes"));
    texts.message = tr3(QStringLiteral("변경한 설정을 언제부터 적용할까요?\n\n이번 주기부터: 이미 기록된 지출도 새 설정으로 다시 "
                                       "계산돼요.\n다음 주기부터: 진행 중인 주기는 지금 설정을 유지해요."),
                        QStringLiteral("変更した設定をいつから適用しますか？\n\n今の期間から：記録済みの支出も新しい設定で再計算されま"
                                       "す。\n次の期間から：進行中の期間は現在の設定を維持します。"),
                        QStringLiteral("When should the new settings take effect?\n\nThis period: recorded expenses are "
                                       "recalculated with the new settings.\nNext period: the current period keeps its "
                                       "existing settings."));
    texts.noText = tr3(QStringLiteral("다음 주기부터"), QStringLiteral("次の期間から"), QStringLiteral("Next period"));
    texts.yesText = tr3(QStringLiteral("이번 주기부터"), QStringLiteral("今の期間から"), QStringLiteral("This period"));
    const std::optional<bool> answer = co_await BudgetChoiceDialog::ask(this, texts);
    if (!answer) co_return std::nullopt;
    co_return *answer ? CustomBudgetApplyMode::currentPeriod : CustomBudgetApplyMode::nextPeriod;
}

QCoro::Task<void> CustomBudgetEditSheet::handleDelete() {
    QPointer<CustomBudgetEditSheet> self(this);
    const QString name = _existing->name;
    BudgetChoiceDialog::Texts texts;
    texts.title = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"));
    texts.message = tr3(QStringLiteral("\"") + name + QStringLiteral("\" 예산을 삭제할까요?\n기록된 지출은 삭제되지 않아요."),
                        QStringLiteral("「") + name + QStringLiteral("」の予算を削除しますか？\n記録された支出は削除されません。"),
                        QStringLiteral("Delete the \"") + name +
                            QStringLiteral("\" budget?\nYour recorded expenses won't be deleted."));
    texts.noText = tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel"));
    texts.yesText = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"));
    texts.destructive = true;
    const std::optional<bool> answer = co_await BudgetChoiceDialog::ask(this, texts);
    // The answer has three states. Comparing with true treats both "Cancel" and a dismissed dialog
    // as a refusal.
    if (!self || answer != true) co_return;
    // The budget as it was, whatever the form holds by now.
    _result = CustomBudgetEditResult{*_existing, CustomBudgetApplyMode::currentPeriod, false, true};
    finish();
}

// The single way out for saving, deleting and discarding. The flag is set before hide() and the
// signal, so anything they set off that leads back here returns at once, and finished is emitted
// only once.
void CustomBudgetEditSheet::finish() {
    if (_finished) return;
    _finished = true;
    hide();
    Q_EMIT finished();
}

void CustomBudgetEditSheet::closeEvent(QCloseEvent* event) {
    // After finish() the event keeps its default acceptance and the window may close. Before that
    // it is refused, and requestClose() decides, which can mean asking the user first.
    if (_finished) return;
    event->ignore();
    requestClose();
}

void CustomBudgetEditSheet::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same route as the close button, so it cannot skip the question about
    // unsaved changes.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomBudgetEditSheet::requestClose() {
    // _closing is true while the discard question is open, so pressing Escape again does not open
    // a second one.
    if (_closing || _finished) return;
    if (!hasUnsavedChanges()) {
        finish();
        return;
    }
    _closing = true;
    fireAndForget(handleClose(), QStringLiteral("CustomBudgetEditSheet"));
}

QCoro::Task<void> CustomBudgetEditSheet::handleClose() {
    QPointer<CustomBudgetEditSheet> self(this);
    BudgetChoiceDialog::Texts texts;
    texts.title = tr3(QStringLiteral("변경사항을 버릴까요?"), QStringLiteral("変更を破棄しますか？"), QStringLiteral("Discard changes?"));
    texts.message = tr3(QStringLiteral("저장하지 않은 변경사항이 사라져요."), QStringLiteral("保存されていない変更は失われます。"),
                        QStringLiteral("Your unsaved changes will be lost."));
    texts.noText = tr3(QStringLiteral("계속 편집"), QStringLiteral("編集を続ける"), QStringLiteral("Keep editing"));
    texts.yesText = tr3(QStringLiteral("나가기"), QStringLiteral("破棄"), QStringLiteral("Discard"));
    texts.destructive = true;
    const std::optional<bool> answer = co_await BudgetChoiceDialog::ask(this, texts);
    if (!self) co_return;
    // Cleared before the answer is looked at, so that after "Keep editing" the next attempt to
    // close asks again.
    _closing = false;
    // No result is set on this path, which is how the caller learns that nothing was saved.
    if (answer == true) finish();
}

QCoro::Task<std::optional<CustomBudgetEditResult>> CustomBudgetEditSheet::ask(QWidget* parent, QList<Category> categories,
                                                                              std::optional<CustomBudgetEntity> existing) {
    // The navigator around the parent is preferred, then the desktop's root navigator. With
    // neither, the sheet becomes a window of its own.
    Navigator* navigator = Navigator::of(parent);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    if (!navigator) {
        // Shown on its own: a window over the parent's.
        QPointer<CustomBudgetEditSheet> sheet = new CustomBudgetEditSheet(std::move(categories), std::move(existing), parent);
        sheet->setWindowFlag(Qt::Window);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->show();
        co_await qCoro(sheet.data(), &CustomBudgetEditSheet::finished);
        // The parent owns this sheet, so the wait can also end because both were destroyed. That
        // counts as closing without a result.
        if (!sheet) co_return std::nullopt;
        const std::optional<CustomBudgetEditResult> result = sheet->result();
        sheet->deleteLater();
        co_return result;
    }
    auto* sheet = new CustomBudgetEditSheet(std::move(categories), std::move(existing));
    // The result lives outside the sheet because popping the page may destroy the sheet before
    // this coroutine continues. It stays none if the page goes away without finished having been
    // emitted.
    auto result = std::make_shared<std::optional<CustomBudgetEditResult>>();
    QPointer<QWidget> hostWidget(navigator->widget());
    connect(sheet, &CustomBudgetEditSheet::finished, sheet, [sheet, result, hostWidget, navigator] {
        *result = sheet->result();
        // Pops only while the sheet is the top screen, since otherwise another page would be
        // removed. hostWidget tells whether the navigator's widget still exists, and it is tested
        // before the raw navigator pointer is used.
        if (hostWidget && navigator->topScreen() == sheet) navigator->pop();
    });
    QCoro::Task<QVariant> page = navigator->pushScreenForResult(sheet, QStringLiteral("/budget/custom/edit"), PageKind::bottom);
    // The navigator's own back requests go to the sheet's close handling,
    // after the request has returned.
    navigator->setPopGuard(sheet, [guarded = QPointer<CustomBudgetEditSheet>(sheet)] {
        if (guarded) QMetaObject::invokeMethod(guarded, &CustomBudgetEditSheet::requestClose, Qt::QueuedConnection);
        return false;
    });
    // Waits for the page to leave the navigator. Its own value is ignored, as the typed result was
    // stored by the finished handler.
    co_await std::move(page);
    co_return *result;
}

}  // namespace quillet
