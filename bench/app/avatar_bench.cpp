// The leaderboard's ten avatars against ten plain images of the same size, in the same run.
// Per round, each side puts its ten pictures (48 by 60 points and a little larger each round,
// so that nothing comes from an earlier round's kept pictures) into a column of a window and
// draws one frame: the avatars as the leaderboard's rows show them (AvatarFacings facing
// front, planned and drawn by the character kit from ten different appearance texts), the
// images as PNG files of the same ten avatars decoded by Qt Quick's Image. The sides take
// turns; then each side draws a frame again with nothing new to draw. Prints min/median/max
// per frame of each side and the median ratios.

#include <QtQml/qqmlextensionplugin.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/appearance.h"
#include "figures.h"
#include "smoke.h"
#include "src/avatar/avatarpainter.h"

// The Quorin module (and the part drawings among its resources) is linked statically.
Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using namespace quorin;

using quorin::bench::Figures;

// Ten appearances as different as the leaderboard's players.
QStringList looks() {
    const char* hair[] = {"Basic/Spiky", "Basic/Long",  "Basic/Bun", "Basic/Mohawk",   "Basic/Curly",
                          "Basic/Braids", "Basic/Bob", "Basic/Ponytail", "Basic/Short", "Basic/CasualMessy"};
    const char* gear[][2] = {{"Helmet", "Basic/IronHelm"}, {"Glasses", "Basic/Round"}, {"Helmet", "Basic/Crown"},
                             {"Beard", "Basic/Full"},      {"Armor", "Basic/Plate"},   {"Cape", "Basic/Red"},
                             {"Helmet", "Basic/Wizard"},   {"Mask", "Basic/Bandana"},  {"Armor", "Basic/Robe"},
                             {"PrimaryMeleeWeapon", "Basic/Sword"}};
    QStringList out;
    for (int i = 0; i < 10; ++i) {
        AppearanceText a;
        a.set("Hair", hair[i]);
        a.set(gear[i][0], gear[i][1]);
        out << QString::fromStdString(a.text());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : quorin::bench::sized(15, 2);

    // The plain side's files: the same avatars, drawn once, as PNG files.
    QTemporaryDir tmp;
    const QStringList texts = looks();
    QVariantList files;
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = tmp.path() + QStringLiteral("/avatar%1.png").arg(i);
        if (!AvatarPainter::instance().draw(texts[i], 0, QString(), QSize(96, 120)).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files << QUrl::fromLocalFile(path);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import QtQuick.Window
import Quorin
Window {
    width: 200
    height: 900
    visible: true
    property var avatars: []
    property var images: []
    property int size: 60
    Column {
        Repeater {
            model: avatars
            AvatarFacings { required property var modelData; frontOnly: true; appearance: modelData; width: size * 0.8; height: size }
        }
        Repeater {
            model: images
            Image { required property var modelData; source: modelData; width: size * 0.8; height: size; sourceSize.width: width; sourceSize.height: height }
        }
    }
})",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    // How many of the ten pictures are ready: an avatar planned whole, an image decoded.
    auto ready = [&](bool avatars) {
        int n = 0;
        const QList<QQuickItem*> column = window->contentItem()->childItems().value(0)->childItems();
        for (QQuickItem* item : column) {
            if (avatars && item->objectName() == QLatin1String("Dummy10")) {
                QQuickItem* view = item->childItems().value(0);
                QObject* picture = view ? view->property("picture").value<QObject*>() : nullptr;
                n += picture && picture->property("layers").toStringList().size() >= 6;
            } else if (!avatars && item->property("status").toInt() == 1) {
                n += 1;
            }
        }
        return n;
    };
    // One frame with the side's ten pictures (made anew when `fresh`), drawn whole.
    auto frame = [&](bool avatars, int size, bool fresh) {
        QElapsedTimer clock;
        clock.start();
        root->setProperty("size", size);
        if (fresh) {
            root->setProperty(avatars ? "avatars" : "images", avatars ? QVariant(texts) : QVariant(files));
        }
        while (ready(avatars) < 10 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QImage shot = window->grabWindow();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (ready(avatars) != 10 || shot.isNull()) {
            std::fprintf(stderr, "%s: %d of 10 pictures ready\n", avatars ? "avatars" : "images", ready(avatars));
            std::exit(1);
        }
        return ms;
    };
    auto clear = [&] {
        root->setProperty("avatars", QVariantList());
        root->setProperty("images", QVariantList());
        QCoreApplication::processEvents();
    };

    Figures avatarsNew, imagesNew, avatarsAgain, imagesAgain;
    for (int r = 0; r < rounds; ++r) {
        const int size = 60 + r;  // a size of its own: nothing kept from an earlier round
        for (bool avatars : {r % 2 == 0, r % 2 != 0}) {
            (avatars ? avatarsNew : imagesNew).ms.push_back(frame(avatars, size, true));
            (avatars ? avatarsAgain : imagesAgain).ms.push_back(frame(avatars, size, false));
            clear();
        }
    }
    std::printf(
        "leaderboard, 10 pictures: new frame: avatars min/median/max %.2f/%.2f/%.2f ms, plain images "
        "%.2f/%.2f/%.2f ms, median ratio %.2f; same frame again: avatars %.2f/%.2f/%.2f ms, images "
        "%.2f/%.2f/%.2f ms, median ratio %.2f\n",
        avatarsNew.at(0), avatarsNew.at(0.5), avatarsNew.at(1), imagesNew.at(0), imagesNew.at(0.5),
        imagesNew.at(1), avatarsNew.at(0.5) / imagesNew.at(0.5), avatarsAgain.at(0), avatarsAgain.at(0.5),
        avatarsAgain.at(1), imagesAgain.at(0), imagesAgain.at(0.5), imagesAgain.at(1),
        avatarsAgain.at(0.5) / imagesAgain.at(0.5));
    const bool ok = quorin::bench::passes(
        "avatar frame", {avatarsNew.at(0.5), imagesNew.at(0.5), avatarsAgain.at(0.5), imagesAgain.at(0.5)}, true);
    return ok ? 0 : 1;
}
