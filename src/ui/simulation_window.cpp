#include "ui/simulation_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <vector>

#include "chart/simulation_painter.h"
#include "core/data_file.h"
#include "core/number_format.h"
#include "core/simulation_params.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

QScrollBar* HorizontalBar(QWidget* parent, int left, int top, int width, int height, int minimum,
                          int maximum, int position) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  Place(bar, left, top, width, height);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  return bar;
}

// A file name for the save dialog's suggestion: the series title in lower case with its
// brackets and commas turned into underscores ("GARCH(2,2)" gives "garch_2_2.txt").
QString SuggestedFileName(const std::string& title) {
  QString name;
  for (const QChar character : QString::fromStdString(title).toLower()) {
    if (character.isLetterOrNumber()) {
      name += character;
    } else if (!name.endsWith(QLatin1Char('_'))) {
      name += QLatin1Char('_');
    }
  }
  while (name.endsWith(QLatin1Char('_'))) name.chop(1);
  return (name.isEmpty() ? QStringLiteral("series") : name) + QStringLiteral(".txt");
}

}  // namespace

SimulationWindow::SimulationWindow(const QString& caption, int clientWidth, int capacity)
    : ChartWindow(caption, clientWidth, kSimulationClientHeight), series_(capacity) {
  Label1 = MakeLabel(this, QStringLiteral("Length of sample"), 20, 323);
  ScrollBar4 = HorizontalBar(this, 20, 340, 77, 16, MinSampleLength, MaxSampleLength,
                             DefaultSampleLength);
  ScrollBar4->setSingleStep(100);
  ScrollBar4->setPageStep(100);
  Edit11 = new QLineEdit(QString::number(DefaultSampleLength), this);
  Edit11->setReadOnly(true);
  Place(Edit11, 104, 338, 73, 21);

  BitBtn2 = MakeButton(this, QStringLiteral("Generate"), 44, 452, 93, 25);
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  BitBtn1 = MakeButton(this, QStringLiteral("Save"), 44, 488, 93, 25);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  BitBtn1->setEnabled(false);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

  Label2 = MakeLabel(this, QStringLiteral("Grid x"), 190, 490);
  ScrollBar1 = HorizontalBar(this, 224, 488, 437, 17, 200, 5000, 500);
  Label3 = MakeLabel(this, QStringLiteral("Range"), 190, 514);
  const SimulationRangeBar range;
  ScrollBar2 = HorizontalBar(this, 224, 512, 437, 17, range.Minimum, range.Maximum,
                             range.Position);
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  connect(ScrollBar4, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar4Change(position); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar2Change(position); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { Generate(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { SaveSeries(SeriesTitle()); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter(
      [this](Canvas& canvas) { PaintSimulationCharts(canvas, charts_); });
}

int SimulationWindow::RangeEnd() const {
  return ScrollBar2->maximum() + ScrollBar2->minimum() - ScrollBar2->value();
}

int SimulationWindow::SampleLength() const {
  return static_cast<int>(ReadNumber(Edit11->text().toStdString()));
}

void SimulationWindow::ScrollBar4Change(int position) {
  Edit11->setText(QString::number(position));
}

void SimulationWindow::ScrollBar1Change(int position) {
  gridX_ = position;
  RebuildCharts();
}

void SimulationWindow::ScrollBar2Change(int) { RebuildCharts(); }

void SimulationWindow::FinishGeneration() {
  BitBtn1->setEnabled(series_.Generated && !series_.Failed);
  SimulationRangeBar range{ScrollBar2->minimum(), ScrollBar2->maximum(), ScrollBar2->value()};
  range.FitToLength(ScrollBar4->value());
  const QSignalBlocker quiet(ScrollBar2);
  ScrollBar2->setMaximum(range.Maximum);
  ScrollBar2->setValue(range.Position);
  RebuildCharts();
}

void SimulationWindow::RebuildCharts() {
  charts_ = BuildSimulationCharts(series_, RangeEnd(), gridX_);
  ChartArea()->update();
}

void SimulationWindow::SaveSeries(const std::string& title) {
  if (!series_.Generated || series_.Failed) return;
  const QString path = ChooseSaveFile(
      this, QStringLiteral("Save As"), QDir(ExportFolder()).filePath(SuggestedFileName(title)),
      QStringLiteral("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
  if (path.isEmpty()) return;
  const int n = series_.Length;
  const std::vector<double> quotes(series_.X.begin() + 1, series_.X.begin() + n + 1);
  if (const Status saved = SaveDataFile(path.toStdString(), title, quotes); !saved) {
    ShowError(saved.error());
  }
}

}  // namespace krv
