/*
 * Checks the window that shows the details of a fitted model: its coefficient and test tables,
 * chart, export, copying and layout. One fixture goes the whole way, opening the estimate window
 * on the DAX data, running a search and opening the details from it; its results are compared with
 * korvane-batch run with matching options. The other fixture hands the window a fixed fit, so that
 * layout and keyboard checks need no search. Window pointers taken over by a test are owned by it,
 * so deletion on close is switched off for them.
 */
#include "ui/fit_details_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis_window_support.h"
#include "core/data/data_file.h"
#include "chart/fitted_volatility_painter.h"
#include "core/number_format.h"
#include "ui/export_folder.h"
#include "ui/chart_view.h"
#include "ui/estimate_window.h"

namespace krv::testing {
namespace {

// The text of a table cell; empty for a cell without an item.
std::string Cell(const QTableWidget* table, int row, int column) {
  // An absent item and an empty text give the same result, so checks for blank cells hold for
  // both.
  const QTableWidgetItem* item = table->item(row, column);
  return item == nullptr ? std::string() : item->text().toStdString();
}

class FitDetailsWindowTest : public ::testing::Test {
 protected:
  // The estimate window on data set 1, with 3 passes and the refinement as asked.
  std::unique_ptr<EstimateWindow> OpenEstimate(bool refine) {
    std::unique_ptr<EstimateWindow> window(
        OpenWith<EstimateWindow>(Control<QAction>(session.main, "estimateAction")));
    EXPECT_NE(window, nullptr);
    // The returned pointer owns the window. With deletion on close left on, Qt would delete it
    // when it closes and the pointer would delete it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Matches the "--passes 3" of the batch runs; the numbers can only agree when both search with
    // the same precision.
    Control<QScrollBar>(*window, "precisionScrollBar")->setValue(3);
    if (refine) ClickIndicator(Control<QCheckBox>(*window, "refineCheckBox"));
    // The click toggles the box, so this also confirms that it started unticked.
    EXPECT_EQ(Control<QCheckBox>(*window, "refineCheckBox")->isChecked(), refine);
    return window;
  }

  // Calculates one model with its row's button and waits for the search to end.
  static void Calculate(EstimateWindow& window, const char* calculateButton) {
    // The spy is connected before the click, so the signal can't be missed. The wait runs the
    // event loop for at most 60 seconds and counts a signal that arrives during that time.
    QSignalSpy finished(&window, &EstimateWindow::SearchFinished);
    QTest::mouseClick(Control<QToolButton>(window, calculateButton), Qt::LeftButton);
    // A failed assertion here leaves only this helper; the calling test continues with its next
    // statement.
    ASSERT_TRUE(finished.wait(60000));
  }

  // Declared before the session, so it is constructed first and destroyed last, and covers the
  // session's whole life.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(FitDetailsWindowTest, RefinedFitShowsWhatKorvaneBatchPrintsAndExportsTheSame) {
  const auto estimate = OpenEstimate(true);
  Calculate(*estimate, "garch1CalculateButton");
  std::unique_ptr<FitDetailsWindow> details(
      OpenWith<FitDetailsWindow>(Control<QPushButton>(*estimate, "fitDetailsButton")));
  ASSERT_NE(details, nullptr);
  details->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(details->windowTitle(), "Fit details \u2014 GARCH(1,1), DAX daily close 1991-1998");

