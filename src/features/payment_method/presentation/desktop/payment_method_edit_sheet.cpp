/*
 * Builds the form for adding or changing a payment method and hands back the checked input. ask()
 * creates the sheet, opens it and suspends until it finishes; submit() gathers the fields, has
 * checkPaymentMethodEdit judge them, and either shows the errors or stores _result and accepts.
 * The target section is built only when alerts are supported, so methods that run in both cases
 * test its widget pointers first. The chosen start day lives in _startDay rather than in an input
 * widget, because it is picked in a separate sheet.
 */
#include "features/payment_method/presentation/desktop/payment_method_edit_sheet.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_config.h"
#include "features/payment_method/presentation/desktop/payment_method_start_day_sheet.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

// Style shared by the type chips. The tint of a checked chip is about 12% opaque (31 of 255) and
// goes through cssColour, because QColor::name() gives #rrggbb and would drop the alpha.
QString chipStyle(const AppColors& colours) {
    QColor tint = AppColors::primary;
    tint.setAlpha(31);
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 16px; "
               "padding: 6px 12px; font-weight: normal; text-align: left; }"
               "QPushButton:checked { background: %3; color: %4; border: 1px solid %4; font-weight: bold; }")
        .arg(colours.textPrimary.name(), colours.border.name(), cssColour(tint), AppColors::primary.name());
}

}  // namespace

