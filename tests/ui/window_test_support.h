#pragma once

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class QAbstractButton;
class QTableWidget;
#include <string>
#include <vector>

namespace krv::testing {

// Collects what the error dialog would show while it lives; nothing is shown.
class TErrorLog {
 public:
  TErrorLog();
  ~TErrorLog();
  TErrorLog(const TErrorLog&) = delete;
  TErrorLog& operator=(const TErrorLog&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// Answers the file dialogs with `path` while it lives (an empty path cancels them), recording
// each dialog's caption.
class TFileAnswer {
 public:
  explicit TFileAnswer(QString path);
  ~TFileAnswer();
  TFileAnswer(const TFileAnswer&) = delete;
  TFileAnswer& operator=(const TFileAnswer&) = delete;

  void Set(QString path) { path_ = std::move(path); }
  int Asked() const { return asked_; }

 private:
  QString path_;
  int asked_ = 0;
};

// Clicks a radio button or check box on its indicator, where a click selects it.
void ClickIndicator(QAbstractButton* button);

// A new window of type TWindow, shown and active, owned by the caller (closing it only hides it).
template <class TWindow>
std::unique_ptr<TWindow> OpenActiveWindow() {
  auto window = std::make_unique<TWindow>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  return window;
}

// Types `text` into a cell of `grid` and commits it with Return, as a user leaving the cell does.
void TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text);

// The path of an example data file ("dax.txt", "cac.txt").
QString ExampleFile(const char* name);

// A data file written into `folder` with `title` and one value per line.
QString WriteDataFile(const std::string& folder, const std::string& name, const std::string& title,
                      const std::vector<double>& values);

}  // namespace krv::testing