  // The same search as in the window: the same file, model, passes and refinement. The further
  // options only ask for the lines that the window's tables and chart are compared with.
  const BatchRun run = session.Batch({"estimate", session.Path("dax.txt"), "--models", "GARCH11",
                                      "--passes", "3", "--refine", "--se", "--forecast", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = OutputFields(run.out);
  ASSERT_EQ(lines.size(), 7u);  // model, se, robust_se, diagnostics, forecast, var, optimal
  const std::vector<std::string>& model = lines[0];
  // The detail lines are indented: their first field is empty.
  ASSERT_EQ(lines[1][1], "se");
  ASSERT_EQ(lines[2][1], "robust_se");
  ASSERT_EQ(lines[3][1], "diagnostics");

  EXPECT_EQ(Control<QLabel>(*details, "modelLabel")->text().toStdString(),
            "GARCH(1,1)   ln L = " + model[1]);
  const auto* table = Control<QTableWidget>(*details, "coefficientTable");
  ASSERT_EQ(table->rowCount(), 3);
  // The columns are name, value, standard error, robust standard error, t and p, in the order in
  // which the loop below reads them.
  ASSERT_EQ(table->columnCount(), 6);
  EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "robust standard error");
  const char* names[] = {"c0", "c1", "b1"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(names[row]);
    EXPECT_EQ(Cell(table, row, 0), names[row]);
    EXPECT_EQ(Cell(table, row, 1), model[4 + row]);  // after the name, ln L, AIC and SC
    // A detail line has an empty field and its label in front, so the number for row 0 is field 2,
    // while the same row's coefficient is field 4 of the model line.
    EXPECT_EQ(Cell(table, row, 2), lines[1][2 + row]);
    EXPECT_EQ(Cell(table, row, 3), lines[2][2 + row]);
    const double t = ReadNumber(Cell(table, row, 4));
    // t is the coefficient divided by its standard error. It is worked out again from printed
    // numbers, so a relative tolerance allows for rounding in the last digits.
    EXPECT_NEAR(t, ReadNumber(model[4 + row]) / ReadNumber(lines[1][2 + row]), 1e-12 * std::fabs(t));
    const double p = ReadNumber(Cell(table, row, 5));
    // The two-sided p-value of a normal distribution: for t = 1.96 it is about 0.05.
    EXPECT_NEAR(p, std::erfc(std::fabs(t) / std::sqrt(2.0)), 1e-12);
  }
  // A refined fit that converged needs no explanation, so the note is blank.
  EXPECT_EQ(Control<QLabel>(*details, "noteLabel")->text(), "");

  const auto* tests = Control<QTableWidget>(*details, "diagnosticsTable");
  ASSERT_EQ(tests->rowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(Cell(tests, row, 0));
    // After the label the line holds pairs of statistic and p-value: row 0 takes fields 2 and 3,
    // row 4 fields 10 and 11.
    EXPECT_EQ(Cell(tests, row, 1), lines[3][2 + 2 * row]);
    EXPECT_EQ(Cell(tests, row, 2), lines[3][3 + 2 * row]);
  }

  // The chart draws the forecast in red; the export writes the numbers korvane-batch writes.
  const QImage image = details->ChartArea()->RenderImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Counts pixels of exactly this red; those blended with the background at the edge of a line
    // don't count. More than 20 are asked for, so a few stray dots would not pass as a curve.
    for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(255, 0, 0);
  }
  EXPECT_GT(red, 20);
  QTest::mouseClick(Control<QPushButton>(*details, "exportButton"), Qt::LeftButton);
  for (const char* file : {"volatility_fit.prn", "volatility_forecast.prn"}) {
    SCOPED_TRACE(file);
    // Checked first, because two empty texts would compare equal below.
    EXPECT_FALSE(session.Exported(file).empty());
    EXPECT_EQ(session.Exported(file), session.BatchExported(file));
  }
  EXPECT_TRUE(errors.Messages().empty());
}

// GJR(1,1) with GED innovations and a constant mean: every parameter by its name with the
// standard errors korvane-batch prints, the options named beside ln L, and the Value-at-Risk
// drawn over the forecast.
TEST_F(FitDetailsWindowTest, GjrFitWithOptionsShowsEveryParameterAndTheValueAtRisk) {
  const auto estimate = OpenEstimate(true);
  auto* density = Control<QComboBox>(*estimate, "densityBox");
  // The combo box needs the focus to take the key; typing a letter selects the entry that begins
  // with it.
  density->setFocus();
  QTest::keyClicks(density, "G");  // "GED"
  ASSERT_EQ(density->currentText(), "GED");
  ClickIndicator(Control<QCheckBox>(*estimate, "constantMeanCheckBox"));
  Calculate(*estimate, "gjr1CalculateButton");
  std::unique_ptr<FitDetailsWindow> details(
      OpenWith<FitDetailsWindow>(Control<QPushButton>(*estimate, "fitDetailsButton")));
  ASSERT_NE(details, nullptr);
  details->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(details->windowTitle(), "Fit details \u2014 GJR(1,1), DAX daily close 1991-1998");

  // Repeats the choices made in the window, GED innovations and a constant mean included. A
  // difference in any of them would change the estimates.
  const BatchRun run = session.Batch({"estimate", session.Path("dax.txt"), "--models", "GJR11",
                                      "--passes", "3", "--dist", "ged", "--mean", "constant",
                                      "--refine", "--se", "--forecast", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = OutputFields(run.out);
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string>& model = lines[0];
  ASSERT_EQ(lines[1][1], "names");
  ASSERT_EQ(lines[2][1], "se");
  EXPECT_EQ(Control<QLabel>(*details, "modelLabel")->text().toStdString(),
            "GJR(1,1)   ln L = " + model[1] + "   GED innovations, constant mean, h1 = c0");
  const auto* table = Control<QTableWidget>(*details, "coefficientTable");
  const std::vector<std::string> names{"c0", "c1", "b1", "gamma1", "mu", "nu"};
  ASSERT_EQ(table->rowCount(), 6);
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(names[row]);
    EXPECT_EQ(Cell(table, row, 0), names[row]);
    EXPECT_EQ(lines[1][2 + row], names[row]);
    EXPECT_EQ(Cell(table, row, 1), model[4 + row]);
    const std::string error = lines[2][2 + row];
    // The batch output prints "-" for a parameter without a standard error, where the window says
    // "on bound".
    EXPECT_EQ(Cell(table, row, 2), error == "-" ? "on bound" : error);
  }

  // The chart draws the 1 % and 5 % losses in their colours.
  const QImage image = details->ChartArea()->RenderImage();
  int loss1 = 0, loss5 = 0;
  // Builds an opaque pixel value from the chart's own colour constants, so the comparison follows
  // them if the colours are changed.
  const auto rgb = [](RgbColour colour) { return qRgb(colour.Red, colour.Green, colour.Blue); };
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      loss1 += image.pixel(x, y) == rgb(kValueAtRisk1Colour);
      loss5 += image.pixel(x, y) == rgb(kValueAtRisk5Colour);
    }
  }
  EXPECT_GT(loss1, 20);
  EXPECT_GT(loss5, 20);
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(FitDetailsWindowTest, GridFitOpensFromItsRowAndSaysStandardErrorsNeedTheRefinedFit) {
  const auto estimate = OpenEstimate(false);
  // Nothing computed: neither the button nor a row opens a window; the button is disabled and
  // its hint says what to do.
  auto* fitDetails = Control<QPushButton>(*estimate, "fitDetailsButton");
  EXPECT_FALSE(fitDetails->isEnabled());
  EXPECT_TRUE(fitDetails->toolTip().startsWith("Calculate a model"));
  // No window may appear, which OpenWith reports as null.
  EXPECT_EQ(OpenWith<FitDetailsWindow>(fitDetails), nullptr);
  QTest::mouseDClick(Control<QLineEdit>(*estimate, "arch1LnLField"), Qt::LeftButton);
  // Gives a window that the double-click might have asked for the chance to open, so that the
  // check after it means something.
  QApplication::processEvents();
  EXPECT_TRUE(OpenWindows<FitDetailsWindow>().isEmpty());

  Calculate(*estimate, "arch1CalculateButton");
  EXPECT_TRUE(fitDetails->isEnabled());
  // This second search makes GARCH(1,1) the model shown, so the double-click has to switch back to
  // ARCH(1) rather than find it there already.
  Calculate(*estimate, "garch1CalculateButton");
  // The GARCH(1,1) search left its coefficients in the table; a double-click on the ARCH(1)
  // row shows that model and opens its details.
  QTest::mouseDClick(Control<QLineEdit>(*estimate, "arch1AicField"), Qt::LeftButton);
  QApplication::processEvents();
  const QSet<FitDetailsWindow*> opened = OpenWindows<FitDetailsWindow>();
  ASSERT_EQ(opened.size(), 1);
  // Takes over the one window found; the size was asserted first because an empty set has no first
  // element.
  std::unique_ptr<FitDetailsWindow> details(*opened.begin());
  details->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(Control<QLabel>(*estimate, "shownModelLabel")->text(), "ARCH(1)");
  EXPECT_EQ(Control<QLabel>(*details, "modelLabel")->text().left(7), "ARCH(1)");
  EXPECT_EQ(Control<QLabel>(*details, "noteLabel")->text(),
            "Standard errors need the refined fit: tick \"Refine to the likelihood maximum\" and "
            "calculate the model again.");
  const auto* table = Control<QTableWidget>(*details, "coefficientTable");
  ASSERT_EQ(table->rowCount(), 2);
  // The expected coefficients come from the estimator itself, as this test makes no batch run to
  // compare with.
  const ModelFit& fit = estimate->Estimator().Fit(ModelFamily::ARCH, 1);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(Cell(table, row, 1), FormatGeneral(fit.C[row]));
    // Columns 2 to 5, both standard errors, t and p, stay blank for an unrefined fit.
    for (int column = 2; column < 6; ++column) EXPECT_EQ(Cell(table, row, column), "");
  }
  // The residual tests and the chart belong to any admissible coefficients.
  EXPECT_EQ(Control<QTableWidget>(*details, "diagnosticsTable")->rowCount(), 5);
  EXPECT_TRUE(errors.Messages().empty());
}

// The refined GARCH(2,2) of the DAX, as the estimate window finds it with 3 passes: b1 lies on
// its bound and the p-value of b2 is about 2E-131.
ModelFit DaxGarch22() {
  ModelFit fit;
  fit.Family = ModelFamily::GARCH;
  fit.Order = 2;
  fit.Computed = fit.Admissible = fit.Maximised = fit.Converged = fit.Refined = true;
  // The flags run over c0, c1, c2, b1, b2 in the order of the table's rows, so index 3 is b1,
  // whose value of about 4E-25 is practically zero.
  fit.AtBound[3] = true;  // b1
  fit.LnL = 5967.46049012986;
  // Order 2 uses three places of C (c0, c1, c2) and two of B (b1, b2); the rest stay zero.
  fit.C = {1.06313964178444E-5, 0.0583469883919256, 0.104561167839674, 0, 0};
  fit.B = {4.44089209850063E-25, 0.742692091189883, 0, 0};
  return fit;
}

class FitDetailsShownTest : public ::testing::Test {
 protected:
  FitDetailsShownTest() {
    // Exports go to the folder of the data file chosen last, which makes them land in the
    // temporary folder. The fixture writes no dax.txt there, as only the folder of the path
    // matters; the quotes are read from the example file.
    NoteDataFileChosen(QString::fromStdString(folder.file("dax.txt")));
    // The window is a member of the fixture and not on the heap by itself, so Qt must not delete
    // it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.SetSource(QStringLiteral("DAX daily close 1991-1998"), {});
    window.ShowFit(Quotes(), ModelFamily::GARCH, 2, DaxGarch22());
    window.show();
    window.activateWindow();
    // The tests send keys and set the focus, which needs an active window. A constructor can't use
    // the ASSERT macros, so a failure is recorded and the test still runs.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  static std::vector<double> Quotes() {
    return LoadDataFile(ExampleFile("dax.txt").toStdString())->Values;
  }

