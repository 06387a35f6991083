/*
 * Runs the ARCH/GARCH simulation window as a user would and checks its fields, the series it
 * generates and the files it saves. The tests open a window, wrap it in GarchControls to reach its
 * widgets, type or click, and then read the fields or Series(). Generation draws from the
 * program-wide random stream, so the tests set its state to get repeatable series and compare
 * states to tell whether a generation ran. That stream outlives the windows and is shared between
 * tests, so a test that needs certain numbers must set the state just before it generates. Saving
 * goes through a FileAnswer, which supplies the file name in place of the dialog.
 */
#include "ui/garch_simulation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <array>
#include <memory>
#include <vector>

#include "batch/batch_runner.h"
#include "core/data/data_file.h"
#include "core/number_format.h"
#include "core/random_stream.h"
#include "ui/model_formula_viewers.h"
#include "simulation_window_test_support.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ReadFileText;
using testing::RunBatchWords;
using testing::TempDir;

// The caller owns the window; two tests rely on this to open fresh windows in a loop or to destroy
// one in the middle of an edit.
std::unique_ptr<GarchSimulationWindow> OpenWindow() { return testing::OpenActiveWindow<GarchSimulationWindow>(); }

// The window's controls, found by their object names.
struct GarchControls : testing::SimulationControls {
  explicit GarchControls(const GarchSimulationWindow& window)
      : SimulationControls(window),
        arch(testing::Control<QRadioButton>(window, "archItem")),
        garch(testing::Control<QRadioButton>(window, "garchItem")),
        modelSize(testing::Control<QScrollBar>(window, "modelSizeScrollBar")),
        modelSizeField(testing::Control<QLineEdit>(window, "modelSizeField")),
        preview(testing::Control<QCheckBox>(window, "immediatePreviewCheckBox")) {
    const char* cNames[] = {"c0Field", "c1Field", "c2Field", "c3Field", "c4Field"};
    const char* bNames[] = {"b1Field", "b2Field", "b3Field", "b4Field"};
    for (int i = 0; i <= 4; ++i) c[i] = testing::Control<QLineEdit>(window, cNames[i]);
    // b is shifted by one: b[0] is the field of b1. c is not: c[0] is the field of c0.
    for (int j = 0; j < 4; ++j) b[j] = testing::Control<QLineEdit>(window, bNames[j]);
  }

  std::array<QLineEdit*, 5> c{};  // c0 .. c4
  std::array<QLineEdit*, 4> b{};  // b1 .. b4
  QRadioButton* arch;
  QRadioButton* garch;
  QScrollBar* modelSize;
  QLineEdit* modelSizeField;
  QCheckBox* preview;
};

// Types `text` into `edit` as a user does, leaving it for the model size.
void TypeInto(const GarchControls& ui, QLineEdit* edit, const QString& text) {
  // The window takes over a typed value when the field loses the focus, so the focus has to move
  // to some other widget; the model size bar serves for that.
  testing::TypeIntoField(edit, text, ui.modelSize);
}

// Clicks a radio item on its indicator.
void Choose(QRadioButton* item) {
  // A radio button reacts only on its indicator and label. The centre of a wide item may lie
  // outside both, hence a point near the left edge at half the height.
  QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

TEST(GarchSimulationWindow, OpensWithTheInitialSettingsAndNoSeries) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  EXPECT_EQ(window->windowTitle(), "ARCH / GARCH simulation");
  // c2 already holds 0.1 although model size 1 leaves it disabled: fields outside the order keep
  // their text.
  const std::pair<QLineEdit*, const char*> texts[] = {
      {ui.c[0], "0.0001"}, {ui.c[1], "0.4"}, {ui.c[2], "0.1"},
      {ui.b[0], "0.4"},    {ui.modelSizeField, "1"},  {ui.sampleLengthField, "4000"}};
  for (const auto& [edit, text] : texts) EXPECT_EQ(edit->text(), text);
  for (QLineEdit* edit : {ui.c[0], ui.c[1], ui.b[0]}) {
    EXPECT_TRUE(edit->isEnabled());
  }
  for (QLineEdit* edit :
       {ui.c[2], ui.c[3], ui.c[4], ui.b[1], ui.b[2], ui.b[3]}) {
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_TRUE(ui.garch->isChecked());
  EXPECT_FALSE(ui.preview->isChecked());
  EXPECT_FALSE(ui.save->isEnabled());
  EXPECT_FALSE(window->Series().Generated);
  // Before the first generation the range ends at 1000, although the sample length is already
  // 4000.
  EXPECT_EQ(window->RangeEnd(), 1000);
}

TEST(GarchSimulationWindow, LeavingACoefficientEditShowsItsAbsoluteValue) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  // Leading digits count and the rest is dropped ("7x" gives 7), text without a number gives 0,
  // and the result is rewritten in general format, so 0.00001 becomes 1E-5.
  const std::pair<const char*, const char*> cases[] = {
      {"-0.3", "0.3"}, {"abc", "0"},    {"-2.50", "2.5"}, {"0.00001", "1E-5"},
      {"7x", "7"},     {"0,2", "0.2"}, {"-0,05", "0.05"}};
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    TypeInto(ui, ui.c[1], QString::fromLatin1(typed));
    EXPECT_EQ(ui.c[1]->text(), shown);
  }
}

