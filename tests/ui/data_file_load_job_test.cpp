#include "ui/data_file_load_job.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <functional>
#include <string>

#include "batch/batch_runner.h"
#include "ui/application_setup.h"
#include "ui/column_dialog.h"
#include "ui/main_window.h"
#include "ui/native_path.h"
#include "ui/progress_dialog.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::Control;
using testing::ErrorLog;
using testing::ExampleFile;

// A loadable file in the input format that takes the loader a while: the title, 128 MiB of empty
// lines and then `values` values (fewer than 20 make it fail at its end).
void WriteLargeDataFile(const std::string& path, int values) {
  std::ofstream file(path, std::ios::binary);
  file << "Large series\n";
  const std::string empty(1 << 20, '\n');
  for (int i = 0; i < 128; ++i) file << empty;
  for (int i = 0; i < values; ++i) file << 100 + i << "\n";
}

// The same in delimited form: a header, 128 MiB of empty lines, then `values` rows.
void WriteLargeCsvFile(const std::string& path, int values) {
  std::ofstream file(path, std::ios::binary);
  file << "Date,Close\n";
  for (int i = 0; i < values; ++i) {
    file << "2020-0" << 1 + i / 20 << "-" << 10 + i % 20 << "," << 100 + i << "\n";
  }
  const std::string empty(1 << 20, '\n');
  for (int i = 0; i < 128; ++i) file << empty;
}

// The progress dialog of a running load, once it offers "Stop", or null.
ProgressDialog* LoadDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<ProgressDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() &&
        dialog->findChild<QPushButton*>(QStringLiteral("stopButton")) != nullptr) {
      return dialog;
    }
  }
  return nullptr;
}

// What the main window shows of data set `slot`: title, length and file name fields, the
// enabled state of its graph button, and the data set's count and file name.
std::string RowState(const MainWindow& window, int slot) {
  const std::string prefix = "dataSet" + std::to_string(slot);
  auto field = [&](const char* name) {
    return Control<QLineEdit>(window, (prefix + name).c_str())->text().toStdString();
  };
  return field("TitleField") + "|" + field("LengthField") + "|" + field("FileNameField") + "|" +
         (Control<QPushButton>(window, (prefix + "GraphButton").c_str())->isEnabled() ? "1" : "0") +
         "|" + std::to_string(window.LoadedDataSet(slot).Count) + "|" +
         window.LoadedDataSet(slot).FileName;
}

// Runs `during` from the event loop once a load's progress dialog shows (at most 10 s after the
// call), recording whether it ran.
class DuringLoad {
 public:
  explicit DuringLoad(std::function<void(ProgressDialog&)> during) : during_(std::move(during)) {
    Poll();
  }
  ~DuringLoad() { *alive_ = false; }
  bool Ran() const { return ran_; }

 private:
  void Poll() {
    QTimer::singleShot(1, [this, alive = alive_] {
      if (!*alive || ran_) return;
      if (ProgressDialog* dialog = LoadDialog()) {
        ran_ = true;
        during_(*dialog);
        return;
      }
      if (++polls_ < 10000) Poll();
    });
  }

  std::function<void(ProgressDialog&)> during_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool ran_ = false;
  int polls_ = 0;

 public:
  DuringLoad(const DuringLoad&) = delete;
  DuringLoad& operator=(const DuringLoad&) = delete;
};

class DataFileLoadJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing::TempDir();
    WriteLargeDataFile(folder_->file("large.txt"), 30);
    WriteLargeCsvFile(folder_->file("large.csv"), 30);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static QString Large(const char* name) { return QString::fromStdString(folder_->file(name)); }

  static testing::TempDir* folder_;
};

testing::TempDir* DataFileLoadJobTest::folder_ = nullptr;