// Builds the widgets first and fills in the values at the end. That order matters: the initial
// values need the chips, the fields and, with alerts, the target section to exist. The currency is
// used only while building and is not kept.
PaymentMethodEditSheet::PaymentMethodEditSheet(const std::optional<PaymentMethodEntity>& existing, bool supportsAlerts,
                                               const CurrencyConfig& currency, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("payment_method_edit_sheet"));
    setModal(true);
    resize(460, 640);
    const AppColors& colours = AppColors::of(parent ? parent : this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    // QScrollArea wants the content's layout in place before setWidget; widgets added to that
    // layout later still count towards the scrolled size.
    scroll->setWidget(content);
    outer->addWidget(scroll);

    const bool editing = existing.has_value();
    layout->addWidget(plainLabel(editing ? tr3(QStringLiteral("지출수단 수정"), QStringLiteral("支出手段を編集"),
                                               QStringLiteral("Edit payment method"))
                                         : tr3(QStringLiteral("지출수단 추가"), QStringLiteral("支出手段を追加"),
                                               QStringLiteral("Add payment method")),
                                 QStringLiteral("edit_sheet_title"), content, 18, QFont::Bold));
    layout->addSpacing(8);

    layout->addWidget(plainLabel(tr3(QStringLiteral("이름"), QStringLiteral("名前"), QStringLiteral("Name")),
                                 QStringLiteral("name_label"), content, 13, QFont::DemiBold));
    _name = new QLineEdit(content);
    _name->setObjectName(QStringLiteral("name_field"));
    _name->setPlaceholderText(tr3(QStringLiteral("예: 생활비 카드"), QStringLiteral("例: 生活費カード"),
                                  QStringLiteral("e.g. Everyday card")));
    layout->addWidget(_name);
    _nameError = plainLabel(QString(), QStringLiteral("name_error"), content, 12);
    _nameError->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    _nameError->hide();
    layout->addWidget(_nameError);
    // textEdited fires for typing but not for setText, so an error disappears as soon as the user
    // starts to correct the name.
    connect(_name, &QLineEdit::textEdited, this, [this] { setError(_nameError, std::nullopt); });

    layout->addSpacing(8);
    layout->addWidget(plainLabel(tr3(QStringLiteral("종류"), QStringLiteral("種類"), QStringLiteral("Type")),
                                 QStringLiteral("type_label"), content, 13, QFont::DemiBold));
    auto* chips = new QGridLayout;
    chips->setSpacing(8);
    _types = new QButtonGroup(this);
    _types->setExclusive(true);
    const QString style = chipStyle(colours);
    const QList<PaymentMethodType>& types = paymentMethodTypesInOrder();
    for (int i = 0; i < types.size(); ++i) {
        auto* chip = new QPushButton(IconFont::icon(paymentMethodTypeIconName(types[i]), AppColors::primary, 18),
                                     paymentMethodTypeLabel(types[i]), content);
        chip->setObjectName(QStringLiteral("type_chip_") + paymentMethodTypeName(types[i]));
        chip->setCheckable(true);
        chip->setStyleSheet(style);
        chip->setCursor(Qt::PointingHandCursor);
        // The enum value is the button id. The initial selection looks the chip up by it, and
        // submit() casts checkedId() back to the type.
        _types->addButton(chip, int(types[i]));
        // Fills two columns row by row: chip 3 lands in row 1, column 1.
        chips->addWidget(chip, i / 2, i % 2);
    }
    layout->addLayout(chips);

    layout->addSpacing(8);
    layout->addWidget(plainLabel(tr3(QStringLiteral("별칭"), QStringLiteral("別名"), QStringLiteral("Aliases")),
                                 QStringLiteral("aliases_label"), content, 13, QFont::DemiBold));
    _aliases = new QLineEdit(content);
    _aliases->setObjectName(QStringLiteral("aliases_field"));
    _aliases->setPlaceholderText(tr3(QStringLiteral("쉼표로 구분해 여러 개 입력"), QStringLiteral("カンマ区切りで複数入力"),
                                     QStringLiteral("Separate multiple entries with commas")));
    layout->addWidget(_aliases);
    layout->addWidget(mutedLabel(
        tr3(QStringLiteral("알림이나 영수증에서 읽은 카드명이 이름·별칭과 맞으면 이 수단으로 자동 연결돼요."),
            QStringLiteral("通知やレシートから読み取ったカード名が名前・別名と一致すると、この手段に自動で紐づきます。"),
            QStringLiteral("When a card name read from a notification or receipt matches the name or an alias, this "
                           "method is linked automatically.")),
        QStringLiteral("aliases_help"), content));
    // Enter in the name field moves on to the aliases instead of finishing the form.
    connect(_name, &QLineEdit::returnPressed, _aliases, qOverload<>(&QWidget::setFocus));

    // Has to run before the initial values are set, since _alert and _alertEnabled are created in
    // there.
    if (supportsAlerts) layout->addWidget(buildTargetSection(currency));

    layout->addSpacing(12);
    auto* save = new QPushButton(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), content);
    save->setObjectName(QStringLiteral("edit_sheet_save"));
    save->setDefault(false);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // could then press Save. Cancel is kept out in the same way.
    save->setAutoDefault(false);
    layout->addWidget(save);
    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), content);
    cancel->setObjectName(QStringLiteral("edit_sheet_cancel"));
    cancel->setProperty("flat", true);
    cancel->setAutoDefault(false);
    layout->addWidget(cancel);
    layout->addStretch(1);
    connect(save, &QPushButton::clicked, this, &PaymentMethodEditSheet::submit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Initial values.
    PaymentMethodType type = PaymentMethodType::card;
    if (existing) {
        _name->setText(existing->name);
        // Shown in the comma-separated form the field asks for; submit() passes the text on as
        // typed and leaves the splitting to the check.
        _aliases->setText(existing->aliases.join(QStringLiteral(", ")));
        type = existing->type;
        // Taken over even without a target section, so that submit() still sends the stored day.
        _startDay = existing->alertStartDay;
        if (_alert && existing->alertAmount) _alert->setText(QString::number(*existing->alertAmount));
        // An amount that is missing or 0 opens with the switch off; 1 or more turns it on.
        if (_alertEnabled) _alertEnabled->setChecked(existing->alertAmount && *existing->alertAmount >= 1);
    } else {
        _name->setFocus();
    }
    // Starts with one chip checked, and an exclusive group does not let a click uncheck it, so
    // checkedId() in submit() has a real type. This relies on the type being in
    // paymentMethodTypesInOrder(), as button() returns null for an unknown id.
    _types->button(int(type))->setChecked(true);
    // Looks redundant, but it writes the day into the labels, which have been empty until now.
    setStartDay(_startDay);
    // Needed when the switch starts off: setChecked(false) on an unchecked box emits no toggled
    // signal, and the details would stay visible.
    updateTargetVisibility();
}

