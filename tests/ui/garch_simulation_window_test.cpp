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
#include <memory>

#include "batch/batch_runner.h"
#include "core/data_file.h"
#include "core/number_format.h"
#include "core/random_stream.h"
#include "ui/model_formula_viewers.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ReadFileText;
using testing::RunBatchWords;
using testing::TempDir;

std::unique_ptr<GarchSimulationWindow> OpenWindow() { return testing::OpenActiveWindow<GarchSimulationWindow>(); }

// Types `text` into `edit` as a user does: enter it, replace its text, leave it for another
// control.
void TypeInto(GarchSimulationWindow& window, QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  window.ScrollBar3->setFocus(Qt::TabFocusReason);
}

// Clicks a radio item on its indicator.
void Choose(QRadioButton* item) {
  QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

TEST(GarchSimulationWindow, OpensWithTheInitialSettingsAndNoSeries) {
  const auto window = OpenWindow();
  EXPECT_EQ(window->windowTitle(), "ARCH / GARCH simulation");
  const std::pair<QLineEdit*, const char*> texts[] = {
      {window->Edit1, "0.0001"}, {window->Edit2, "0.4"}, {window->Edit3, "0.1"},
      {window->Edit6, "0.4"},    {window->Edit10, "1"},  {window->Edit11, "4000"}};
  for (const auto& [edit, text] : texts) EXPECT_EQ(edit->text(), text);
  for (QLineEdit* edit : {window->Edit1, window->Edit2, window->Edit6}) {
    EXPECT_TRUE(edit->isEnabled());
  }
  for (QLineEdit* edit :
       {window->Edit3, window->Edit4, window->Edit5, window->Edit7, window->Edit8, window->Edit9}) {
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_TRUE(window->GarchItem->isChecked());
  EXPECT_FALSE(window->CheckBox1->isChecked());
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  EXPECT_FALSE(window->Series().Generated);
  EXPECT_EQ(window->RangeEnd(), 1000);
}

TEST(GarchSimulationWindow, LeavingACoefficientEditShowsItsAbsoluteValue) {
  const auto window = OpenWindow();
  const std::pair<const char*, const char*> cases[] = {
      {"-0.3", "0.3"}, {"abc", "0"}, {"-2.50", "2.5"}, {"0.00001", "1E-5"}, {"7x", "7"}};
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    TypeInto(*window, window->Edit2, QString::fromLatin1(typed));
    EXPECT_EQ(window->Edit2->text(), shown);
  }
}

TEST(GarchSimulationWindow, SwitchingToArchAndBackRestoresTheBCoefficients) {
  const auto window = OpenWindow();
  window->ScrollBar3->setValue(2);
  TypeInto(*window, window->Edit6, QStringLiteral("-0.25"));
  TypeInto(*window, window->Edit7, QStringLiteral("0.05"));
  Choose(window->ArchItem);
  Choose(window->ArchItem);  // choosing it again keeps the stash
  for (QLineEdit* edit : {window->Edit6, window->Edit7, window->Edit8, window->Edit9}) {
    EXPECT_EQ(edit->text(), "0");
    EXPECT_FALSE(edit->isEnabled());
  }
  Choose(window->GarchItem);
  EXPECT_EQ(window->Edit6->text(), "0.25");
  EXPECT_EQ(window->Edit7->text(), "0.05");
  EXPECT_EQ(window->Edit8->text(), "0.1");
  EXPECT_TRUE(window->Edit6->isEnabled());
  EXPECT_TRUE(window->Edit7->isEnabled());
  EXPECT_FALSE(window->Edit8->isEnabled());
}

TEST(GarchSimulationWindow, ModelSizeEnablesTheCoefficientsOfItsOrders) {
  const auto window = OpenWindow();
  const QLineEdit* c[] = {window->Edit1, window->Edit2, window->Edit3, window->Edit4,
                          window->Edit5};
  const QLineEdit* b[] = {window->Edit6, window->Edit7, window->Edit8, window->Edit9};
  for (const bool arch : {true, false}) {
    Choose(arch ? window->ArchItem : window->GarchItem);
    for (int p = 1; p <= 4; ++p) {
      SCOPED_TRACE(::testing::Message() << (arch ? "ARCH" : "GARCH") << " p=" << p);
      window->ScrollBar3->setValue(p);
      EXPECT_EQ(window->Edit10->text(), QString::number(p));
      for (int i = 0; i <= 4; ++i) EXPECT_EQ(c[i]->isEnabled(), i <= std::max(p, 1));
      for (int j = 1; j <= 4; ++j) EXPECT_EQ(b[j - 1]->isEnabled(), !arch && j <= p);
    }
  }
}

TEST(GarchSimulationWindow, ImmediatePreviewRegeneratesOnlyOnChanges) {
  const auto window = OpenWindow();
  window->ScrollBar4->setValue(500);
  TypeInto(*window, window->Edit2, QStringLiteral("0.3"));
  Choose(window->ArchItem);
  EXPECT_FALSE(window->Series().Generated);  // no preview: controls change, nothing generates

  QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
  ASSERT_TRUE(window->Series().Generated);
  EXPECT_TRUE(window->BitBtn1->isEnabled());
  const std::uint64_t afterTick = ProgramRandomStream().State();
  TypeInto(*window, window->Edit2, QStringLiteral("0.3"));  // the same value: no generation
  EXPECT_EQ(ProgramRandomStream().State(), afterTick);
  TypeInto(*window, window->Edit2, QStringLiteral("0.2"));
  EXPECT_NE(ProgramRandomStream().State(), afterTick);
  const std::uint64_t afterEdit = ProgramRandomStream().State();
  window->ScrollBar4->setValue(600);
  EXPECT_NE(ProgramRandomStream().State(), afterEdit);
  EXPECT_EQ(window->Series().Length, 600);
}

TEST(GarchSimulationWindow, DefaultGenerationOfAFreshStreamEqualsTheBatchCommand) {
  TempDir folder;
  ASSERT_EQ(RunBatchWords({"simulate", "garch", "--save", folder.file("batch.txt")}).exitCode, 0);
  const auto window = OpenWindow();
  ProgramRandomStream().SetState(1);
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  ASSERT_TRUE(window->BitBtn1->isEnabled());
  EXPECT_EQ(window->RangeEnd(), 4000);
  EXPECT_EQ(window->ScrollBar2->maximum(), 4000);
  testing::FileAnswer answer(QString::fromStdString(folder.file("window.txt")));
  QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(answer.Asked(), 1);
  const std::string saved = ReadFileText(folder.file("window.txt"));
  EXPECT_EQ(saved.substr(0, 12), "GARCH(1,1)\r\n");
  EXPECT_EQ(saved, ReadFileText(folder.file("batch.txt")));
}

TEST(GarchSimulationWindow, SavedFileHoldsTheSampleAndTheTypeChosenWhenSaving) {
  TempDir folder;
  const auto window = OpenWindow();
  window->ScrollBar3->setValue(2);
  window->ScrollBar4->setValue(50);
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  Choose(window->ArchItem);  // after the GARCH generation
  const std::string path = folder.file("arch.txt");
  testing::FileAnswer answer(QString::fromStdString(path));
  QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
  const std::string text = ReadFileText(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51);
  const Result<DataSet> loaded = LoadDataFile(path);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().Title, "ARCH(2)");
  ASSERT_EQ(loaded.value().Values.size(), 50u);
  for (int t = 1; t <= 50; ++t) {
    EXPECT_EQ(FormatGeneral(loaded.value().Values[t - 1]),
              FormatGeneral(static_cast<double>(window->Series().X[t])));
  }
}

