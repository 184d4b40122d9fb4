// Writes the program icon for the installed icon theme: ridgel.svg and ridgel-<N>.png for each
// size N given, all drawn by the program's own icon code. Run by the build on the offscreen
// platform: write_icons OUTPUT_FOLDER 16 32 ...
#include "app/Icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: write_icons OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fputs("write_icons: cannot make the output folder\n", stderr);
        return 1;
    }
    QFile svg(folder.filePath(QStringLiteral("ridgel.svg")));
    const QByteArray svgText = ridgel::programIconSvg();
    if (!svg.open(QIODevice::WriteOnly) || svg.write(svgText) != svgText.size() || !svg.flush()) {
        std::fputs("write_icons: cannot write ridgel.svg\n", stderr);
        return 1;
    }
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        bool ok = false;
        const int side = arguments.at(i).toInt(&ok);
        if (!ok || side < 1 || side > 1024) {
            std::fputs("write_icons: a size is 1 to 1024\n", stderr);
            return 2;
        }
        const QImage picture = ridgel::programPicture(QSize(side, side)).toImage();
        const QString name = QStringLiteral("ridgel-%1.png").arg(side);
        if (!picture.save(folder.filePath(name), "PNG")) {
            std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