TEST(GarchSimulationWindow, SwitchingToArchAndBackRestoresTheBCoefficients) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  // With the initial size 1 the field of b2 would be disabled and could not be typed into.
  ui.modelSize->setValue(2);
  TypeInto(ui, ui.b[0], QStringLiteral("-0.25"));
  TypeInto(ui, ui.b[1], QStringLiteral("0.05"));
  Choose(ui.arch);
  // If the second click stored the b values again, it would store the zeros now shown and the real
  // ones would be lost.
  Choose(ui.arch);  // choosing it again keeps the stash
  for (QLineEdit* edit : {ui.b[0], ui.b[1], ui.b[2], ui.b[3]}) {
    EXPECT_EQ(edit->text(), "0");
    EXPECT_FALSE(edit->isEnabled());
  }
  Choose(ui.garch);
  // The sign was dropped when the field was left, so the stored value is 0.25. b3 was not edited
  // and comes back with its initial 0.1, still disabled because the size is 2.
  EXPECT_EQ(ui.b[0]->text(), "0.25");
  EXPECT_EQ(ui.b[1]->text(), "0.05");
  EXPECT_EQ(ui.b[2]->text(), "0.1");
  EXPECT_TRUE(ui.b[0]->isEnabled());
  EXPECT_TRUE(ui.b[1]->isEnabled());
  EXPECT_FALSE(ui.b[2]->isEnabled());
}

TEST(GarchSimulationWindow, ModelSizeEnablesTheCoefficientsOfItsOrders) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  const QLineEdit* c[] = {ui.c[0], ui.c[1], ui.c[2], ui.c[3],
                          ui.c[4]};
  const QLineEdit* b[] = {ui.b[0], ui.b[1], ui.b[2], ui.b[3]};
  for (const bool arch : {true, false}) {
    Choose(arch ? ui.arch : ui.garch);
    for (int p = 1; p <= 4; ++p) {
      SCOPED_TRACE(::testing::Message() << (arch ? "ARCH" : "GARCH") << " p=" << p);
      ui.modelSize->setValue(p);
      EXPECT_EQ(ui.modelSizeField->text(), QString::number(p));
      // For p = 2 the fields c0, c1 and c2 are enabled for both types, while b1 and b2 are enabled
      // for GARCH alone.
      for (int i = 0; i <= 4; ++i) EXPECT_EQ(c[i]->isEnabled(), i <= std::max(p, 1));
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(b[j - 1]->isEnabled(), !arch && j <= p);
    }
  }
}

TEST(GarchSimulationWindow, ImmediatePreviewRegeneratesOnlyOnChanges) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  ui.sampleLength->setValue(500);
  TypeInto(ui, ui.c[1], QStringLiteral("0.3"));
  Choose(ui.arch);
  EXPECT_FALSE(window->Series().Generated);  // no preview: controls change, nothing generates

  QTest::mouseClick(ui.preview, Qt::LeftButton);
  ASSERT_TRUE(window->Series().Generated);
  EXPECT_TRUE(ui.save->isEnabled());
  // A generation draws random numbers and so moves the stream. An unchanged state therefore means
  // that none ran, even if it would have given the same series.
  const std::uint64_t afterTick = ProgramRandomStream().State();
  TypeInto(ui, ui.c[1], QStringLiteral("0.3"));  // the same value: no generation
  EXPECT_EQ(ProgramRandomStream().State(), afterTick);
  TypeInto(ui, ui.c[1], QStringLiteral("0.2"));
  // 0.2 differs from the 0.3 in force, so leaving the field generates at once without the Generate
  // button.
  EXPECT_NE(ProgramRandomStream().State(), afterTick);
  const std::uint64_t afterEdit = ProgramRandomStream().State();
  ui.sampleLength->setValue(600);
  EXPECT_NE(ProgramRandomStream().State(), afterEdit);
  EXPECT_EQ(window->Series().Length, 600);
}

