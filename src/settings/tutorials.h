#pragma once
// Tutorials is the controller of the basic tutorial: the tour of seven pages shown once per
// device after the first sign-in, whose page the overlay binds to, and of the terms page.
// Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>

#include "src/core/appservices.h"
#include "src/core/ports/links.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // this feature's debug lines

class Tutorials : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the tutorials")
    /// @brief The page of the basic tutorial shown, 1 to 7; 0 while the tour is closed.
    Q_PROPERTY(int basicPage READ basicPage NOTIFY basicPageChanged)
    /// @brief Whether the basic tutorial is open.
    Q_PROPERTY(bool basicOpen READ basicOpen NOTIFY basicOpenChanged)

public:
    Tutorials(AppServices& services, ports::Links& links, QObject* parent = nullptr);

    int basicPage() const { return m_basicPage; }
    bool basicOpen() const { return m_basicPage > 0; }

    // Opens the basic tutorial after the first sign-in on this device, and never again.
    void openBasicTutorialOnce();
    /// @brief The tour's next page; the last one closes it. The page reached is stored, so an
    /// ended tour stays ended.
    Q_INVOKABLE void nextBasicTutorial();
    /// @brief Shows the tour again from its first page (from the help tab).
    Q_INVOKABLE void replayBasicTutorial();
    /// @brief Opens the terms page.
    Q_INVOKABLE void openTermsAndConditions();

Q_SIGNALS:
    void basicPageChanged();
    void basicOpenChanged();

private:
    void setBasicPage(int page);

    AppServices& m_services;
    ports::Links& m_links;
    int m_basicPage = 0;
};


}  // namespace quorin
