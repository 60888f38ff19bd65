#pragma once

#include <QVariantMap>
#include <QWidget>

namespace quillet {

// A page that holds the place of a screen not built yet: it shows the
// screen's translated title (widgets/stand_in_titles) and that the screen is
// being built, and a way back. It keeps its class name and arguments for
// tests. The real screen replaces it class by class.
class StandInPage : public QWidget {
public:
    StandInPage(const QString& className, const QVariantMap& arguments = {}, QWidget* parent = nullptr);

    const QString& className() const { return _className; }
    const QVariantMap& arguments() const { return _arguments; }
    // Pages pushed over the scaffold have a way back; tab contents do not.
    void setBackVisible(bool visible);

private:
    QString _className;
    QVariantMap _arguments;
    QWidget* _back;
};

}  // namespace quillet
