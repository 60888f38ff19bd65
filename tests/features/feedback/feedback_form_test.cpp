/*
 * Drives the desktop feedback page through its widgets against the development backend, and checks
 * what the user sees, what is stored and what analytics receives. SetUp opens the database, gives
 * the device id service scratch preferences and puts the client into a provider container. A test
 * then opens the page, fills it and sends, waiting on the view model's state where the outcome
 * depends on a network answer. Widgets are found by object name, so renaming one in the page
 * breaks the tests here.
 */
#include "data/expense_database.h"
#include "fault_injector.h"
#include "features/feedback/presentation/desktop/desktop_feedback_screen.h"
#include "features/feedback/presentation/desktop/feedback_form_view.h"
#include "features/feedback/presentation/desktop/feedback_screen.h"
#include "features/feedback/presentation/feedback_texts.h"
#include "features/feedback/presentation/feedback_view_model.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/device/device_id_service.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/typed_text.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

// This text and the address below are later searched for in analytics and logs, so they must be
// distinctive enough not to turn up there by chance.
const QString kSecretMessage = QStringLiteral("My card 1234 keeps failing");
const QString kSecretEmail = QStringLiteral("private.person@example.com");

class FeedbackFormTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        test::awaitTask(ExpenseDatabase::instance().database());
        DeviceIdService::instance().setPreferences(test::scratchPreferences());
        // The provider override takes a shared client, so the unique pointer gives up its
        // ownership here.
        client = std::shared_ptr<BackendClient>(newClient().release());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{backendClientProvider.overrideWithValue(client)});
    }
    void TearDown() override {
        // The screen was built on a reference to the container, so it has to go first.
        screen.reset();
        container.reset();
    }

    // On a second call the new page is built before reset deletes the old one, so both exist for a
    // moment. Pending events are then processed, so that the page has settled before a test looks
    // at it.
    void open(const QMap<QString, QString>& query = {{QStringLiteral("source"), QStringLiteral("more_tab")}}) {
        screen.reset(DesktopFeedbackScreen::fromQuery(*container, query));
        screen->resize(720, 900);
        screen->show();
        QApplication::processEvents();
    }
    // A gtest ASSERT cannot stand in a function that returns a value, so a missing widget is
    // reported by name and the caller still receives null.
    template <typename W>
    W* find(const char* name) const {
        W* widget = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    FeedbackViewModel& viewModel() const { return screen->screen()->form()->viewModel(); }
    // Asks whether the widget would show if the page were shown, so the result does not depend on
    // the state of the window itself.
    bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(screen.get()); }
    // An empty email leaves that field untouched. The tick is a click and so a toggle: passing
    // true while the box is already ticked clears it.
    void fill(const QString& message, const QString& email = {}, bool tick = false) {
        find<QPlainTextEdit>("feedback_message")->setFocus();
        test::typeText(find<QPlainTextEdit>("feedback_message"), message);
        if (!email.isEmpty()) test::typeText(find<QLineEdit>("feedback_email"), email);
        if (tick) find<QCheckBox>("feedback_consent")->click();
    }
    void send() { find<QPushButton>("feedback_send")->click(); }
    std::vector<Json> results() const { return analytics.named(QStringLiteral("feedback_submit_result")); }

    test::DatabaseTestEnv env;
    test::RecordedAnalytics analytics;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DesktopFeedbackScreen> screen;
};

TEST_F(FeedbackFormTest, ABlankMessageDisablesSendAndAForcedSendShowsTheFieldError) {
    open();
    ASSERT_EQ(analytics.count(QStringLiteral("feedback_form_opened")), 1);
    EXPECT_EQ(analytics.named(QStringLiteral("feedback_form_opened"))[0]["source"], "more_tab");
    fill(QStringLiteral("   "));
    EXPECT_FALSE(find<QPushButton>("feedback_send")->isEnabled());

    // A disabled button ignores clicks, so the event goes straight to the view model. This shows
    // that the blank check does not rest on the button, and the request count at the end shows
    // that nothing was posted.
    test::awaitTask(viewModel().handle(FeedbackSubmitted{}));
    EXPECT_TRUE(shown("feedback_message_error"));
    EXPECT_EQ(find<QLabel>("feedback_message_error")->text(), feedback_texts::errorText(QStringLiteral("empty_message")));
    EXPECT_FALSE(shown("feedback_general_error"));
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0]["success"], false);
    EXPECT_EQ(results()[0]["error_code"], "empty_message");
    EXPECT_EQ(backend().requestLog().count("POST", QStringLiteral("/functions/v1/submit-feedback")), 0);
}

