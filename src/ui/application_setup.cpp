#include "ui/application_setup.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <clocale>

#include "core/memory_reuse.h"
#include "ui/main_window.h"
#include "ui/pictures.h"
#include "ui/splash_window.h"
#include "ui/window_layout.h"

namespace krv {

void SetUpApplication() {
  KeepFreedMemoryForReuse();
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  QApplication::setApplicationName(QStringLiteral("korvane"));
  QApplication::setOrganizationName(QStringLiteral("korvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("KRV"));
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setFont(ControlFont());
  // Closing the main window ends the program; the other windows do not keep it running.
  QApplication::setQuitOnLastWindowClosed(false);
}

std::unique_ptr<MainWindow> StartUp(const QStringList& files) {
  // Made absolute before any load: loading moves the current folder to the folder of the file loaded.
  QStringList paths;
  for (const QString& file : files.mid(0, 2)) paths.append(QFileInfo(file).absoluteFilePath());

  QPointer<SplashWindow> splash = new SplashWindow();
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();

  auto mainWindow = std::make_unique<MainWindow>();
  mainWindow->show();
  mainWindow->activateWindow();
  // The splash does not wait for the main window's activation: without a window manager, or
  // with one that gives the focus elsewhere, that may never come.
  // It leaves before the files are loaded, so that no dialog a load opens (the column dialog,
  // an error) waits behind it.
  QTimer::singleShot(0, mainWindow.get(), [window = mainWindow.get(), paths, splash] {
    delete splash.data();
    for (int i = 0; i < paths.size(); ++i) window->LoadDataSet(i + 1, paths[i]);
  });
  return mainWindow;
}

}  // namespace krv