// The window's event loop runs while the file is read: the progress dialog shows "loading
// data..." in "Wait...", and Stop, Esc or closing the dialog ends the load with the data set,
// its fields and its commands as they were, and no message.
TEST_F(DataFileLoadJobTest, AStoppedLoadLeavesTheDataSetAsItWas) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(ProgressDialog&)> stop;
  };
  const Case cases[] = {
      {"Stop", "large.txt",
       [](ProgressDialog& dialog) {
         QTest::mouseClick(Control<QPushButton>(dialog, "stopButton"), Qt::LeftButton);
       }},
      {"Esc", "large.txt", [](ProgressDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {"closing the dialog", "large.txt", [](ProgressDialog& dialog) { dialog.close(); }},
      {"Stop in a delimited file's load", "large.csv",
       [](ProgressDialog& dialog) {
         QTest::mouseClick(Control<QPushButton>(dialog, "stopButton"), Qt::LeftButton);
       }},
  };
  MainWindow window;
  window.show();
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = RowState(window, 1);
    const std::vector<double> values = window.LoadedDataSet(1).Values;
    ErrorLog errors;
    // The column dialog of the delimited file is answered with its default column.
    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<ColumnDialog*>(QApplication::activeModalWidget())) {
        QTest::mouseClick(Control<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
      }
    });
    bool running = false;
    DuringLoad during([&](ProgressDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Wait...");
      EXPECT_EQ(dialog.Message(), "loading data...");
      running = window.LoadedDataSet(1).Values == values;
      c.stop(dialog);
    });
    EXPECT_FALSE(window.LoadDataSet(1, Large(c.file)));
    EXPECT_TRUE(during.Ran());
    EXPECT_TRUE(running);
    EXPECT_EQ(RowState(window, 1), before);
    EXPECT_EQ(window.LoadedDataSet(1).Values, values);
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_EQ(LoadDialog(), nullptr);
  }
  // Unstopped, the same files load.
  ASSERT_TRUE(window.LoadDataSet(1, Large("large.txt")));
  EXPECT_EQ(window.LoadedDataSet(1).Count, 30);
  EXPECT_EQ(window.LoadedDataSet(1).Title, "Large series");
}

// A fault found at the end of a long read shows its message; the data set stays.
TEST_F(DataFileLoadJobTest, AFaultFoundOnTheWorkerShowsItsMessage) {
  testing::TempDir folder;
  WriteLargeDataFile(folder.file("short.txt"), 19);
  MainWindow window;
  window.show();
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const std::string before = RowState(window, 2);
  ErrorLog errors;
  bool dialogShown = false;
  DuringLoad during([&](ProgressDialog&) { dialogShown = true; });
  EXPECT_FALSE(window.LoadDataSet(2, QString::fromStdString(folder.file("short.txt"))));
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(errors.Messages(), std::vector<std::string>{"Unsufficient lenght of data..."});
  // The row keeps what it showed; the data set's file name is the file that failed, for "Edit
  // data".
  const std::string after = RowState(window, 2);
  EXPECT_EQ(after.substr(0, after.rfind('|')), before.substr(0, before.rfind('|')));
  EXPECT_EQ(window.LoadedDataSet(2).FileName, folder.file("short.txt"));
}

// A load asked for while one runs takes its place: the first ends as stopped, its result
// dropped, and the second fills its data set.
TEST_F(DataFileLoadJobTest, ALoadAskedForMidLoadTakesItsPlace) {
  MainWindow window;
  window.show();
  ErrorLog errors;
  bool second = false;
  DuringLoad during([&](ProgressDialog&) { second = window.LoadDataSet(2, ExampleFile("cac.txt")); });
  EXPECT_FALSE(window.LoadDataSet(1, Large("large.txt")));
  EXPECT_TRUE(second);
  EXPECT_EQ(window.LoadedDataSet(1).Count, 0);
  EXPECT_EQ(window.LoadedDataSet(1).FileName, "");
  EXPECT_EQ(window.LoadedDataSet(2).Count, 1860);
  EXPECT_TRUE(errors.Messages().empty());
  EXPECT_EQ(LoadDialog(), nullptr);
}

