// The Quorin QML module is linked statically; its plugin is imported once per test binary.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorinPlugin)