// Deleting the window takes the focus from the coefficient being typed; with immediate preview
// on, that must not start a generation in the window's part that is already gone (the sanitizer
// build reports such a call).
TEST(GarchSimulationWindow, DeletingItWhileACoefficientIsTypedCallsNothingOfIt) {
  auto window = OpenWindow();
  const GarchControls ui(*window);
  QTest::mouseClick(ui.preview, Qt::LeftButton);
  ui.c[1]->setFocus(Qt::MouseFocusReason);
  // The typed text replaces the old 0.4 instead of being added to it. It is not yet taken over, so
  // a commit during destruction would count as a change and generate.
  ui.c[1]->selectAll();
  QTest::keyClicks(ui.c[1], QStringLiteral("0.2"));
  const std::uint64_t state = ProgramRandomStream().State();
  window.reset();
  // The stream outlives the window and can still be read here; a generation started by the
  // teardown would have moved it.
  EXPECT_EQ(ProgramRandomStream().State(), state);
}

// A decimal comma is the decimal mark: "0,2" generates what "0.2" generates; letters generate
// what "0" does and the field shows that 0.
TEST(GarchSimulationWindow, GeneratesWithTheNumberItsFieldShows) {
  // Opens a fresh window for each call, so no earlier value carries over and the series depends on
  // the typed text and the fixed state alone.
  const auto generated = [](const QString& typed, QString* shown) {
    const auto window = OpenWindow();
    const GarchControls ui(*window);
    TypeInto(ui, ui.c[1], typed);
    *shown = ui.c[1]->text();
    // Set after the typing and directly before the click, so nothing drawn earlier can shift the
    // series.
    ProgramRandomStream().SetState(7);
    QTest::mouseClick(ui.generate, Qt::LeftButton);
    const SimulatedSeries& series = window->Series();
    // X runs from index 0 to Length inclusive, which makes Length + 1 values.
    return std::vector<long double>(series.X.begin(), series.X.begin() + series.Length + 1);
  };
  struct Case { const char* typed; const char* same; const char* shown; };
  const Case cases[] = {{"0,2", "0.2", "0.2"}, {"abc", "0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QString shown, sameShown;
    const std::vector<long double> typed = generated(QString::fromLatin1(c.typed), &shown);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(typed, generated(QString::fromLatin1(c.same), &sameShown));
    // The counter-check: another coefficient must give another series, or the equality above would
    // prove nothing.
    EXPECT_NE(typed, generated(QStringLiteral("0.4"), &sameShown));
  }
}

TEST(GarchSimulationWindow, DefaultGenerationOfAFreshStreamEqualsTheBatchCommand) {
  TempDir folder;
  ASSERT_EQ(RunBatchWords({"simulate", "garch", "--save", folder.file("batch.txt")}).exitCode, 0);
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  // State 1 is where the batch command begins. Tests that ran before have moved the shared stream,
  // so without this line the files would differ.
  ProgramRandomStream().SetState(1);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  ASSERT_TRUE(ui.save->isEnabled());
  EXPECT_EQ(window->RangeEnd(), 4000);
  EXPECT_EQ(ui.range->maximum(), 4000);
  // Has to exist before Save is clicked, or a real dialog would open and block the test.
  testing::FileAnswer answer(QString::fromStdString(folder.file("window.txt")));
  QTest::mouseClick(ui.save, Qt::LeftButton);
  EXPECT_EQ(answer.Asked(), 1);
  const std::string saved = ReadFileText(folder.file("window.txt"));
  // "GARCH(1,1)" has 10 characters and the line end CR LF adds 2.
  EXPECT_EQ(saved.substr(0, 12), "GARCH(1,1)\r\n");
  EXPECT_EQ(saved, ReadFileText(folder.file("batch.txt")));
}

TEST(GarchSimulationWindow, SavedFileHoldsTheSampleAndTheTypeChosenWhenSaving) {
  TempDir folder;
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  ui.modelSize->setValue(2);
  ui.sampleLength->setValue(50);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  // The file title takes the type from the moment of saving, so a series generated as GARCH is
  // titled ARCH(2); the values stay those already generated.
  Choose(ui.arch);  // after the GARCH generation
  const std::string path = folder.file("arch.txt");
  testing::FileAnswer answer(QString::fromStdString(path));
  QTest::mouseClick(ui.save, Qt::LeftButton);
  const std::string text = ReadFileText(path);
  // One title line and 50 values.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
  const Result<DataSet> loaded = LoadDataFile(path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().Title, "ARCH(2)");
  ASSERT_EQ(loaded.value().Values.size(), 50u);
  for (int t = 1; t <= 50; ++t) {
    // Values counts from 0 and X from 1. The file holds rounded decimals, so both sides are
    // compared as formatted text and not bit by bit.
    EXPECT_EQ(FormatGeneral(loaded.value().Values[t - 1]),
              FormatGeneral(static_cast<double>(window->Series().X[t])));
  }
}

TEST(GarchSimulationWindow, ExplosiveParametersFailAndCannotBeSaved) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  TypeInto(ui, ui.c[1], QStringLiteral("5"));
  // With b1 = 5 each variance is at least five times the one before, so the series grows without
  // bound and the generation has to report failure.
  TypeInto(ui, ui.b[0], QStringLiteral("5"));
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  EXPECT_TRUE(window->Series().Failed);
  EXPECT_FALSE(ui.save->isEnabled());
  // The message is drawn in red on both charts.
  const QImage image = window->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The mask removes the alpha byte, which may differ between image formats.
    for (int x = 0; x < image.width(); ++x) red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  }
  EXPECT_GT(red, 100);
  // A failure must not stick: usable coefficients and a new generation enable saving again.
  TypeInto(ui, ui.c[1], QStringLiteral("0.4"));
  TypeInto(ui, ui.b[0], QStringLiteral("0.4"));
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  EXPECT_TRUE(ui.save->isEnabled());
}