  // Members are destroyed in reverse order: the window goes first, then the folder it saved to,
  // and the error log last.
  ErrorLog errors;
  TempDir folder;
  FitDetailsWindow window;
};

TEST_F(FitDetailsShownTest, EveryNumberShowsWholeAndTheCaptionNamesTheFit) {
  EXPECT_EQ(window.windowTitle(), "Fit details \u2014 GARCH(2,2), DAX daily close 1991-1998");
  for (const char* name : {"coefficientTable", "diagnosticsTable"}) {
    SCOPED_TRACE(name);
    const auto* table = Control<QTableWidget>(window, name);
    const QFontMetrics metrics(table->font());
    int total = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
      total += table->columnWidth(column);
      const int header = metrics.horizontalAdvance(table->horizontalHeaderItem(column)->text());
      // Strictly less, so a text that fills its column to the last pixel fails too.
      EXPECT_LT(header, table->columnWidth(column)) << column;
      for (int row = 0; row < table->rowCount(); ++row) {
        const QString text = table->item(row, column) ? table->item(row, column)->text() : "";
        EXPECT_LT(metrics.horizontalAdvance(text), table->columnWidth(column)) << text.toStdString();
      }
    }
    // Columns wider than the table scroll sideways; narrower ones fill it.
    const int room = table->viewport()->width();
    if (total > room) {
      // The range equals the hidden width in pixels: 900 pixels of columns in 700 of room would
      // give 200. This holds when the table scrolls by pixels and not by whole columns.
      EXPECT_EQ(table->horizontalScrollBar()->maximum(), total - room);
    } else {
      EXPECT_EQ(total, room);
    }
  }
  // The p-value of b2, once cut to "2.…", reads whole.
  const auto* coefficients = Control<QTableWidget>(window, "coefficientTable");
  // The rows are c0, c1, c2, b1 and b2, which puts b2 in row 4.
  ASSERT_EQ(coefficients->rowCount(), 5);
  EXPECT_EQ(coefficients->item(4, 0)->text(), "b2");
  // The text looked for ends before the last digit of the exponent, so E-131 passes and so would
  // E-130.
  EXPECT_TRUE(coefficients->item(4, 5)->text().contains("E-13")) << coefficients->item(4, 5)->text().toStdString();
}

