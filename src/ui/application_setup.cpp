#include "ui/application_setup.h"

#include <QApplication>
#include <QLocale>
#include <clocale>

#include "ui/pictures.h"
#include "ui/window_layout.h"

namespace krv {

void SetUpApplication() {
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

}  // namespace krv