TEST(GarchSimulationWindow, AFailedSaveShowsTheErrorAndKeepsWhatExists) {
  TempDir folder;
  const std::string existing = folder.file("existing.txt");
  testing::WriteDataFile(folder.path().string(), "existing.txt", "old", std::vector(20, 1.0));
  const std::string before = ReadFileText(existing);
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  ui.sampleLength->setValue(50);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  testing::ErrorLog errors;
  // The path treats an existing regular file as a folder, so opening it for writing fails without
  // any need for special permissions.
  testing::FileAnswer answer(QString::fromStdString(existing + "/inside.txt"));
  QTest::mouseClick(ui.save, Qt::LeftButton);
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_NE(errors.Messages()[0].find("Cannot write file"), std::string::npos);
  EXPECT_EQ(ReadFileText(existing), before);
  answer.Set(QString());  // a cancelled dialog writes nothing and shows nothing
  QTest::mouseClick(ui.save, Qt::LeftButton);
  EXPECT_EQ(errors.Messages().size(), 1u);
}

TEST(GarchSimulationWindow, RangeBarFollowsTheLastGeneration) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  // The bar runs in reverse: its maximum shows the shortest range, 10 steps, and its minimum the
  // full length of the last generation.
  ui.range->setValue(ui.range->maximum());
  EXPECT_EQ(window->RangeEnd(), 10);
  ui.range->setValue(ui.range->minimum());
  EXPECT_EQ(window->RangeEnd(), 4000);
  ui.sampleLength->setValue(1000);  // without generating, the bar keeps the old length
  EXPECT_EQ(ui.range->maximum(), 4000);
  QTest::mouseClick(ui.generate, Qt::LeftButton);
  EXPECT_EQ(ui.range->maximum(), 1000);
  EXPECT_EQ(window->RangeEnd(), 1000);
}

TEST(GarchSimulationWindow, EveryFormulaButtonClickOpensAViewerOfTheChosenType) {
  const auto window = OpenWindow();
  const GarchControls ui(*window);
  // Viewers from other tests may still be open, so the test compares counts before and after and
  // expects no fixed number. inherits() needs the class name with its namespace.
  const auto count = [](const char* className) {
    int found = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      found += widget->isVisible() && widget->inherits(className);
    }
    return found;
  };
  const int garchBefore = count("krv::GarchFormulaViewer");
  QTest::mouseClick(ui.formula, Qt::LeftButton);
  QTest::mouseClick(ui.formula, Qt::LeftButton);
  EXPECT_EQ(count("krv::GarchFormulaViewer"), garchBefore + 2);
  const int archBefore = count("krv::ArchFormulaViewer");
  Choose(ui.arch);
  QTest::mouseClick(ui.formula, Qt::LeftButton);
  EXPECT_EQ(count("krv::ArchFormulaViewer"), archBefore + 1);
  // The viewers are windows of their own and would stay open for later tests. topLevelWidgets()
  // returns a separate list, so closing them does not disturb the loop.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("krv::FormulaViewer")) widget->close();
  }
}

}  // namespace
}  // namespace krv
