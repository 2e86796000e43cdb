// quorin-render-icons OUT_DIR FILE.svg...: renders each SVG icon to OUT_DIR/<name>.png at
// 96 by 96 pixels, the size the starter sets' icons are stored at.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Draws the SVG files named after the output folder into 96 by 96 images, one after another, and
// saves them as PNG; a file that fails is reported and skipped, and makes the exit code 1.
int main(int argc, char** argv) {
    // Set before the application object, which chooses its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quorin-render-icons OUT_DIR FILE.svg...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer svg(file);
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s is not an SVG image\n", argv[i]);
            ++failed;
            continue;
        }
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are uninitialised.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // Only the last suffix goes: a.b.svg becomes a.b.png.
        const QString png = out + "/" + QFileInfo(file).completeBaseName() + ".png";
        if (!image.save(png, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