TEST(GarchSimulationWindow, ExplosiveParametersFailAndCannotBeSaved) {
  const auto window = OpenWindow();
  TypeInto(*window, window->Edit2, QStringLiteral("5"));
  TypeInto(*window, window->Edit6, QStringLiteral("5"));
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(window->Series().Failed);
  EXPECT_FALSE(window->BitBtn1->isEnabled());
  // The message is drawn in red on both charts.
  const QImage image = window->grab().toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  }
  EXPECT_GT(red, 100);
  TypeInto(*window, window->Edit2, QStringLiteral("0.4"));
  TypeInto(*window, window->Edit6, QStringLiteral("0.4"));
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(window->BitBtn1->isEnabled());
}

TEST(GarchSimulationWindow, AFailedSaveShowsTheErrorAndKeepsWhatExists) {
  TempDir folder;
  const std::string existing = folder.file("existing.txt");
  testing::WriteDataFile(folder.path().string(), "existing.txt", "old", std::vector(20, 1.0));
  const std::string before = ReadFileText(existing);
  const auto window = OpenWindow();
  window->ScrollBar4->setValue(50);
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  testing::ErrorLog errors;
  testing::FileAnswer answer(QString::fromStdString(existing + "/inside.txt"));
  QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_NE(errors.Messages()[0].find("Cannot write file"), std::string::npos);
  EXPECT_EQ(ReadFileText(existing), before);
  answer.Set(QString());  // a cancelled dialog writes nothing and shows nothing
  QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(errors.Messages().size(), 1u);
}

TEST(GarchSimulationWindow, RangeBarFollowsTheLastGeneration) {
  const auto window = OpenWindow();
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  window->ScrollBar2->setValue(window->ScrollBar2->maximum());
  EXPECT_EQ(window->RangeEnd(), 10);
  window->ScrollBar2->setValue(window->ScrollBar2->minimum());
  EXPECT_EQ(window->RangeEnd(), 4000);
  window->ScrollBar4->setValue(1000);  // without generating, the bar keeps the old length
  EXPECT_EQ(window->ScrollBar2->maximum(), 4000);
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  EXPECT_EQ(window->ScrollBar2->maximum(), 1000);
  EXPECT_EQ(window->RangeEnd(), 1000);
}

TEST(GarchSimulationWindow, EveryFormulaButtonClickOpensAViewerOfTheChosenType) {
  const auto window = OpenWindow();
  const auto count = [](const char* className) {
    int found = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      found += widget->isVisible() && widget->inherits(className);
    }
    return found;
  };
  const int garchBefore = count("krv::GarchFormulaViewer");
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(count("krv::GarchFormulaViewer"), garchBefore + 2);
  const int archBefore = count("krv::ArchFormulaViewer");
  Choose(window->ArchItem);
  QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(count("krv::ArchFormulaViewer"), archBefore + 1);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("krv::FormulaViewer")) widget->close();
  }
}

}  // namespace
}  // namespace krv