TEST_F(FitDetailsShownTest, CopiesStartWithTheHeaderRow) {
  auto* table = Control<QTableWidget>(window, "diagnosticsTable");
  table->setFocus();
  // With nothing selected, Ctrl+C copies the whole table.
  table->clearSelection();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  // Every copied line ends with a line break, so splitting leaves an empty piece after the last
  // one: 1 + 5 + 1 = 7.
  ASSERT_EQ(lines.size(), 7);  // the header, five tests and the empty end
  EXPECT_EQ(lines[0], "test\tstatistic\tp");
  EXPECT_TRUE(lines[1].startsWith("Q(10) of z\t"));
  // A selection copies the headers of its columns.
  table->setRangeSelected(QTableWidgetSelectionRange(4, 1, 4, 2), true);
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "statistic\tp\n" + table->item(4, 1)->text() + "\t" + table->item(4, 2)->text() + "\n");
}

TEST_F(FitDetailsShownTest, SavingSaysWhereTheFilesWent) {
  // The note doesn't exist before the first save, so it is looked up directly and compared with
  // null.
  EXPECT_EQ(window.findChild<QLabel*>("saveNote"), nullptr);
  QTest::mouseClick(Control<QPushButton>(window, "exportButton"), Qt::LeftButton);
  ASSERT_TRUE(errors.Messages().empty());
  const auto* note = Control<QLabel>(window, "saveNote");
  EXPECT_TRUE(note->isVisible());
  const QString folderPath = QDir::toNativeSeparators(QString::fromStdString(folder.path().string()));
  EXPECT_EQ(note->toolTip(), "Saved " + folderPath + QDir::separator() +
                                 "volatility_fit.prn, volatility_forecast.prn");
  // The tooltip is checked for the whole path, the visible text only for its end.
  EXPECT_TRUE(note->text().endsWith("volatility_forecast.prn"));
  // The note lies within the window, above the button that saved.
  const QRect button = Control<QPushButton>(window, "exportButton")->geometry();
  EXPECT_TRUE(window.rect().contains(note->geometry()));
  // Vertical positions grow downwards, so a bottom at or before the button's top means the note is
  // above it.
  EXPECT_LE(note->geometry().bottom(), button.top());
  EXPECT_FALSE(ReadFileText(folder.file("volatility_fit.prn")).empty());
}

