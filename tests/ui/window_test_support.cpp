#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "core/data/data_file.h"
#include "ui/application_setup.h"
#include "ui/dialogs.h"

namespace krv::testing {
namespace {

bool ConfirmAll(const QString&) { return true; }

// The window tests' QApplication, made before the first test on the offscreen platform, with the
// program's own set-up. Settings go to a test location, never the user's.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char program[] = "ui_tests";
    static char* argv[] = {program, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
    SetUpApplication();
    // Closing the main window with other windows open asks first; tests that do not look at
    // the question close it as confirmed.
    SetConfirmRecorder(ConfirmAll);
  }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

ErrorLog::ErrorLog() {
  SetErrorRecorder([this](const std::string& message) { messages_.push_back(message); });
}

ErrorLog::~ErrorLog() { SetErrorRecorder({}); }

QuestionLog::QuestionLog(bool answer) {
  SetConfirmRecorder([this, answer](const QString& question) {
    questions_.push_back(question);
    return answer;
  });
}

QuestionLog::~QuestionLog() { SetConfirmRecorder(ConfirmAll); }

FileAnswer::FileAnswer(QString path) : path_(std::move(path)) {
  SetFileChooser([this](const QString&, const QString&) {
    ++asked_;
    return path_;
  });
}

FileAnswer::~FileAnswer() { SetFileChooser({}); }

void ClickIndicator(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void TypeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
  grid->setFocus();
  grid->setCurrentCell(row, column);
  grid->editItem(grid->item(row, column));
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, grid);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the grid commits the typed text by a queued call
}

QString ExampleFile(const char* name) {
  return QStringLiteral(KORVANE_EXAMPLES_DIR) + QLatin1Char('/') + QLatin1String(name);
}

QString WriteDataFile(const std::string& folder, const std::string& name, const std::string& title,
                      const std::vector<double>& values) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << FormatDataFile(title, values);
  return QString::fromStdString(path);
}

}  // namespace krv::testing
