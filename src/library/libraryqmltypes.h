#pragma once
// The library's controller and list models as QML sees them: made by the app, never by QML.

#include <QtQml/qqmlregistration.h>

#include "src/library/library.h"
#include "src/library/librarymodels.h"
#include "src/library/scriptdraft.h"

namespace quorin {

struct LibraryForeign {
    Q_GADGET
    QML_FOREIGN(quorin::Library)
    QML_NAMED_ELEMENT(Library)
    QML_UNCREATABLE("the App makes the library")
};

struct CategoryListModelForeign {
    Q_GADGET
    QML_FOREIGN(quorin::CategoryListModel)
    QML_NAMED_ELEMENT(CategoryListModel)
    QML_UNCREATABLE("the library makes its models")
};

struct ScriptListModelForeign {
    Q_GADGET
    QML_FOREIGN(quorin::ScriptListModel)
    QML_NAMED_ELEMENT(ScriptListModel)
    QML_UNCREATABLE("the library makes its models")
};

struct ScriptDraftForeign {
    Q_GADGET
    QML_FOREIGN(quorin::ScriptDraft)
    QML_NAMED_ELEMENT(ScriptDraft)
    QML_UNCREATABLE("the library makes its drafts")
};

}  // namespace quorin