TEST_F(FeedbackFormTest, AnEmailWithoutTheTickShowsTheConsentLineUnderTheBox) {
    open();
    fill(QStringLiteral("Add weekly budgets"), QStringLiteral("me@example.com"));
    // The expectations follow the click without any wait, so the refusal has to be complete before
    // click returns.
    send();
    EXPECT_TRUE(shown("feedback_consent_error"));
    EXPECT_FALSE(shown("feedback_email_error"));
    EXPECT_FALSE(shown("feedback_general_error"));
    EXPECT_EQ(results().at(0)["error_code"], "contact_consent_required");
    EXPECT_EQ(results().at(0)["has_contact"], true);
}

TEST_F(FeedbackFormTest, ANetworkFailureKeepsTheDraftAndOneCharacterClearsTheError) {
    open();
    // The fault has to be in place before the send. The path prefix limits it to the submit
    // function.
    backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection, .pathPrefix = QStringLiteral("/functions/v1/submit-feedback")});
    fill(QStringLiteral("Export to PDF"));
    send();
    ASSERT_TRUE(test::processEventsUntil([&] { return viewModel().state().is<FeedbackUiFailure>(); }));
    EXPECT_EQ(find<QPlainTextEdit>("feedback_message")->toPlainText(), QStringLiteral("Export to PDF"));
    EXPECT_TRUE(shown("feedback_general_error"));
    EXPECT_EQ(find<QLabel>("feedback_general_error")->text(), feedback_texts::errorText(QStringLiteral("network")));
    EXPECT_TRUE(find<QPushButton>("feedback_send")->isEnabled());
    EXPECT_EQ(results().at(0)["error_code"], "network");

    // One typed character takes the state from failure back to editing, which hides the error line
    // without another send.
    test::typeText(find<QPlainTextEdit>("feedback_message"), QStringLiteral("!"));
    EXPECT_FALSE(shown("feedback_general_error"));
    EXPECT_TRUE(viewModel().state().is<FeedbackUiEditing>());
}

TEST_F(FeedbackFormTest, ASentMessageShowsTheThankYouViewAndSendAnotherStartsAfresh) {
    // Capturing starts before the page opens, so lines logged on opening are searched as well.
    test::LogCapture logs;
    open();
    find<QAbstractButton>("feedback_type_bug")->click();
    fill(kSecretMessage, kSecretEmail, true);
    send();
    // No events have been processed since the click, so the page must still be in its sending
    // state, with the text locked.
    EXPECT_EQ(find<QPushButton>("feedback_send")->text(), feedback_texts::sendingButton());
    EXPECT_FALSE(find<QPlainTextEdit>("feedback_message")->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return viewModel().state().is<FeedbackUiSubmitted>(); }));
    EXPECT_TRUE(shown("feedback_thank_you"));

    const std::vector<Json> rows = backend().rows(QStringLiteral("app_feedback"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["type"], "bug");
    EXPECT_EQ(jsonString(rows[0]["device_id"]), DeviceIdService::instance().getDeviceId());
    // The column holds the map as JSON text, so it is parsed before its keys can be checked.
    const Json diagnostics = parseJson(QByteArray::fromStdString(rows[0]["diagnostics"].get<std::string>()));
    EXPECT_EQ(diagnostics["failed_blocks"], "none");

    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0]["success"], true);
    EXPECT_EQ(results()[0]["type"], "bug");
    EXPECT_FALSE(results()[0].contains("error_code"));
    // Neither the text nor the address leaves in analytics or a log line.
    for (const QString& secret : {kSecretMessage, kSecretEmail}) {
        // The whole property object is searched as text, so the secret would be found under any
        // key.
        for (const char* event : {"feedback_submit_result", "feedback_form_opened"})
            for (const Json& properties : analytics.named(QString::fromLatin1(event)))
                EXPECT_FALSE(QString::fromStdString(properties.dump()).contains(secret));
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
    }

    find<QPushButton>("feedback_send_another")->click();
    QApplication::processEvents();
    EXPECT_TRUE(shown("feedback_form"));
    EXPECT_TRUE(find<QPlainTextEdit>("feedback_message")->toPlainText().isEmpty());
    EXPECT_TRUE(find<QLineEdit>("feedback_email")->text().isEmpty());
    EXPECT_FALSE(find<QCheckBox>("feedback_consent")->isChecked());
    // The bug type chosen for the first message must not carry over; a fresh form starts on the
    // feature type.
    EXPECT_TRUE(find<QAbstractButton>("feedback_type_feature")->isChecked());
    // A widget gets focus only in an active window, which a test run may not have, so an inactive
    // window passes too.
    EXPECT_TRUE(find<QPlainTextEdit>("feedback_message")->hasFocus() || !screen->isActiveWindow());
    EXPECT_EQ(viewModel().state(), FeedbackUiState());
}

