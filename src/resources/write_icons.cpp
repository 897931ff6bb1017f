// Writes the program's icon as the PNG files of a desktop icon theme, one per size, so that the
// desktop entry and the menus show the same picture as the window and the notification area:
//   dorvanik-icons <folder>  writes <folder>/<n>x<n>/apps/dorvanik.png
#include "resources/Pictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvanik-icons <folder>\n");
        return 2;
    }
    const QIcon icon = dorvanik::resources::programIcon();
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 22, 32, 48, 64}) {
        const QString folder = root + QStringLiteral("/%1x%1/apps").arg(size);
        const QString file = folder + QStringLiteral("/dorvanik.png");
        if (!QDir().mkpath(folder) || !icon.pixmap(size, size).save(file, "PNG")) {
            std::fprintf(stderr, "dorvanik-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
