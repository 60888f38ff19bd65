#pragma once

#include <QString>
#include <QStringList>
#include <QtMessageHandler>

namespace quillet::test {

// Records every log line while it lives (and still prints them on failure
// paths through the previous handler when asked).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();

    const QStringList& lines() const { return _lines; }
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear() { _lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList _lines;
    bool _echo;
    QtMessageHandler _previous;
    LogCapture* _outer;
};

}  // namespace quillet::test
