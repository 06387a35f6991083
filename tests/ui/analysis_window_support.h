#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QTest>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QSet>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>
#include <type_traits>

#include "batch/batch_runner.h"
#include "ui/main_window.h"
#include "window_test_support.h"

namespace krv::testing {

// The top-level windows of type WindowType open now.
template <class WindowType>
QSet<WindowType*> OpenWindows() {
  QSet<WindowType*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<WindowType*>(widget); window && window->isVisible())
      windows.insert(window);
  }
  return windows;
}

// Clicks the button or triggers the menu item `command` and returns the WindowType it opened, or
// nullptr when it opened none.
template <class WindowType, class Command>
WindowType* OpenWith(Command* command) {
  const QSet<WindowType*> before = OpenWindows<WindowType>();
  if constexpr (std::is_base_of_v<QAction, Command>) {
    command->trigger();
  } else {
    command->click();
  }
  QApplication::processEvents();
  for (WindowType* window : OpenWindows<WindowType>()) {
    if (!before.contains(window)) return window;
  }
  return nullptr;
}

// A main window with the example series copied into a fresh folder and loaded from there, so
// that the windows' exports land in that folder. Data set 2 is loaded only when asked for.
class AnalysisSession {
 public:
  explicit AnalysisSession(const char* file1, const char* file2 = nullptr) {
    Load(1, file1);
    if (file2) Load(2, file2);
  }

  // Copies the example `name` into the folder and loads it into data set `slot`.
  bool Load(int slot, const char* name) {
    const QString path = QString::fromStdString(folder.file(name));
    QFile::remove(path);
    QFile::copy(ExampleFile(name), path);
    return main.LoadDataSet(slot, path);
  }

  std::string Path(const char* name) const { return folder.file(name); }
  // A file the windows exported into the data files' folder.
  std::string Exported(const char* name) const { return ReadFileText(folder.file(name)); }

  // Runs korvane-batch with `words`, its exports going into the "batch" folder.
  BatchRun Batch(std::vector<std::string> words) const {
    const std::string out = folder.file("batch");
    std::filesystem::create_directories(out);
    words.push_back("--out");
    words.push_back(out);
    return RunBatchWords(words);
  }
  // A file korvane-batch exported.
  std::string BatchExported(const char* name) const {
    return ReadFileText(folder.file("batch") + "/" + name);
  }

  TempDir folder;  // the data files, the window's exports, and a "batch" folder for korvane-batch
  MainWindow main;
};

}  // namespace krv::testing
