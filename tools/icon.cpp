// korvane-icon OUTDIR: writes the program's icon, as its windows show it, into OUTDIR as an
// icon theme's folders do: OUTDIR/<N>x<N>/apps/korvane.png for each installed size.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "ui/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: korvane-icon OUTDIR\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (int size : {48, 128, 256}) {
    const QString sizeFolder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = folder.filePath(sizeFolder + QStringLiteral("/korvane.png"));
    if (!folder.mkpath(sizeFolder) || !krv::LogoPicture(size).save(path, "PNG")) {
      std::fprintf(stderr, "korvane-icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
