#pragma once
// Types that QML sees without creating them: the services handed to the window.

#include <QtQml/qqmlregistration.h>

#include "src/core/appservices.h"

namespace quorin {

struct AppServicesForeign {
    Q_GADGET
    QML_FOREIGN(quorin::AppServices)
    QML_NAMED_ELEMENT(AppServices)
    QML_UNCREATABLE("AppServices are made by main()")
};

}  // namespace quorin