// Creates the switch and, below it, _targetDetails, which holds everything that is hidden while
// the switch is off. Sets the member pointers that the rest of the class tests for null. The
// caller puts the returned section in a layout, which gives it its final parent.
QWidget* PaymentMethodEditSheet::buildTargetSection(const CurrencyConfig& currency) {
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("target_section"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* divider = new QFrame(section);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    auto* switchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(tr3(QStringLiteral("목표 알림 사용"), QStringLiteral("目標通知を使う"),
                                    QStringLiteral("Use target alert")),
                                QStringLiteral("alert_switch_title"), section, 14, QFont::DemiBold));
    texts->addWidget(mutedLabel(tr3(QStringLiteral("목표 금액에 도달하면 알려드려요"), QStringLiteral("目標金額に達したらお知らせします"),
                                    QStringLiteral("Get notified when spending reaches the target")),
                                QStringLiteral("alert_switch_subtitle"), section));
    switchRow->addLayout(texts, 1);
    _alertEnabled = new QCheckBox(section);
    _alertEnabled->setObjectName(QStringLiteral("alert_switch"));
    switchRow->addWidget(_alertEnabled);
    layout->addLayout(switchRow);

    _targetDetails = new QWidget(section);
    auto* details = new QVBoxLayout(_targetDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    details->addWidget(mutedLabel(
        tr3(QStringLiteral("이 수단으로 목표 금액에 도달하면 알려드려요. 카드 혜택 실적을 채울 때 쓰세요."),
            QStringLiteral("この手段の支出が目標金額に達したらお知らせします。カード特典の利用実績を満たすときに便利です。"),
            QStringLiteral("We'll let you know when spending on this method reaches the target — handy for hitting "
                           "card reward thresholds.")),
        QStringLiteral("alert_help"), _targetDetails));
    details->addWidget(plainLabel(tr3(QStringLiteral("목표 금액"), QStringLiteral("目標金額"), QStringLiteral("Target amount")),
                                  QStringLiteral("alert_label"), _targetDetails, 13, QFont::DemiBold));
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    _alert = new QLineEdit(_targetDetails);
    _alert->setObjectName(QStringLiteral("alert_field"));
    // Accepts digits only, so a sign, a decimal point or a grouping comma cannot be typed. An
    // empty field also passes, which leaves a missing amount to the check in submit().
    _alert->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _alert));
    _alert->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* sign = plainLabel(currency.code() == QLatin1String("USD") ? QStringLiteral("$")
                            : currency.code() == QLatin1String("JPY") ? QStringLiteral("円")
                                                                       : QStringLiteral("원"),
                            QStringLiteral("alert_currency_sign"), _targetDetails, 15, QFont::DemiBold);
    sign->setWordWrap(false);
    // The dollar sign stands before the amount and the other signs after it. Codes other than USD
    // and JPY get the won sign.
    const bool prefix = currency.code() == QLatin1String("USD");
    sign->setProperty("prefix", prefix);
    if (prefix) amountRow->addWidget(sign);
    amountRow->addWidget(_alert, 1);
    if (!prefix) amountRow->addWidget(sign);
    details->addLayout(amountRow);
    _alertError = plainLabel(QString(), QStringLiteral("alert_error"), _targetDetails, 12);
    _alertError->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    _alertError->hide();
    details->addWidget(_alertError);
    connect(_alert, &QLineEdit::textEdited, this, [this] { setError(_alertError, std::nullopt); });

    _startDayRow = new QPushButton(_targetDetails);
    _startDayRow->setObjectName(QStringLiteral("start_day_row"));
    _startDayRow->setProperty("flat", true);
    _startDayRow->setCursor(Qt::PointingHandCursor);
    // A layout inside the button lets one click target hold a label, the current day and a
    // chevron.
    auto* rowLayout = new QHBoxLayout(_startDayRow);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->addWidget(plainLabel(tr3(QStringLiteral("주기 시작일"), QStringLiteral("サイクル開始日"),
                                        QStringLiteral("Cycle start day")),
                                    QStringLiteral("start_day_label"), _startDayRow));
    rowLayout->addStretch(1);
    _startDayValue = plainLabel(QString(), QStringLiteral("start_day_value"), _startDayRow, 14, QFont::Bold);
    _startDayValue->setWordWrap(false);
    rowLayout->addWidget(_startDayValue);
    auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), _startDayRow);
    chevron->setFont(IconFont::font(20));
    rowLayout->addWidget(chevron);
    // Labels lying on the button would otherwise be the target of the mouse instead of it. The
    // loop must come after the last label is added, because it reaches only those that exist by
    // now.
    for (QLabel* label : _startDayRow->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand.
    _startDayRow->setMinimumHeight(40);
    details->addWidget(_startDayRow);
    connect(_startDayRow, &QPushButton::clicked, this, &PaymentMethodEditSheet::pickStartDay);
    _resetText = mutedLabel(QString(), QStringLiteral("start_day_reset_text"), _targetDetails);
    details->addWidget(_resetText);
    layout->addWidget(_targetDetails);

    // Switching off also drops a pending amount error, so that it is not there again when the
    // switch goes back on. The typed amount stays in the field.
    connect(_alertEnabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) setError(_alertError, std::nullopt);
        updateTargetVisibility();
    });
    return section;
}

