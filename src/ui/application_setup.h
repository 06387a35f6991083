#pragma once

#include <QStringList>
#include <memory>

namespace krv {

class MainWindow;

// What the program sets once its QApplication exists: "." as the decimal separator of every
// number conversion whatever the locale (the toolkit set the C library's locale from the
// environment), the application's names and title "KRV", the window icon and the control font,
// and the allocator's keeping of freed memory (core/memory_reuse.h).
void SetUpApplication();

// The desktop program's start: shows the splash while the main window is built, then the main
// window, and once the message loop runs loads `files` (the first two, made absolute against the
// current folder at the call) into data sets 1 and 2. The splash leaves once the main window is
// shown, before the files are loaded (so that no dialog of theirs waits behind it), whatever the
// window manager does with the windows' activation.
std::unique_ptr<MainWindow> StartUp(const QStringList& files);

}  // namespace krv