TEST_F(FeedbackFormTest, LeavingDuringASendChangesNothingAndLogsNoResult) {
    // Installed before the send, so that the limit on the request runs on this clock and can be
    // passed without real waiting.
    FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    backend().faults().inject(FaultRule{.kind = FaultKind::timeout, .pathPrefix = QStringLiteral("/functions/v1/submit-feedback")});
    open();
    fill(QStringLiteral("Dark mode for charts"));
    send();
    // The request must have reached the backend before the page closes; otherwise the test would
    // not cover a send in flight.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return backend().requestLog().count("POST", QStringLiteral("/functions/v1/submit-feedback")) == 1; }));
    std::weak_ptr<FeedbackViewModel> released;
    {
        // The page closes: its scope and the view model go with it.
        FeedbackViewModel& model = viewModel();
        EXPECT_TRUE(model.state().is<FeedbackUiSubmitting>());
        // The reference above dangles from here on, and the block ends its scope at once.
        screen.reset();
    }
    // A submit gives up after 15 seconds, so this step reaches the limit. The rounds of events
    // then let whatever is left of the send run without its view model, and no result may be
    // logged.
    clock.advance(15000);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(results().empty());
}

TEST_F(FeedbackFormTest, TheMessageFieldStopsAtTheLimit) {
    open();
    auto* message = find<QPlainTextEdit>("feedback_message");
    // With 1999 characters there is room for one more: of "bcd" only the b is taken, and both the
    // counter and the view model stand at 2000.
    message->setPlainText(QString(1999, QLatin1Char('a')));
    // Setting the text leaves the cursor at the start; without this move the b would land in front
    // and the check on the ending would fail.
    message->moveCursor(QTextCursor::End);
    test::typeText(message, QStringLiteral("bcd"));
    EXPECT_EQ(message->toPlainText().size(), 2000);
    EXPECT_TRUE(message->toPlainText().endsWith(QLatin1Char('b')));
    EXPECT_EQ(find<QLabel>("feedback_message_counter")->text(), QStringLiteral("2000/2000"));
    EXPECT_EQ(viewModel().state().currentMessage().size(), 2000);
}

// The form, its errors and the thank-you view in each language, for a person
// to look at under the build folder.
TEST_F(FeedbackFormTest, Screenshots) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/feedback"));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        // An ASSERT inside a lambda leaves only the lambda, so a picture that can't be saved is
        // reported and the run goes on.
        const auto save = [&](const QString& name) {
            QApplication::processEvents();
            const QString file = QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code));
            ASSERT_TRUE(screen->grab().toImage().save(file)) << file.toStdString();
        };
        open();
        save(QStringLiteral("form"));
        // The sends below meet one obstacle after another: first the address without a full
        // domain, then the missing tick, then the injected 503. The draft is kept throughout, so
        // each step changes only what the next picture needs.
        fill(QStringLiteral("Please add a weekly view"), QStringLiteral("me@example"));
        send();
        save(QStringLiteral("email_error"));
        find<QLineEdit>("feedback_email")->setText(QStringLiteral("me@example.com"));
        send();
        save(QStringLiteral("consent_error"));
        const int rule = backend().faults().inject(
            FaultRule{.kind = FaultKind::rawBody, .pathPrefix = QStringLiteral("/functions/v1/submit-feedback"), .status = 503, .body = "{}"});
        find<QCheckBox>("feedback_consent")->click();
        send();
        ASSERT_TRUE(test::processEventsUntil([&] { return viewModel().state().is<FeedbackUiFailure>(); }));
        save(QStringLiteral("server_error"));
        // Without this the 503 would also answer the last send, and the thank-you view would never
        // come.
        backend().faults().remove(rule);
        send();
        ASSERT_TRUE(test::processEventsUntil([&] { return viewModel().state().is<FeedbackUiSubmitted>(); }));
        save(QStringLiteral("thank_you"));
    }
}

}  // namespace
}  // namespace quillet
