#include "src/core/desktopbrowser.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace quorin {

void DesktopBrowser::open(const std::string& url) {
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // safeWebUrl() already guarantees the scheme; checking again keeps this class safe on its own.
    if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    QDesktopServices::openUrl(u);
}

}  // namespace quorin
