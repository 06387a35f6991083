#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QApplication>

#include "chart/graph_chart_data.h"
#include "ui/about_box.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/frequency_distribution_window.h"
#include "ui/graph_window.h"
#include "ui/interpretation_group.h"
#include "ui/pictures.h"
#include "ui/progress_dialog.h"
#include "ui/statistics_window.h"
#include "ui/window_layout.h"
// Analysis windows
#include "ui/partial_correlation_window.h"
#include "ui/rs_analysis_window.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"
#include "ui/volatility_window.h"

// Model windows
#include "ui/estimate_window.h"
#include "ui/garch_simulation_window.h"
#include "ui/harch_simulation_window.h"
#include "ui/tarch_simulation_window.h"


namespace krv {
namespace {

constexpr int kClientWidth = 771;
constexpr int kClientHeight = 158;

std::function<void(const QString&, const QStringList&)>& EditorStarter() {
  static std::function<void(const QString&, const QStringList&)> starter;
  return starter;
}

// The client area under the menu: the background picture, with the labels lying on it.
class MainClient : public QWidget {
 public:
  explicit MainClient(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawn once per size: a hovered button repaints part of the client area many times.
    if (background_.size() != size()) background_ = MainWindowBackground(width(), height());
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
  }

 private:
  QPixmap background_;
};

QLineEdit* FieldEdit(QWidget* parent, int left, int top, int width) {
  auto* edit = new QLineEdit(QStringLiteral(" "), parent);
  edit->setReadOnly(true);
  Place(edit, left, top, width, 21);
  return edit;
}

QPushButton* BoldButton(QWidget* parent, const QString& caption, const QString& hint, int top) {
  QPushButton* button = MakeButton(parent, caption, 3, top, 18, 29);
  QFont bold = button->font();
  bold.setBold(true);
  button->setFont(bold);
  button->setToolTip(hint);
  return button;
}

QPushButton* GlyphButton(QWidget* parent, const QString& caption, const QIcon& glyph, int left,
                         int top, int width) {
  QPushButton* button = MakeButton(parent, caption, left, top, width, 29);
  button->setIcon(glyph);
  return button;
}

// Opens a fresh window of WindowType, without owner and not modal, on a copy of `values`, its
// source-data label showing `title`.
template <class WindowType>
void OpenOnDataSet(QLabel* (WindowType::*sourceLabel)() const, const QString& title,
                   std::span<const double> values) {
  auto* window = new WindowType();
  (window->*sourceLabel)()->setText(title);
  window->SetupData(values);
  window->show();
}

}  // namespace

void MainWindow::SetEditorStarter(std::function<void(const QString&, const QStringList&)> starter) {
  EditorStarter() = std::move(starter);
}

QString MainWindow::EditorProgram() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.trimmed().isEmpty()) return value.trimmed();
  }
  return QStringLiteral("xdg-open");
}

