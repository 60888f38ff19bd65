/*
 * Checks two steps that bring a sign-in address back to the program: the desktop entry that
 * registers it for a URL scheme, and the socket over which a newly started process hands the
 * address to the running one. The entry test decodes the Exec line with its own parser, so quoting
 * is checked by its effect and not by its exact spelling. The folder tests point XDG_RUNTIME_DIR
 * at a temporary folder and forward addresses with and without a listener.
 */
#include "support/await_task.h"

#include "platform/webauth/callback_handoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Reads an Exec value back as the desktop-entry rules do: first the escapes
// of string values, then the quoting of arguments, then the field codes.
QStringList parseExec(const QString& value) {
    // First pass, string escapes: a backslash and the next character become one character, so a
    // doubled backslash comes out single before the argument quoting is looked at. A lone
    // backslash at the very end is kept.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                       : next == u'r' ? QChar(u'\r') : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Notes that quotes were opened, so that an empty quoted argument still counts although
    // current is empty.
    bool any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            // Inside quotes a backslash escapes only a double quote, backtick, dollar sign or
            // backslash; before another character it stays in the text.
            if (c == u'\\' && i + 1 < unescaped.size() && QStringLiteral("\"`$\\").contains(unescaped[i + 1])) current += unescaped[++i];
            else if (c == u'"') inQuotes = false;
            else current += c;
        } else if (c == u'"') {
            inQuotes = any = true;
        } else if (c == u' ') {
            if (any || !current.isEmpty()) arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last argument has no space after it to push it into the list.
    if (any || !current.isEmpty()) arguments << current;
    for (QString& argument : arguments) {
        // Doubled percent signs are undone last, so /srv/100%%/quillet reads as /srv/100%/quillet.
        // An argument that is exactly %u is the place for the address and stays as it is.
        if (argument != QStringLiteral("%u")) argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

// Returns the text after the first "Exec=", or an empty string when no line starts with it.
QString execLine(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec="))) return line.mid(5);
    return {};
}

TEST(CallbackHandoffTest, TheDesktopEntryExecLineReadsBackAsTheProgramAndTheAddress) {
    // quoted tells whether the value must begin with a double quote. A space, tab, double quote,
    // backslash, dollar sign or backtick calls for quotes; a percent sign alone does not.
    const struct {
        QString path;
        bool quoted;
    } cases[] = {
        {QStringLiteral("/usr/bin/quillet"), false},
        {QStringLiteral("/home/mina/.local/bin/quillet-1.0"), false},
        {QStringLiteral("/opt/My Apps/quillet"), true},
        {QStringLiteral("/home/a\"b/quillet"), true},
        {QStringLiteral("/srv/100%/quillet"), false},
        {QStringLiteral("/srv/back\\slash/quillet"), true},
        {QStringLiteral("/srv/$HOME/`id`/quillet"), true},
        {QStringLiteral("/srv/tab\there/quillet"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString entry = urlSchemeDesktopEntry(QStringLiteral("tallibo"), c.path);
        const QString exec = execLine(entry);
        // Exactly two arguments must come back. Without quotes, /opt/My Apps/quillet would split
        // at its space and give three.
        EXPECT_EQ(parseExec(exec), (QStringList{c.path, QStringLiteral("%u")})) << exec.toStdString();
        EXPECT_EQ(exec.startsWith(u'"'), c.quoted) << exec.toStdString();
        EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=x-scheme-handler/tallibo;\n")));
    }
}

class HandoffFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = qgetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void TearDown() override {
        // qgetenv returns an empty array for an unset variable and for an empty one, so both end
        // up unset here.
        if (saved.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", saved);
    }
    QByteArray saved;
    QTemporaryDir runtime;
};

TEST_F(HandoffFolderTest, TheSocketLivesInThePrivateRuntimeFolder) {
    const QString name = CallbackHandoff::defaultServerName();
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    CallbackHandoff handoff;
    ASSERT_TRUE(handoff.listen());
    EXPECT_TRUE(QFileInfo::exists(name));
    std::optional<QUrl> received;
    // Connected before the address is sent, so the signal cannot be missed.
    QObject::connect(&handoff, &CallbackHandoff::callbackReceived, [&](const QUrl& url) { received = url; });
    EXPECT_EQ(CallbackHandoff::forward({QStringLiteral("quillet"), QStringLiteral("tallibo://auth-callback?code=c1")}),
              CallbackHandoff::Forwarding::handedOver);
    // The result of forward() speaks for the sending side only; the receiving side needs the event
    // loop to run before it can emit the signal.
    ASSERT_TRUE(test::processEventsUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->query(), QStringLiteral("code=c1"));
}

TEST_F(HandoffFolderTest, ForwardingTellsAnOrdinaryStartFromAnAddressNobodyTakes) {
    const QStringList withAddress{QStringLiteral("quillet"), QStringLiteral("tallibo://auth-callback?code=lost")};
    // A bare start and an address of another scheme both count as having no address. One of the
    // right scheme with no listener is reported as unreachable, so a lost sign-in can be told from
    // an ordinary start.
    EXPECT_EQ(CallbackHandoff::forward({QStringLiteral("quillet")}), CallbackHandoff::Forwarding::noAddress);
    EXPECT_EQ(CallbackHandoff::forward({QStringLiteral("quillet"), QStringLiteral("https://example.com/")}),
              CallbackHandoff::Forwarding::noAddress);
    EXPECT_EQ(CallbackHandoff::forward(withAddress), CallbackHandoff::Forwarding::unreachable);

    // A runtime folder others may enter is not used at all.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));
    const QString name = CallbackHandoff::defaultServerName();
    // Read after defaultServerName(), since that call may itself have tightened the permissions.
    const bool madePrivate = !(QFile::permissions(runtime.path()) & QFileDevice::ReadOther);
    // Either the folder was made private again, or no socket is offered in it.
    EXPECT_TRUE(madePrivate || !name.startsWith(QFileInfo(runtime.path()).absoluteFilePath())) << name.toStdString();
}

}  // namespace
}  // namespace quillet