// No text clears and hides the line, so it takes no room in the layout. A null line is accepted
// because submit() passes _alertError even when no target section was built.
void PaymentMethodEditSheet::setError(QLabel* line, const std::optional<QString>& text) {
    if (!line) return;
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

// Testing _targetDetails is enough: _alertEnabled is created in the same method, before it.
void PaymentMethodEditSheet::updateTargetVisibility() {
    if (_targetDetails) _targetDetails->setVisible(_alertEnabled->isChecked());
}

// Stores the day before the null test, so it reaches submit() even without labels to show it.
// _resetText is created together with _startDayValue, so one test covers both. Day 25 gives "On
// day 25 of each month the total resets to zero".
void PaymentMethodEditSheet::setStartDay(int day) {
    _startDay = day;
    if (!_startDayValue) return;
    const QString n = QString::number(day);
    _startDayValue->setText(paymentMethodStartDayText(day));
    _resetText->setText(tr3(QStringLiteral("매월 ") + n + QStringLiteral("일에 합계가 0부터 다시 시작하고, 알림도 주기마다 한 번씩 다시 와요."),
                            QStringLiteral("毎月") + n + QStringLiteral("日に合計が0にリセットされ、通知もサイクルごとに1回届きます。"),
                            QStringLiteral("On day ") + n +
                                QStringLiteral(" of each month the total resets to zero, and the alert can fire once per cycle.")));
}

// Returns at once; the choice arrives later through the coroutine, and closing the picker without
// a day changes nothing.
void PaymentMethodEditSheet::pickStartDay() {
    QPointer<PaymentMethodEditSheet> self(this);
    // The sheet is a parameter, not a capture: the lambda is a temporary that is gone when this
    // statement ends, while the coroutine keeps copies of its parameters across the wait.
    fireAndForget(
        [](QPointer<PaymentMethodEditSheet> sheet) -> QCoro::Task<void> {
            const std::optional<int> day = co_await PaymentMethodStartDaySheet::pick(sheet, sheet->_startDay);
            // The sheet may have been destroyed while the picker was open, so the QPointer is
            // tested again after the wait.
            if (day && sheet) sheet->setStartDay(*day);
        }(self),
        QStringLiteral("PaymentMethodEditSheet"));
}

// Collects raw texts and leaves the rules to checkPaymentMethodEdit. The sheet closes only if the
// check yields a result; otherwise it stays open with the input untouched.
void PaymentMethodEditSheet::submit() {
    PaymentMethodEditInput input;
    input.name = _name->text();
    input.type = PaymentMethodType(_types->checkedId());
    input.aliases = _aliases->text();
    // Without a target section this is false and the amount is an empty string.
    input.alertEnabled = _alertEnabled && _alertEnabled->isChecked();
    input.alert = _alert ? _alert->text() : QString();
    input.startDay = _startDay;
    const PaymentMethodEditCheck check = checkPaymentMethodEdit(input);
    // Both lines are set on each attempt, so a message from an earlier try disappears once its
    // field passes.
    setError(_nameError, check.nameError);
    setError(_alertError, check.alertError);
    if (!check.result) return;
    // Must come before accept(), which emits finished and can resume ask() right away.
    _result = check.result;
    accept();
}

// Shows the sheet without blocking the event loop and completes when it is saved or dismissed.
// existing is passed by value so that the coroutine owns its copy; currency is a reference but is
// used only by the constructor, before the first suspension.
QCoro::Task<std::optional<PaymentMethodEditResult>> PaymentMethodEditSheet::ask(
    QWidget* parent, std::optional<PaymentMethodEntity> existing, bool supportsAlerts, const CurrencyConfig& currency) {
    // A QPointer, because the parent owns the sheet and may delete it during the wait; the caller
    // then gets no result.
    QPointer<PaymentMethodEditSheet> sheet = new PaymentMethodEditSheet(existing, supportsAlerts, currency, parent);
    sheet->open();
    co_await qCoro(sheet.data(), &QDialog::finished);
    if (!sheet) co_return std::nullopt;
    // Copied out before the sheet is scheduled for deletion.
    const std::optional<PaymentMethodEditResult> result = sheet->result();
    // Not a plain delete: the coroutine can be resumed from inside the sheet's own finished
    // signal, and the sheet must outlive that call.
    sheet->deleteLater();
    co_return result;
}

}  // namespace quillet