MainWindow::MainWindow() {
  setWindowTitle(QStringLiteral("Korvane"));
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(ControlFont());
  setAcceptDrops(true);
  auto* client = new MainClient(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildControls(client);
  BuildMenu();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  QSettings settings;
  const QPoint position = settings.value(QStringLiteral("MainWindow/Position")).toPoint();
  if (settings.contains(QStringLiteral("MainWindow/Position"))) move(position);
}

void MainWindow::BuildControls(QWidget* client) {
  MakeLabel(client, QStringLiteral("Title"), 189, 4);
  MakeLabel(client, QStringLiteral("Length"), 304, 4);
  MakeLabel(client, QStringLiteral("File name"), 416, 4);
  const QIcon openGlyph = style()->standardIcon(QStyle::SP_DialogOpenButton);
  const QIcon editGlyph = style()->standardIcon(QStyle::SP_FileDialogContentsView);

  Button8 = BoldButton(client, QStringLiteral("1"),
                       QStringLiteral("Main statistical results for data set 1"), 16);
  BitBtn1 = GlyphButton(client, QStringLiteral("Load data"), openGlyph, 24, 16, 82);
  BitBtn1->setDefault(true);
  Edit1 = FieldEdit(client, 108, 20, 185);
  Edit2 = FieldEdit(client, 296, 20, 49);
  Edit3 = FieldEdit(client, 348, 20, 181);
  BitBtn3 = GlyphButton(client, QStringLiteral("Edit data"), editGlyph, 532, 16, 85);
  BitBtn3->setToolTip(QStringLiteral("Use Notepad to edit data"));
  BitBtn2 = GlyphButton(client, QStringLiteral("Graph"), GraphGlyph(), 620, 16, 69);
  BitBtn4 = GlyphButton(client, QStringLiteral("Returns"), ReturnsGlyph(), 692, 16, 69);

  Button9 = BoldButton(client, QStringLiteral("2"),
                       QStringLiteral("Main statistical results for data set 2"), 52);
  BitBtn5 = GlyphButton(client, QStringLiteral("Load data"), openGlyph, 24, 52, 82);
  Edit4 = FieldEdit(client, 108, 56, 185);
  Edit5 = FieldEdit(client, 296, 56, 49);
  Edit6 = FieldEdit(client, 348, 56, 181);
  BitBtn6 = GlyphButton(client, QStringLiteral("Edit data"), editGlyph, 532, 52, 85);
  BitBtn6->setToolTip(QStringLiteral("Use Notepad to edit data"));
  BitBtn7 = GlyphButton(client, QStringLiteral("Graph"), GraphGlyph(), 620, 52, 69);
  BitBtn8 = GlyphButton(client, QStringLiteral("Returns"), ReturnsGlyph(), 692, 52, 69);

  Button1 = MakeButton(client, QStringLiteral("RS analysis"), 28, 92, 125, 25);
  Button5 = MakeButton(client, QStringLiteral("Variance plot"), 172, 92, 125, 25);
  Button3 = MakeButton(client, QStringLiteral("Fine && coarse volatility"), 316, 92, 125, 25);
  Button4 = MakeButton(client, QStringLiteral("Partial correlation"), 28, 124, 125, 25);
  Button6 = MakeButton(client, QStringLiteral("Variogram"), 172, 124, 125, 25);
  Button7 = MakeButton(client, QStringLiteral("Frequency distribution"), 316, 124, 125, 25);
  Button2 = MakeButton(client, QStringLiteral("Exit"), 692, 124, 69, 25);

  // Names by role, for tests and Qt's own tools.
  Button8->setObjectName(QStringLiteral("dataSet1StatisticsButton"));
  BitBtn1->setObjectName(QStringLiteral("dataSet1LoadButton"));
  Edit1->setObjectName(QStringLiteral("dataSet1TitleField"));
  Edit2->setObjectName(QStringLiteral("dataSet1LengthField"));
  Edit3->setObjectName(QStringLiteral("dataSet1FileNameField"));
  BitBtn3->setObjectName(QStringLiteral("dataSet1EditButton"));
  BitBtn2->setObjectName(QStringLiteral("dataSet1GraphButton"));
  BitBtn4->setObjectName(QStringLiteral("dataSet1ReturnsButton"));
  Button9->setObjectName(QStringLiteral("dataSet2StatisticsButton"));
  BitBtn5->setObjectName(QStringLiteral("dataSet2LoadButton"));
  Edit4->setObjectName(QStringLiteral("dataSet2TitleField"));
  Edit5->setObjectName(QStringLiteral("dataSet2LengthField"));
  Edit6->setObjectName(QStringLiteral("dataSet2FileNameField"));
  BitBtn6->setObjectName(QStringLiteral("dataSet2EditButton"));
  BitBtn7->setObjectName(QStringLiteral("dataSet2GraphButton"));
  BitBtn8->setObjectName(QStringLiteral("dataSet2ReturnsButton"));
  Button1->setObjectName(QStringLiteral("rsAnalysisButton"));
  Button5->setObjectName(QStringLiteral("variancePlotButton"));
  Button3->setObjectName(QStringLiteral("volatilityButton"));
  Button4->setObjectName(QStringLiteral("partialCorrelationButton"));
  Button6->setObjectName(QStringLiteral("variogramButton"));
  Button7->setObjectName(QStringLiteral("frequencyDistributionButton"));
  Button2->setObjectName(QStringLiteral("exitButton"));

  for (QPushButton* dataSet1Command :
       {BitBtn2, BitBtn4, Button1, Button5, Button3, Button4, Button6, Button7}) {
    dataSet1Command->setEnabled(false);
  }
  BitBtn7->setEnabled(false);
  BitBtn8->setEnabled(false);

  QWidget* const tabOrder[] = {Button8, BitBtn1, Edit1,   Edit2,   Edit3,   BitBtn3,
                               BitBtn2, BitBtn4, Button9, BitBtn5, Edit4,   Edit5,
                               Edit6,   BitBtn6, BitBtn7, BitBtn8, Button1, Button5,
                               Button3, Button4, Button6, Button7, Button2};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }

  connect(Button8, &QPushButton::clicked, this, [this] { StatisticsCommand(1); });
  connect(Button9, &QPushButton::clicked, this, [this] { StatisticsCommand(2); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { LoadCommand(1); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { LoadCommand(2); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { EditCommand(1); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { EditCommand(2); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { GraphCommand(1); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { GraphCommand(2); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { ReturnsCommand(1); });
  connect(BitBtn8, &QPushButton::clicked, this, [this] { ReturnsCommand(2); });
  connect(Button7, &QPushButton::clicked, this, [this] { FrequencyDistributionCommand(); });
  connect(Button1, &QPushButton::clicked, this, [this] { RsAnalysisCommand(); });
  connect(Button5, &QPushButton::clicked, this, [this] { VariancePlotCommand(); });
  connect(Button6, &QPushButton::clicked, this, [this] { VariogramCommand(); });
  connect(Button4, &QPushButton::clicked, this, [this] { PartialCorrelationCommand(); });
  connect(Button3, &QPushButton::clicked, this, [this] { VolatilityCommand(); });
  connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

void MainWindow::BuildMenu() {
  // A menu item with a button twin triggers that button's handler.
  auto twin = [this](QMenu* menu, const QString& text, QPushButton* button) {
    QAction* action = menu->addAction(text);
    action->setEnabled(button->isEnabled());
    connect(action, &QAction::triggered, button, &QPushButton::click);
    return action;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  Loaddataset11 = twin(file, QStringLiteral("Load data set 1"), BitBtn1);
  Loaddataset21 = twin(file, QStringLiteral("Load data set 2"), BitBtn5);
  file->addSeparator();
  Exit1 = twin(file, QStringLiteral("Exit"), Button2);
  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  Graph1 = twin(view, QStringLiteral("Graph of quotes"), BitBtn2);
  Returns1 = twin(view, QStringLiteral("Returns"), BitBtn4);
  QMenu* analysis = menuBar()->addMenu(QStringLiteral("Analysis"));
  RSanalysis1 = twin(analysis, QStringLiteral("RS analysis"), Button1);
  Partialcorrelation1 = twin(analysis, QStringLiteral("Partial correlation"), Button4);
  Varianceplot1 = twin(analysis, QStringLiteral("Variance plot"), Button5);
  Fine1 = twin(analysis, QStringLiteral("FIne and coarse volatility"), Button3);
  Variogram1 = twin(analysis, QStringLiteral("Variogram"), Button6);
  Empiricaldensity1 = twin(analysis, QStringLiteral("Frequency distribution"), Button7);
  QMenu* models = menuBar()->addMenu(QStringLiteral("Models"));
  GARCH1 = models->addAction(QStringLiteral("ARCH / GARCH"));
  TARCH1 = models->addAction(QStringLiteral("TARCH"));
  HARCH1 = models->addAction(QStringLiteral("HARCH"));
  models->addSeparator();
  EstimateARCHGARCH1 = models->addAction(QStringLiteral("ARCH / GARCH estimate"));
  EstimateARCHGARCH1->setEnabled(false);
  connect(GARCH1, &QAction::triggered, this, [this] { GarchSimulationCommand(); });
  connect(HARCH1, &QAction::triggered, this, [this] { HarchSimulationCommand(); });
  connect(TARCH1, &QAction::triggered, this, [this] { TarchSimulationCommand(); });
  connect(EstimateARCHGARCH1, &QAction::triggered, this, [this] { EstimateCommand(); });
  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  About2 = help->addAction(QStringLiteral("About"));
  Loaddataset11->setObjectName(QStringLiteral("loadDataSet1Action"));
  Loaddataset21->setObjectName(QStringLiteral("loadDataSet2Action"));
  Exit1->setObjectName(QStringLiteral("exitAction"));
  Graph1->setObjectName(QStringLiteral("graphAction"));
  Returns1->setObjectName(QStringLiteral("returnsAction"));
  RSanalysis1->setObjectName(QStringLiteral("rsAnalysisAction"));
  Partialcorrelation1->setObjectName(QStringLiteral("partialCorrelationAction"));
  Varianceplot1->setObjectName(QStringLiteral("variancePlotAction"));
  Fine1->setObjectName(QStringLiteral("volatilityAction"));
  Variogram1->setObjectName(QStringLiteral("variogramAction"));
  Empiricaldensity1->setObjectName(QStringLiteral("frequencyDistributionAction"));
  GARCH1->setObjectName(QStringLiteral("garchSimulationAction"));
  TARCH1->setObjectName(QStringLiteral("tarchSimulationAction"));
  HARCH1->setObjectName(QStringLiteral("harchSimulationAction"));
  EstimateARCHGARCH1->setObjectName(QStringLiteral("estimateAction"));
  About2->setObjectName(QStringLiteral("aboutAction"));
  connect(About2, &QAction::triggered, this, [this] {
    AboutBox about(this);
    about.exec();
  });
}

void MainWindow::LoadCommand(int slot) {
  QSettings settings;
  const QString startFolder = settings.value(QStringLiteral("OpenDialog/Folder")).toString();
  const QString path = ChooseDataFile(this, lastFile_[slot - 1], startFolder);
  if (path.isEmpty()) return;
  LoadDataSet(slot, path);
}

bool MainWindow::LoadDataSet(int slot, const QString& chosen) {
  DataSet& dataSet = slot == 1 ? dataSet1_ : dataSet2_;
  // Made absolute before the current folder moves to the file's folder.
  const QString path = QFileInfo(chosen).absoluteFilePath();
  // The chosen file is the row's file name even when loading it fails, so that "Edit data"
  // opens it for correction.
  lastFile_[slot - 1] = QFileInfo(path).absoluteFilePath();
  dataSet.FileName = lastFile_[slot - 1].toStdString();
  NoteDataFileChosen(path);
  QSettings().setValue(QStringLiteral("OpenDialog/Folder"), QFileInfo(path).absolutePath());

  Result<DataSet> loaded = LoadDataFile(path.toStdString());
  if (!loaded) {
    ShowError(loaded.error());
    return false;
  }
  DataSet& read = loaded.value();
  {
    ProgressDialog progress(QStringLiteral("loading data..."), read.Count, 0);
    std::vector<double> values;
    values.reserve(read.Values.size());
    for (int i = 0; i < read.Count; ++i) {
      if (i % 20 == 0) progress.UpdateProgress(i);
      values.push_back(read.Values[static_cast<std::size_t>(i)]);
    }
    dataSet.Values = std::move(values);
  }
  dataSet.Count = read.Count;
  dataSet.Title = read.Title;

  QLineEdit* title = slot == 1 ? Edit1 : Edit4;
  QLineEdit* length = slot == 1 ? Edit2 : Edit5;
  QLineEdit* fileName = slot == 1 ? Edit3 : Edit6;
  title->setText(QString::fromStdString(dataSet.Title));
  title->setCursorPosition(0);
  length->setText(QString::number(dataSet.Count));
  fileName->setText(lastFile_[slot - 1]);
  fileName->setCursorPosition(0);
  if (slot == 1) {
    EnableDataSet1Commands();
  } else {
    BitBtn7->setEnabled(true);
    BitBtn8->setEnabled(true);
  }
  return true;
}

void MainWindow::EnableDataSet1Commands() {
  for (QPushButton* command :
       {BitBtn2, BitBtn4, Button1, Button4, Button5, Button3, Button6, Button7}) {
    command->setEnabled(true);
  }
  for (QAction* item : {Graph1, Returns1, RSanalysis1, Partialcorrelation1, Varianceplot1, Fine1,
                        Variogram1, Empiricaldensity1, EstimateARCHGARCH1}) {
    item->setEnabled(true);
  }
}

void MainWindow::EditCommand(int slot) {
  // The editor gets the file name as its only argument, with no shell in between, and runs on
  // its own; a failure to start it is ignored.
  const QString program = EditorProgram();
  const QStringList arguments{lastFile_[slot - 1]};
  if (EditorStarter()) {
    EditorStarter()(program, arguments);
    return;
  }
  QProcess::startDetached(program, arguments);
}

void MainWindow::GraphCommand(int slot) {
  const DataSet& dataSet = LoadedDataSet(slot);
  auto* window = new GraphWindow();
  window->SetupGraph(BuildQuotesGraph(dataSet.Title, dataSet.Values));
}

void MainWindow::ReturnsCommand(int slot) {
  // Both rows show the same returns: 0, then the logarithm of each quote over the one before.
  const DataSet& dataSet = LoadedDataSet(slot);
  auto* window = new GraphWindow();
  window->SetupGraph(BuildReturnsGraph(dataSet.Title, dataSet.Values));
}

void MainWindow::StatisticsCommand(int slot) {
  // "1" and "2" stay enabled and do nothing while their data set is empty.
  if (!(slot == 1 ? BitBtn2 : BitBtn7)->isEnabled()) return;
  OpenOnDataSet(&StatisticsWindow::Label1, (slot == 1 ? Edit1 : Edit4)->text(), LoadedDataSet(slot).Values);
}

void MainWindow::FrequencyDistributionCommand() {
  OpenOnDataSet(&FrequencyDistributionWindow::Label1, Edit1->text(), dataSet1_.Values);
}

// ---- Analysis windows of data set 1 ----

void MainWindow::RsAnalysisCommand() {
  auto* window = new RsAnalysisWindow();
  window->Label4()->setText(Edit1->text());
  const Status prepared = window->SetupData(dataSet1_.Values);
  if (!prepared) {
    // A data set the R/S analysis cannot use opens no window.
    delete window;
    ShowError(prepared.error());
    return;
  }
  window->show();
}

void MainWindow::VariancePlotCommand() {
  OpenOnDataSet(&VariancePlotWindow::Label1, Edit1->text(), dataSet1_.Values);
}

void MainWindow::VariogramCommand() {
  OpenOnDataSet(&VariogramWindow::Label1, Edit1->text(), dataSet1_.Values);
}

void MainWindow::PartialCorrelationCommand() {
  auto* window = new PartialCorrelationWindow();
  window->Label4->setText(Edit1->text());
  window->Label9->setText(Edit4->text());
  // Data set 2 takes part only when it was loaded; otherwise its count is 0.
  const std::span<const double> dataSet2(dataSet2_.Values.data(),
                                         static_cast<std::size_t>(dataSet2_.Count));
  window->SetupData(dataSet1_.Values, dataSet2);
  window->show();
}

void MainWindow::VolatilityCommand() {
  OpenOnDataSet(&VolatilityWindow::Label4, Edit1->text(), dataSet1_.Values);
}

// ---- Window events ----

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
    activated_ = true;
    emit FirstActivation();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QSettings().setValue(QStringLiteral("MainWindow/Position"), pos());
  event->accept();
  // Closing the main window ends the program, whatever other windows are open.
  QCoreApplication::quit();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  // The row under the drop point: row 2 from its "Load data" button's top down.
  const QPoint at = centralWidget()->mapFrom(this, event->position().toPoint());
  LoadDataSet(at.y() >= 50 ? 2 : 1, urls.first().toLocalFile());
  event->acceptProposedAction();
}

// ---- Model windows ----

void MainWindow::GarchSimulationCommand() { (new GarchSimulationWindow())->show(); }

void MainWindow::HarchSimulationCommand() { (new HarchSimulationWindow())->show(); }

void MainWindow::TarchSimulationCommand() { (new TarchSimulationWindow())->show(); }

void MainWindow::EstimateCommand() {
  OpenOnDataSet(&EstimateWindow::Label1, Edit1->text(), dataSet1_.Values);
}

}  // namespace krv
