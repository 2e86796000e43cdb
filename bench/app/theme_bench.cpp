// Themed button images: the eight themes' images drawn from one drawing per icon, recoloured
// when the screens ask for them, against the same images pre-rendered as one file per theme
// and icon. Per round and theme, the twenty themed elements of the screens get their images:
// the address is asked for (the recolouring, or the file's address) and each image is decoded
// and rasterised at its on-screen size by Qt Quick's Image, as a theme change does; the time
// runs until every image is ready. The two sides take turns; every round uses another size, so no image comes from the
// cache of an earlier one. Prints min/median/max per theme change of each side and their ratio.

#include <QtQml/qqmlextensionplugin.h>

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "figures.h"
#include "smoke.h"
#include "src/settings/themes.h"
#include "src/ui/themeimage.h"

// The Quorin module (and the drawings among its resources) is linked statically.
Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using namespace quorin;

// The icon of each of the twenty themed elements of the screens.
const char* const kElements[] = {"list",   "message", "social", "question", "trophies",
                                 "search", "record",  "connect", "round",   "round",
                                 "square", "square",  "square",  "square",  "square",
                                 "square", "square",  "square",  "square",  "rectangle"};

QString name(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Writes every theme's images as files, as the pre-rendered set was.
bool writePreRendered(const QString& folder) {
    for (const Theme& t : kThemes) {
        QDir().mkpath(folder + "/" + name(t.name));
        for (const char* icon : kElements) {
            QFile drawing(QStringLiteral(":/qt/qml/Quorin/images/Buttons/%1.svg").arg(icon));
            QFile out(QStringLiteral("%1/%2/%3.svg").arg(folder, name(t.name), icon));
            if (!drawing.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                return false;
            out.write(themedDrawing(QString::fromUtf8(drawing.readAll()), t.accent).toUtf8());
        }
    }
    return true;
}

using quorin::bench::Figures;

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : quorin::bench::sized(15, 2);

    QTemporaryDir tmp;
    if (!writePreRendered(tmp.path())) {
        std::fprintf(stderr, "the pre-rendered images cannot be written\n");
        return 1;
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
Item {
    property var sources: []
    property int size: 96
    Repeater {
        model: parent.sources
        Image { required property var modelData; source: modelData; sourceSize.width: parent.size; sourceSize.height: parent.size }
    }
})",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    // One theme change: the addresses of the twenty images, then each image decoded.
    auto change = [&](const Theme& t, bool recoloured, int size) {
        QElapsedTimer clock;
        clock.start();
        QVariantList sources;
        for (const char* icon : kElements)
            sources << (recoloured ? themeButtonImage(name(t.name), QString::fromLatin1(icon))
                                   : QUrl::fromLocalFile(QStringLiteral("%1/%2/%3.svg")
                                                             .arg(tmp.path(), name(t.name), icon)));
        root->setProperty("size", size);
        root->setProperty("sources", sources);
        // Until every image is decoded: a file loads at once, a data address on Qt Quick's
        // image loading thread.
        auto ready = [&] {
            int n = 0;
            for (QQuickItem* image : qobject_cast<QQuickItem*>(root.get())->childItems())
                n += image->property("status").toInt() == 1 && image->implicitWidth() > 0;
            return n;
        };
        while (ready() < int(std::size(kElements)) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ready() != int(std::size(kElements))) {
            std::fprintf(stderr, "%s: %d of %d images ready\n", recoloured ? "recoloured" : "files",
                         ready(), int(std::size(kElements)));
            std::exit(1);
        }
        root->setProperty("sources", QVariantList());
        return ms;
    };

    Figures drawn, files;
    for (int r = 0; r < rounds; ++r)
        for (const Theme& t : kThemes) {
            const int size = 96 + r;  // a size of its own: nothing from an earlier round's cache
            drawn.ms.push_back(change(t, true, size));
            files.ms.push_back(change(t, false, size));
        }
    std::printf(
        "theme change, 20 images: recoloured from one drawing min/median/max %.2f/%.2f/%.2f ms, "
        "pre-rendered files %.2f/%.2f/%.2f ms, median ratio %.2f\n",
        drawn.at(0), drawn.at(0.5), drawn.at(1), files.at(0), files.at(0.5), files.at(1),
        drawn.at(0.5) / files.at(0.5));
    return 0;
}