// Closing the main window, or destroying it, while a load runs stops the load and waits for
// its thread; nothing is shown and nothing is left running.
TEST_F(DataFileLoadJobTest, ClosingTheWindowMidLoadIsSafe) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    auto* window = new MainWindow();
    window->show();
    QPointer<MainWindow> alive(window);
    ErrorLog errors;
    DuringLoad during([&](ProgressDialog&) {
      if (destroy) {
        delete window;
      } else {
        window->close();
      }
    });
    EXPECT_FALSE(window->LoadDataSet(1, Large("large.txt")));
    EXPECT_TRUE(during.Ran());
    EXPECT_EQ(alive.isNull(), destroy);
    if (!destroy) {
      EXPECT_EQ(window->LoadedDataSet(1).Count, 0);
      EXPECT_FALSE(window->isVisible());
      delete window;
    }
    EXPECT_TRUE(errors.Messages().empty());
    EXPECT_EQ(LoadDialog(), nullptr);
  }
}

// A file whose name is not UTF-8 loads through every way into the window: the open dialog (whose
// toolkit gives the name with U+FFFD for the bytes it cannot read), a drop (its URL keeps the
// bytes) and the command line (as the program passes it, ShownText). The data set holds the
// file's bytes; the fields show the name and the title as Latin-1.
TEST(DataFileLoad, AFileNameThatIsNotUtf8LoadsThroughTheWindow) {
  testing::TempDir folder;
  const std::string bytes = folder.file("Schlu\xdfkurs.txt");
  {
    std::ofstream file(bytes, std::ios::binary);
    file << "Schlu\xdfkurs\n";
    for (int i = 0; i < 25; ++i) file << 50 + i << "\n";
  }
  const QString shown = QString::fromStdString(folder.file("")) + QString::fromUtf8("Schlußkurs.txt");
  ASSERT_EQ(ShownText(bytes), shown);
  auto check = [&](const MainWindow& window, int slot) {
    EXPECT_EQ(window.LoadedDataSet(slot).Count, 25);
    EXPECT_EQ(window.LoadedDataSet(slot).FileName, bytes);
    const std::string prefix = "dataSet" + std::to_string(slot);
    EXPECT_EQ(Control<QLineEdit>(window, (prefix + "TitleField").c_str())->text(),
              QString::fromUtf8("Schlußkurs"));
    EXPECT_EQ(Control<QLineEdit>(window, (prefix + "FileNameField").c_str())->toolTip(), shown);
  };
  ErrorLog errors;
  {
    SCOPED_TRACE("open dialog");
    MainWindow window;
    window.show();
    testing::FileAnswer answer(QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())));
    QTest::mouseClick(Control<QPushButton>(window, "dataSet1LoadButton"), Qt::LeftButton);
    check(window, 1);
  }
  {
    SCOPED_TRACE("drop");
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData data;
    data.setUrls({QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"))});
    const QPointF at(
        Control<QLineEdit>(window, "dataSet2TitleField")->mapTo(&window, QPoint(5, 5)));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QCoreApplication::processEvents();
    check(window, 2);
  }
  {
    SCOPED_TRACE("command line");
    std::unique_ptr<MainWindow> window = StartUp({ShownText(bytes)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LoadedDataSet(1).Count != 0; }, 5000));
    check(*window, 1);
  }
  {
    SCOPED_TRACE("delimited file, through the column dialog");
    const std::string csv = folder.file("Kurs\xe9.csv");
    {
      std::ofstream file(csv, std::ios::binary);
      file << "Date,Close\n";
      for (int i = 0; i < 25; ++i) {
        file << "2021-0" << 3 + i / 20 << "-" << 10 + i % 20 << "," << 50 + i << "\n";
      }
    }
    MainWindow window;
    window.show();
    bool asked = false;
    QTimer::singleShot(0, [&] {
      if (auto* dialog = qobject_cast<ColumnDialog*>(QApplication::activeModalWidget())) {
        asked = true;
        QTest::mouseClick(Control<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
      }
    });
    EXPECT_TRUE(window.LoadDataSet(1, ShownText(csv)));
    EXPECT_TRUE(asked);
    EXPECT_EQ(window.LoadedDataSet(1).FileName, csv);
    EXPECT_EQ(window.LoadedDataSet(1).Count, 25);
    EXPECT_EQ(Control<QLineEdit>(window, "dataSet1TitleField")->text(),
              QString::fromUtf8("Kurs\u00e9.csv: Close"));
  }
  EXPECT_TRUE(errors.Messages().empty());
}

}  // namespace
}  // namespace krv
