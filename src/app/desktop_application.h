#pragma once

#include <QApplication>

namespace quillet {

// The application object. An exception thrown by an event handler must not
// cross Qt's event loop (that ends the process); it is reported as an
// unhandled error and the event counts as not handled.
class DesktopApplication : public QApplication {
    Q_OBJECT
public:
    DesktopApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillet
