#pragma once

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

class QAbstractButton;
class QTableWidget;
#include <string>
#include <vector>

namespace krv::testing {

// Collects what the error dialog would show while it lives; nothing is shown.
class ErrorLog {
 public:
  ErrorLog();
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// Answers every question of Confirm with `answer` while it lives, collecting the questions.
// Without one the window tests confirm every question.
class QuestionLog {
 public:
  explicit QuestionLog(bool answer);
  ~QuestionLog();
  QuestionLog(const QuestionLog&) = delete;
  QuestionLog& operator=(const QuestionLog&) = delete;

  const std::vector<QString>& Questions() const { return questions_; }

 private:
  std::vector<QString> questions_;
};

// Answers the file dialogs with `path` while it lives (an empty path cancels them), recording
// each dialog's caption.
class FileAnswer {
 public:
  explicit FileAnswer(QString path);
  ~FileAnswer();
  FileAnswer(const FileAnswer&) = delete;
  FileAnswer& operator=(const FileAnswer&) = delete;

  void Set(QString path) { path_ = std::move(path); }
  int Asked() const { return asked_; }

 private:
  QString path_;
  int asked_ = 0;
};

// Clicks a radio button or check box on its indicator, where a click selects it.
void ClickIndicator(QAbstractButton* button);

// A new window of type WindowType, shown and active, owned by the caller (closing it only hides it).
template <class WindowType>
std::unique_ptr<WindowType> OpenActiveWindow() {
  auto window = std::make_unique<WindowType>();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  return window;
}

// The control named `name` (its object name) among `parent`'s descendants; a test that asks for
// a control that is not there fails at once.
template <class ControlType>
ControlType* Control(const QObject& parent, const char* name) {
  ControlType* control = parent.findChild<ControlType*>(QString::fromLatin1(name));
  if (control == nullptr) {
    ADD_FAILURE() << "no control named " << name;
    throw std::runtime_error(std::string("no control named ") + name);
  }
  return control;
}

// Types `text` into a cell of `grid` and commits it with Return, as a user leaving the cell does.
void TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text);

// The path of an example data file ("dax.txt", "cac.txt").
QString ExampleFile(const char* name);

// A data file written into `folder` with `title` and one value per line.
QString WriteDataFile(const std::string& folder, const std::string& name, const std::string& title,
                      const std::vector<double>& values);

}  // namespace krv::testing
