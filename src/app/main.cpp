// korvane: the desktop program. Sets up the application (title "KRV", "." as the decimal
// separator of every number conversion whatever the locale), shows the splash while the main
// window is built, loads the data files named on the command line and runs the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/application_setup.h"
#include "ui/main_window.h"
#include "ui/native_path.h"

namespace {

bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs(
        "korvane: no display to open its windows on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
        "Run it on a desktop, or under a virtual display:  xvfb-run -a korvane [FILE1 [FILE2]]\n"
        "The analyses also run without a window:  korvane-batch --help\n",
        stderr);
    return 1;
  }
  QApplication application(argc, argv);
  krv::SetUpApplication();
  // The files as their names' bytes show them, which the main window reads back into the bytes:
  // QApplication::arguments() would lose the bytes of a name that is not UTF-8. QApplication has
  // taken its own options out of argv.
  QStringList files;
  for (int i = 1; i < argc; ++i) files.append(krv::ShownText(argv[i]));
  const std::unique_ptr<krv::MainWindow> mainWindow = krv::StartUp(files);
  return QApplication::exec();
}
