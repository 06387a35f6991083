/*
 * Runs loads of delimited files through the real main window, column dialog and open dialog, and
 * checks what the user is shown and what ends up in the data set. A modal dialog blocks the call
 * that opened it, so a test first sets up an answer that polls from the event loop, then starts
 * the load, and checks the results once the load has returned. What the dialog showed is copied
 * into locals of the test while the dialog is open, because its widgets can't be relied on
 * afterwards. ErrorLog collects the messages, so an unexpected one fails the test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "batch/batch_runner.h"
#include "ui/application_setup.h"
#include "ui/column_dialog.h"
#include "ui/dialogs.h"
#include "ui/graph_window.h"
#include "ui/main_window.h"
#include "ui/splash_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::Control;
using testing::ErrorLog;
using testing::FileAnswer;

// The test data folder comes from a macro that must expand to a string literal, since it is joined
// to its neighbour at compile time. The name is taken as Latin-1, which suits the plain ASCII
// names passed here.
QString DelimitedFile(const char* name) {
  return QStringLiteral(KORVANE_TEST_DATA_DIR "/delimited/") + QString::fromLatin1(name);
}

// Acts on the column dialog once it is shown, as a user would: `act` receives the dialog and
// closes it. Counts the dialogs answered.
class ColumnDialogAnswer {
 public:
  // Polling starts at construction, so the object has to exist before the call that opens the
  // dialog; that call doesn't return until the dialog is closed.
  explicit ColumnDialogAnswer(std::function<void(ColumnDialog&)> act) : act_(std::move(act)) {
    Poll();
  }
  // The pending timer is not cancelled. It holds its own share of the flag, finds it false and
  // returns before it touches any member of the destroyed object.
  ~ColumnDialogAnswer() { *alive_ = false; }
  int Answered() const { return answered_; }

 private:
  // Looks for a column dialog every 10 ms by arming a single-shot timer again after each look. The
  // next timer is set only after `act_` returns, so one dialog isn't handled twice at the same
  // time. A dialog that `act_` leaves open is met again at the next look and counted once more, so
  // an expected count of 1 also shows that the first answer closed it.
  void Poll() {
    QTimer::singleShot(10, [this, alive = alive_] {
      // The flag must be tested before any member is used, as `this` may be gone by now.
      if (!*alive) return;
      if (auto* dialog = qobject_cast<ColumnDialog*>(QApplication::activeModalWidget())) {
        ++answered_;
        act_(*dialog);
      }
      Poll();
    });
  }

  std::function<void(ColumnDialog&)> act_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int answered_ = 0;

 public:
  ColumnDialogAnswer(const ColumnDialogAnswer&) = delete;
  ColumnDialogAnswer& operator=(const ColumnDialogAnswer&) = delete;
};

// Has the signature that ColumnDialogAnswer expects, so it can be passed as the whole answer when
// a test accepts the dialog as it stands.
void ClickOk(ColumnDialog& dialog) {
  QTest::mouseClick(Control<QPushButton>(dialog, "okButton"), Qt::LeftButton);
}

// The timer is set before ChooseDataFile is called, because that call blocks in the dialog.
// Rejecting the dialog makes it return an empty path, and the filters were copied just before.
TEST(DelimitedLoad, TheOpenDialogOffersDataFilesAndAllFiles) {
  QStringList filters;
  QTimer::singleShot(0, [&] {
    // The dialog's own event loop runs this once it is shown.
    std::function<void()> look = [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        QTimer::singleShot(10, look);
        return;
      }
      filters = dialog->nameFilters();
      dialog->reject();
    };
    look();
  });
  EXPECT_EQ(ChooseDataFile(nullptr, QString(), QDir::tempPath()), QString());
  EXPECT_EQ(filters, (QStringList{"Data files (*.txt *.prn *.dat *.csv *.tsv)", "All files (*)"}));
}

TEST(DelimitedLoad, LoadsACsvThroughTheOpenDialogAndTheColumnDialog) {
  MainWindow window;
  ErrorLog errors;
  // Answers the open dialog with this path, so a single click on the load button goes on to the
  // column dialog.
  FileAnswer file(DelimitedFile("provider.csv"));
  QStringList headers;
  QString defaultColumn;
  ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
    auto* table = Control<QTableWidget>(dialog, "previewTable");
    auto* columns = Control<QComboBox>(dialog, "columnBox");
    for (int c = 0; c < table->columnCount(); ++c)
      headers.append(table->horizontalHeaderItem(c)->text());
    // Read before the header is clicked: it has to be the dialog's own proposal, "Adj Close", and
    // not the user's choice.
    defaultColumn = columns->currentText();
    EXPECT_EQ(table->rowCount(), kColumnDialogRows);
    EXPECT_EQ(table->item(0, 0)->text(), "2024-01-02");
    // The user clicks the header of "Close" instead.
    QHeaderView* header = table->horizontalHeader();
    // A header view receives its mouse events on its viewport, so the click goes there. Section 4
    // is "Close", counting from Date as 0; the point lies 5 pixels inside its left edge and
    // halfway down.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
    EXPECT_EQ(columns->currentText(), "Close");
    ClickOk(dialog);
  });
  QTest::mouseClick(Control<QPushButton>(window, "dataSet1LoadButton"), Qt::LeftButton);
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_EQ(headers, (QStringList{"Date", "Open", "High", "Low", "Close", "Adj Close", "Volume"}));
  EXPECT_EQ(defaultColumn, "Adj Close");
  EXPECT_TRUE(errors.Messages().empty());
  EXPECT_EQ(Control<QLineEdit>(window, "dataSet1TitleField")->text(), "provider.csv: Close");
  EXPECT_EQ(Control<QLineEdit>(window, "dataSet1LengthField")->text(), "22");
  // The 2 rows without a value are left out of the data set, and the 22 values that remain are the
  // ones the length field counts.
  EXPECT_EQ(Control<QStatusBar>(window, "statusBar")->currentMessage(),
            "Data set 1: decimal mark \".\", 2 rows with a missing value skipped, dates read as "
            "yyyy-mm-dd");
  const DataSet& loaded = window.LoadedDataSet(1);
  EXPECT_DOUBLE_EQ(loaded.Values.front(), 180.22);
  ASSERT_EQ(loaded.Dates.size(), 22u);

  // The graph labels its axis with the dates.
  const QWidgetList before = QApplication::topLevelWidgets();
  // The graph is recognised as the top-level widget that wasn't there before the click, so windows
  // that existed earlier are not mistaken for it.
  QTest::mouseClick(Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  GraphWindow* graph = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (!before.contains(widget)) graph = qobject_cast<GraphWindow*>(widget);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Chart().XDates, loaded.Dates);
  graph->close();
}

TEST(DelimitedLoad, ACancelledColumnDialogKeepsTheDataSet) {
  MainWindow window;
  // Fills the data set before the answer exists. This load of a plain data file is there to give
  // the cancelled one something to preserve.
  ASSERT_TRUE(window.LoadDataSet(2, testing::ExampleFile("dax.txt")));
  ErrorLog errors;
  ColumnDialogAnswer answer([](ColumnDialog& dialog) {
    QTest::mouseClick(Control<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
  });
  EXPECT_FALSE(window.LoadDataSet(2, DelimitedFile("newest_first.csv")));
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_EQ(window.LoadedDataSet(2).Count, 1860);
  // The field groups thousands, so the count of 1860 reads "1 860".
  EXPECT_EQ(Control<QLineEdit>(window, "dataSet2LengthField")->text(), "1 860");
  EXPECT_TRUE(errors.Messages().empty());
  // The status bar is absent rather than empty here: neither the plain load nor the cancelled one
  // had anything to report. That is why it is looked up directly and compared with null.
  EXPECT_EQ(window.findChild<QStatusBar*>(QStringLiteral("statusBar")), nullptr);
}

TEST(DelimitedLoad, SaysWhatLoadingDidAndShowsEachFault) {
  testing::TempDir folder;
  const std::string bad = folder.file("bad.csv");
  {
    std::string text = "Date,Close\n";
    for (int day = 10; day < 30; ++day) text += "2024-01-" + std::to_string(day) + ",5\n";
    text += "2024-01-30,0\n";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(bad, std::ios::binary) << text;
  }
  const std::string empty = folder.file("empty.csv");
  std::ofstream(empty, std::ios::binary) << "";
  struct Case {
    const char* name;
    QString path;
    bool loaded;
    // How many column dialogs must appear: 0 when the fault is found before there are columns to
    // offer.
    int dialogs;
    std::vector<std::string> errors;
    QString status;
  };
  const Case cases[] = {
      {"newest first",
       DelimitedFile("newest_first.csv"),
       true,
       1,
       {},
       "Data set 1: decimal mark \".\", dates read as yyyy-mm-dd, rows put in time order (newest "
       "first in the file)"},
      {"a zero value",
       QString::fromStdString(bad),
       false,
       1,
       {"One of data is ZERO... (line 22, column Close)"},
       ""},
      {"an empty file: no dialog",
       QString::fromStdString(empty),
       false,
       0,
       {"Unsufficient lenght of data..."},
       ""},
      {"a missing file: no dialog, the reason",
       QString::fromStdString(folder.file("missing.csv")),
       false,
       0,
       {"Cannot open " + folder.file("missing.csv") + ": No such file or directory"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new window, so a status text or an enabled graph button can't carry over
    // from the case before.
    MainWindow window;
    ErrorLog errors;
    // Also set up for the cases that expect no dialog: one that opened by mistake would be
    // answered and counted instead of blocking the test.
    ColumnDialogAnswer answer(ClickOk);
    EXPECT_EQ(window.LoadDataSet(1, c.path), c.loaded);
    EXPECT_EQ(answer.Answered(), c.dialogs);
    EXPECT_EQ(errors.Messages(), c.errors);
    auto* status = window.findChild<QStatusBar*>(QStringLiteral("statusBar"));
    // A window without a status bar counts as one with an empty message.
    EXPECT_EQ(status ? status->currentMessage() : QString(), c.status);
    EXPECT_EQ(Control<QPushButton>(window, "dataSet1GraphButton")->isEnabled(), c.loaded);
  }
}

TEST(DelimitedLoad, TheDialogOffersOnlyValueColumnsSaysWhyAndReadsWithTheChosenMark) {
  MainWindow window;
  ErrorLog errors;
  QStringList offered;
  QString reason, firstPrice;
  {
    // The enclosing block ends this answer before the second load. If it were still polling then,
    // it could act on the second dialog with the checks meant for the first.
    ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
      auto* columns = Control<QComboBox>(dialog, "columnBox");
      // The combo box lists all columns and disables those that can't be chosen, so the state of
      // each model item has to be read; the item count alone would not tell.
      auto* model = qobject_cast<QStandardItemModel*>(columns->model());
      for (int c = 0; c < columns->count(); ++c)
        if (model->item(c)->isEnabled()) offered.append(columns->itemText(c));
      reason = Control<QLabel>(dialog, "reasonLabel")->text();
      firstPrice = Control<QTableWidget>(dialog, "previewTable")->item(0, 1)->text();
      // A click on the header of "Vol.", a column of text, chooses nothing.
      QHeaderView* header = Control<QTableWidget>(dialog, "previewTable")->horizontalHeader();
      // Section 5 is "Vol.", counting Date as 0. The selection must stay at "Price" afterwards.
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(5) + 5, header->height() / 2));
      EXPECT_EQ(columns->currentText(), "Price");
      ClickOk(dialog);
    });
    ASSERT_TRUE(window.LoadDataSet(1, DelimitedFile("month_names.csv")));
  }
  // "Change %" holds numbers (percentages) and may be chosen, but is never the default.
  EXPECT_EQ(offered, (QStringList{"Price", "Open", "High", "Low", "Change %"}));
  EXPECT_EQ(reason, "At first: Price, named as a price or value");
  EXPECT_EQ(firstPrice, QStringLiteral("5,063.76  \u2192 5063.76"));
  EXPECT_EQ(window.LoadedDataSet(1).Title, "month_names.csv: Price");
  // The rows stand newest first in the file and were turned round on loading.
  EXPECT_TRUE(window.LoadedDataSet(1).Reversed);

  // "81.438" is read as decimals, said so; the user chooses "," and the values follow.
  QStringList notes;
  ColumnDialogAnswer comma([&](ColumnDialog& dialog) {
    notes.append(Control<QLabel>(dialog, "decimalMarkNote")->text());
    auto* table = Control<QTableWidget>(dialog, "previewTable");
    notes.append(table->item(0, 1)->text());
    // Entry 1 is the comma. With it the point in "81.438" becomes a grouping mark, so the same
    // text reads as 81438; the cell is fetched from the table again to see the new reading.
    Control<QComboBox>(dialog, "decimalMarkBox")->setCurrentIndex(1);
    notes.append(table->item(0, 1)->text());
    ClickOk(dialog);
  });
  ASSERT_TRUE(window.LoadDataSet(2, DelimitedFile("three_decimals.csv")));
  EXPECT_EQ(notes, (QStringList{"the numbers leave it open: read as decimals",
                                QStringLiteral("81.438  \u2192 81.438"),
                                QStringLiteral("81.438  \u2192 81438")}));
  EXPECT_DOUBLE_EQ(window.LoadedDataSet(2).Values.front(), 81438);
  // Both data sets' notes reach the status bar.
  EXPECT_EQ(Control<QStatusBar>(window, "statusBar")->currentMessage(),
            "Data set 1: decimal mark \".\", dates read as mmm dd yyyy, rows put in time order "
            "(newest first in the file); Data set 2: decimal mark \",\", dates read as dd.mm.yyyy");
  EXPECT_TRUE(errors.Messages().empty());
}

TEST(DelimitedLoad, TheDialogShowsTheDateReadingAndOffersTheOtherOrder) {
  MainWindow window;
  QString reading, switched, secondDate, secondDateSwitched;
  QStringList orders;
  bool switchable = false;
  {
    ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
      auto* order = Control<QComboBox>(dialog, "dateOrderBox");
      for (int i = 0; i < order->count(); ++i) orders.append(order->itemText(i));
      switchable = order->isEnabled();
      reading = Control<QLabel>(dialog, "dateReadingLabel")->text();
      auto* table = Control<QTableWidget>(dialog, "previewTable");
      // The second row is used because the first reads as 2019-01-01 in either order. "01/02/2019"
      // tells them apart: 1 February with the day first, 2 January with the month first.
      secondDate = table->item(1, 0)->text();
      order->setCurrentIndex(1);
      switched = Control<QLabel>(dialog, "dateReadingLabel")->text();
      secondDateSwitched = table->item(1, 0)->text();
      ClickOk(dialog);
    });
    // The 60 rows are the first of each month for five years. Read with the month first they
    // become 1 to 12 January of each year, with steps of 1 day and then a jump to the next
    // January, 355 days in a leap year: hence the range in the expected text.
    ASSERT_TRUE(window.LoadDataSet(1, DelimitedFile("monthly_day_first.csv")));
    EXPECT_EQ(answer.Answered(), 1);
  }
  EXPECT_EQ(orders, (QStringList{"dd/mm/yyyy", "mm/dd/yyyy"}));
  EXPECT_TRUE(switchable);
  EXPECT_EQ(reading,
            "Read as dd/mm/yyyy: day and month fit both ways; spaced regularly as dd/mm/yyyy "
            "(every month), not as mm/dd/yyyy (steps of 1 day to 355 days). First row 2019-01-01, "
            "last 2023-12-01 of 60 rows read.");
  EXPECT_EQ(switched,
            "Read as mm/dd/yyyy: as chosen. First row 2019-01-01, last 2023-01-12 of 60 rows read.");
  EXPECT_EQ(secondDate, QStringLiteral("01/02/2019  \u2192 2019-02-01"));
  EXPECT_EQ(secondDateSwitched, QStringLiteral("01/02/2019  \u2192 2019-01-02"));
  // The order chosen is the one loaded.
  const DataSet& loaded = window.LoadedDataSet(1);
  EXPECT_EQ(loaded.DateFormat, "mm/dd/yyyy");
  EXPECT_EQ(FormatIsoDate(loaded.Dates.back()), "2023-01-12");

  // A day above 12 leaves one order: nothing to switch. Dollar prices read as numbers.
  QString firstClose;
  {
    ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
      auto* order = Control<QComboBox>(dialog, "dateOrderBox");
      // Assigned, not appended, so the orders gathered from the first dialog are dropped.
      orders = QStringList{order->currentText()};
      switchable = order->isEnabled();
      reading = Control<QLabel>(dialog, "dateReadingLabel")->text();
      firstClose = Control<QTableWidget>(dialog, "previewTable")->item(0, 1)->text();
      EXPECT_EQ(Control<QComboBox>(dialog, "columnBox")->currentText(), "Close/Last");
      ClickOk(dialog);
    });
    ASSERT_TRUE(window.LoadDataSet(2, DelimitedFile("nasdaq.csv")));
  }
  EXPECT_EQ(orders, QStringList{"mm/dd/yyyy"});
  EXPECT_FALSE(switchable);
  // First and last follow the order of the rows in the file, so a file with the newest row first
  // names the later date first.
  EXPECT_EQ(reading, "Read as mm/dd/yyyy: the second part goes up to 31: it is the day. First "
                     "row 2024-02-06, last 2024-01-02 of 25 rows read.");
  EXPECT_EQ(firstClose, QStringLiteral("$203.30  \u2192 203.3"));
  EXPECT_EQ(window.LoadedDataSet(2).Title, "nasdaq.csv: Close/Last");
}

TEST(DelimitedLoad, DatesThatLeaveTheOrderOpenWaitForTheUsersChoice) {
  testing::TempDir dir;
  const std::string path = dir.file("open.txt");
  {
    // One step of a day or of a month, each as regular: nothing decides.
    std::ofstream out(path, std::ios::binary);
    out << "Date,Close\n";
    // Twelve rows of 02/01/2024, then twelve of 03/01/2024. With the day first that is a step from
    // 2 to 3 January, with the month first one from 1 February to 1 March. The values run from 5
    // to 28, so none is the zero that a load refuses.
    for (int i = 0; i < 24; ++i) out << (i < 12 ? "02/01/2024" : "03/01/2024") << "," << 5 + i << "\n";
  }
  // Both start at the opposite of what is expected, so the checks fail if the dialog never
  // appears.
  bool okBefore = true, okAfter = false;
  QString reading;
  ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
    auto* ok = Control<QPushButton>(dialog, "okButton");
    okBefore = ok->isEnabled();
    reading = Control<QLabel>(dialog, "dateReadingLabel")->text();
    // An order must be chosen before OK is clicked: a disabled button ignores clicks, and the
    // dialog would stay open. Entry 0 is the day-first order, as the loaded date format shows.
    Control<QComboBox>(dialog, "dateOrderBox")->setCurrentIndex(0);
    okAfter = ok->isEnabled();
    ClickOk(dialog);
  });
  // A .txt name: the table under a header is read as delimited all the same.
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, QString::fromStdString(path)));
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_EQ(window.LoadedDataSet(1).DateFormat, "dd/mm/yyyy");
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okAfter);
  EXPECT_TRUE(reading.startsWith("Day and month order left open: the dates read as dd/mm/yyyy"))
      << reading.toStdString();
}

TEST(DelimitedLoad, LinesBeforeTheTableAreShownGreyed) {
  MainWindow window;
  QString leading;
  bool greyed = false;
  ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
    auto* label = Control<QLabel>(dialog, "leadingLinesLabel");
    leading = label->text();
    // Has to be read while the dialog is open, because a label in a closed dialog is not visible.
    // Disabled is what makes it grey.
    greyed = !label->isEnabled() && label->isVisible();
    ClickOk(dialog);
  });
  ASSERT_TRUE(window.LoadDataSet(1, DelimitedFile("comments.csv")));
  EXPECT_EQ(leading, "# DAX daily close\n# exported 1998-03-01, values in index points\n#");
  EXPECT_TRUE(greyed);
  EXPECT_EQ(window.LoadedDataSet(1).Count, 30);
}

// A delimited file named on the command line: the splash has left when the column dialog opens.
TEST(DelimitedLoad, TheSplashLeavesBeforeTheColumnDialogOfAFileOnTheCommandLine) {
  // Stays -1 if no dialog is ever answered, which keeps that apart from 0, a dialog without a
  // splash.
  int splashesAtDialog = -1;
  ColumnDialogAnswer answer([&](ColumnDialog& dialog) {
    splashesAtDialog = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<SplashWindow*>(widget) && widget->isVisible()) ++splashesAtDialog;
    ClickOk(dialog);
  });
  std::unique_ptr<MainWindow> window = StartUp({DelimitedFile("provider.csv")});
  // Runs the event loop for up to 5 seconds until the 22 values are there, as the load may end
  // after StartUp has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->LoadedDataSet(1).Count == 22; }, 5000));
  EXPECT_EQ(answer.Answered(), 1);
  EXPECT_EQ(splashesAtDialog, 0);
}

}  // namespace
}  // namespace krv