TEST_F(FitDetailsShownTest, EscClosesIt) {
  QTest::keyClick(&window, Qt::Key_Escape);
  // The object outlives the closing because deletion on close is off, so it can still be asked.
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
TEST_F(FitDetailsWindowTest, ARefinementThatDidNotConvergeSaysSoAndGivesNoStandardErrors) {
  const auto estimate = OpenEstimate(true);
  Calculate(*estimate, "garch1CalculateButton");
  // A copy, so clearing the flag below leaves the estimator's own result as it was.
  ModelFit fit = estimate->Estimator().Fit(ModelFamily::GARCH, 1);
  // Makes sure that the fit counts as a maximum to begin with; otherwise the blank errors could
  // have another cause than the cleared flag.
  ASSERT_TRUE(fit.IsMaximum());
  // The same coefficients as a refinement that failed the maximum test would leave them.
  fit.Converged = false;
  FitDetailsWindow details;
  // The window is filled but never shown, which is enough to read its label and table.
  details.ShowFit(LoadDataFile(ExampleFile("dax.txt").toStdString())->Values, ModelFamily::GARCH,
                  1, fit);
  EXPECT_EQ(Control<QLabel>(details, "noteLabel")->text().toStdString(), kNotConvergedDetails);
  const auto* table = Control<QTableWidget>(details, "coefficientTable");
  ASSERT_EQ(table->rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(table, row, 2), "");
  EXPECT_TRUE(errors.Messages().empty());
}

}  // namespace krv::testing
