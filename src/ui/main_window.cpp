#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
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
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "chart/graph_chart_data.h"
#include "core/data/series_pairing.h"
#include "core/random_stream.h"
#include "ui/about_box.h"
#include "ui/column_dialog.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/frequency_distribution_window.h"
#include "ui/graph_window.h"
#include "ui/interpretation_group.h"
#include "ui/native_path.h"
#include "ui/pictures.h"
#include "ui/progress_dialog.h"
#include "ui/statistics_window.h"
#include "ui/text_editor.h"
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
#include "ui/long_memory_window.h"
#include "ui/tarch_simulation_window.h"


namespace krv {
namespace {

constexpr int kClientWidth = 771;
constexpr int kClientHeight = 158;
constexpr char kGeometryKey[] = "MainWindow/Geometry";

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

// A path in a file name field: elided in the middle when it is too long, so that its start and
// the file's name stay visible; the whole path in the field's tooltip.
void ShowFileName(QLineEdit* field, const QString& path) {
  const QMargins margins = field->textMargins();
  const int room = field->width() - margins.left() - margins.right() - 8;
  field->setText(field->fontMetrics().elidedText(path, Qt::ElideMiddle, room));
  field->setToolTip(path);
}

// "Graph — DAX", "Returns — DAX": the caption of a graph window on the data set titled `title`.
QString GraphCaption(const QString& kind, const std::string& title) {
  const QString shown = QString::fromStdString(title).trimmed();
  return shown.isEmpty() ? kind : kind + QStringLiteral(" \u2014 ") + shown;
}

// Opens a fresh window of WindowType, without owner and not modal, on `values`, its source-data
// label showing `title`.
template <class WindowType, class Values>
void OpenOnDataSet(QLabel* (WindowType::*sourceLabel)() const, const QString& title,
                   const Values& values) {
  auto* window = new WindowType();
  (window->*sourceLabel)()->setText(title);
  window->SetupData(values);
  window->show();
}

// `fileName` (bytes) made absolute against the current folder, its "." and ".." names and
// repeated slashes taken out, as QFileInfo::absoluteFilePath does for a name given as text.
std::string AbsoluteFileName(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
  if (error) return fileName;
  std::string normal = absolute.lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

MainWindow::MainWindow() {
  loadJob_ = new DataFileLoadJob(this);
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
  // Ctrl+W closes the main window as it closes the others; that ends the program, so closing
  // asks first while other windows are open (closeEvent). Ctrl+Q ends it from any window.
  connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, &QWidget::close);
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  quit->setContext(Qt::ApplicationShortcut);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  layout()->activate();
  // The place of the last run; a place on no screen now is moved onto the nearest one.
  restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
  // restoreGeometry keeps a window's title bar on a screen but may leave the rest off it; the
  // whole window goes onto that screen, moved no further than needed.
  const QScreen* screen = QGuiApplication::screenAt(geometry().center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect restored = geometry();
  if (screen != nullptr && !screen->availableGeometry().contains(restored)) {
    const QRect area = screen->availableGeometry();
    const int right = std::max(area.left(), area.left() + area.width() - restored.width());
    const int bottom = std::max(area.top(), area.top() + area.height() - restored.height());
    setGeometry(QRect(QPoint(std::clamp(restored.left(), area.left(), right),
                             std::clamp(restored.top(), area.top(), bottom)),
                      restored.size()));
  }
}

MainWindow::DataSetRow MainWindow::BuildDataSetRow(QWidget* client, int slot, int top) {
  const QIcon openGlyph = StandardGlyph(QStyle::SP_DialogOpenButton);
  const QIcon editGlyph = StandardGlyph(QStyle::SP_FileDialogContentsView);
  const QString number = QString::number(slot);
  DataSetRow row;
  row.statisticsButton = BoldButton(
      client, number, QStringLiteral("Main statistical results for data set ") + number, top);
  row.loadButton = GlyphButton(client, QStringLiteral("Load data"), openGlyph, 24, top, 82);
  row.titleField = MakeReadOnlyField(client, QStringLiteral(" "), 108, top + 4, 185, 21);
  row.lengthField = MakeReadOnlyField(client, QStringLiteral(" "), 296, top + 4, 49, 21);
  row.fileNameField = MakeReadOnlyField(client, QStringLiteral(" "), 348, top + 4, 181, 21);
  row.editButton = GlyphButton(client, QStringLiteral("Edit data"), editGlyph, 532, top, 85);
  row.editButton->setToolTip(QStringLiteral("Use Notepad to edit data"));
  row.graphButton = GlyphButton(client, QStringLiteral("Graph"), GraphGlyph(), 620, top, 69);
  row.returnsButton = GlyphButton(client, QStringLiteral("Returns"), ReturnsGlyph(), 692, top, 69);
  row.graphButton->setEnabled(false);
  row.returnsButton->setEnabled(false);

  const QString prefix = QStringLiteral("dataSet") + number;
  row.statisticsButton->setObjectName(prefix + QStringLiteral("StatisticsButton"));
  row.loadButton->setObjectName(prefix + QStringLiteral("LoadButton"));
  row.titleField->setObjectName(prefix + QStringLiteral("TitleField"));
  row.lengthField->setObjectName(prefix + QStringLiteral("LengthField"));
  row.fileNameField->setObjectName(prefix + QStringLiteral("FileNameField"));
  row.editButton->setObjectName(prefix + QStringLiteral("EditButton"));
  row.graphButton->setObjectName(prefix + QStringLiteral("GraphButton"));
  row.returnsButton->setObjectName(prefix + QStringLiteral("ReturnsButton"));

  connect(row.statisticsButton, &QPushButton::clicked, this, [this, slot] { ShowStatistics(slot); });
  connect(row.loadButton, &QPushButton::clicked, this, [this, slot] { ChooseAndLoadDataSet(slot); });
  connect(row.editButton, &QPushButton::clicked, this, [this, slot] { EditDataFile(slot); });
  connect(row.graphButton, &QPushButton::clicked, this, [this, slot] { ShowQuotesGraph(slot); });
  connect(row.returnsButton, &QPushButton::clicked, this, [this, slot] { ShowReturnsGraph(slot); });
  return row;
}

void MainWindow::BuildControls(QWidget* client) {
  MakeLabel(client, QStringLiteral("Title"), 189, 4);
  MakeLabel(client, QStringLiteral("Length"), 304, 4);
  MakeLabel(client, QStringLiteral("File name"), 416, 4);
  rows_[0] = BuildDataSetRow(client, 1, 16);
  rows_[0].loadButton->setDefault(true);
  rows_[1] = BuildDataSetRow(client, 2, 52);

  // The analysis buttons and "Exit": caption, object name, place, handler.
  struct Command {
    const char* caption;
    const char* name;
    int left, top, width;
    void (MainWindow::*handler)();
  };
  const Command commands[] = {
      {"RS analysis", "rsAnalysisButton", 28, 92, 125, &MainWindow::OpenRsAnalysis},
      {"Variance plot", "variancePlotButton", 172, 92, 125, &MainWindow::OpenVariancePlot},
      {"Fine && coarse volatility", "volatilityButton", 316, 92, 125, &MainWindow::OpenVolatility},
      {"Partial correlation", "partialCorrelationButton", 28, 124, 125,
       &MainWindow::OpenPartialCorrelation},
      {"Variogram", "variogramButton", 172, 124, 125, &MainWindow::OpenVariogram},
      {"Frequency distribution", "frequencyDistributionButton", 316, 124, 125,
       &MainWindow::OpenFrequencyDistribution},
      {"Exit", "exitButton", 692, 124, 69, nullptr},
  };
  std::vector<QWidget*> tabOrder;
  for (const DataSetRow& row : rows_) {
    tabOrder.insert(tabOrder.end(), {row.statisticsButton, row.loadButton, row.titleField,
                                     row.lengthField, row.fileNameField, row.editButton,
                                     row.graphButton, row.returnsButton});
  }
  dataSet1Buttons_ = {rows_[0].graphButton, rows_[0].returnsButton};
  for (const Command& command : commands) {
    QPushButton* button = MakeButton(client, QString::fromLatin1(command.caption), command.left,
                                     command.top, command.width, 25);
    button->setObjectName(QString::fromLatin1(command.name));
    tabOrder.push_back(button);
    if (command.handler == nullptr) {
      connect(button, &QPushButton::clicked, this, &QWidget::close);
      continue;
    }
    connect(button, &QPushButton::clicked, this, command.handler);
    button->setEnabled(false);
    dataSet1Buttons_.push_back(button);
  }
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
}

void MainWindow::BuildMenu() {
  // A menu item with a button twin triggers that button's handler and starts as enabled as it.
  auto twin = [this](QMenu* menu, const QString& text, const char* button, const char* name) {
    QPushButton* twinButton = findChild<QPushButton*>(QString::fromLatin1(button));
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(twinButton->isEnabled());
    connect(action, &QAction::triggered, twinButton, &QPushButton::click);
    return action;
  };
  auto item = [this](QMenu* menu, const QString& text, const char* name,
                     void (MainWindow::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  twin(file, QStringLiteral("Load data set 1"), "dataSet1LoadButton", "loadDataSet1Action");
  twin(file, QStringLiteral("Load data set 2"), "dataSet2LoadButton", "loadDataSet2Action");
  file->addSeparator();
  twin(file, QStringLiteral("Exit"), "exitButton", "exitAction");
  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  QMenu* analysis = menuBar()->addMenu(QStringLiteral("Analysis"));
  dataSet1Actions_ = {
      twin(view, QStringLiteral("Graph of quotes"), "dataSet1GraphButton", "graphAction"),
      twin(view, QStringLiteral("Returns"), "dataSet1ReturnsButton", "returnsAction"),
      twin(analysis, QStringLiteral("RS analysis"), "rsAnalysisButton", "rsAnalysisAction"),
      [&] {
        QAction* action = item(analysis, QStringLiteral("Long memory"), "longMemoryAction",
                               &MainWindow::OpenLongMemory);
        action->setEnabled(false);
        return action;
      }(),
      twin(analysis, QStringLiteral("Partial correlation"), "partialCorrelationButton",
           "partialCorrelationAction"),
      twin(analysis, QStringLiteral("Variance plot"), "variancePlotButton", "variancePlotAction"),
      twin(analysis, QStringLiteral("FIne and coarse volatility"), "volatilityButton",
           "volatilityAction"),
      twin(analysis, QStringLiteral("Variogram"), "variogramButton", "variogramAction"),
      twin(analysis, QStringLiteral("Frequency distribution"), "frequencyDistributionButton",
           "frequencyDistributionAction")};
  QMenu* models = menuBar()->addMenu(QStringLiteral("Models"));
  item(models, QStringLiteral("ARCH / GARCH"), "garchSimulationAction",
       &MainWindow::OpenGarchSimulation);
  item(models, QStringLiteral("TARCH"), "tarchSimulationAction", &MainWindow::OpenTarchSimulation);
  item(models, QStringLiteral("HARCH"), "harchSimulationAction", &MainWindow::OpenHarchSimulation);
  models->addSeparator();
  QAction* estimate = item(models, QStringLiteral("ARCH / GARCH estimate"), "estimateAction",
                           &MainWindow::OpenEstimate);
  estimate->setEnabled(false);
  dataSet1Actions_.push_back(estimate);
  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  item(help, QStringLiteral("About"), "aboutAction", &MainWindow::ShowAbout);
}

void MainWindow::ShowAbout() {
  AboutBox about(this);
  about.exec();
}

void MainWindow::ChooseAndLoadDataSet(int slot) {
  QSettings settings;
  const QString startFolder = settings.value(QStringLiteral("OpenDialog/Folder")).toString();
  const QString path = ChooseDataFile(this, lastFile_[slot - 1], startFolder);
  if (path.isEmpty()) return;
  LoadDataSet(slot, path);
}

bool MainWindow::LoadDataSet(int slot, const QString& chosen) {
  // Made absolute before the current folder moves to the file's folder.
  return LoadDataSetFile(slot, NativePath(QFileInfo(chosen).absoluteFilePath()));
}

bool MainWindow::LoadDataSetFile(int slot, const std::string& chosen) {
  std::shared_ptr<DataSet>& slotDataSet = slot == 1 ? dataSet1_ : dataSet2_;
  // Held here, so that its file name can be put back even when a later load replaced it.
  const std::shared_ptr<DataSet> chosenDataSet = slotDataSet;
  DataSet& dataSet = *chosenDataSet;
  const std::string path = AbsoluteFileName(chosen);
  const QString shownPath = ShownText(path);
  // The chosen file is the row's file name even when loading it fails, so that "Edit data"
  // opens it for correction.
  lastFile_[slot - 1] = shownPath;
  const std::string previousFileName = std::exchange(dataSet.FileName, path);
  const int request = ++loadRequests_[slot - 1];
  NoteDataFileChosen(shownPath);
  QSettings().setValue(QStringLiteral("OpenDialog/Folder"), QFileInfo(shownPath).absolutePath());

  const std::optional<LoadOptions> options = AskLoadOptions(this, shownPath);
  if (!options) return false;
  const QPointer<MainWindow> self(this);
  Result<DataSet> loaded = loadJob_->Load(path, *options);
  // Closed and destroyed while it loaded: nothing is left to show the result in.
  if (!self) return false;
  if (loaded.cancelled()) {
    // A stopped load leaves the data set as it was, unless a later load of it took its place.
    if (request == loadRequests_[slot - 1]) dataSet.FileName = previousFileName;
    return false;
  }
  if (!loaded) {
    ShowError(loaded.error());
    return false;
  }
  DataSet& read = loaded.value();
  // A load moves the program's stream on by one draw per 20 values read, the draws of the
  // progress dialog's gate when values are copied under it. The dialog of the worker's load
  // draws nothing itself, so what is drawn after a load does not depend on how fast it read.
  ProgramRandomStream().Skip(static_cast<std::uint64_t>(read.Count + 19) / 20);
  read.FileName = path;
  // A fresh data set: the windows opened on the one before keep its values as they were.
  slotDataSet = std::make_shared<DataSet>(std::move(read));
  const DataSet& loadedDataSet = *slotDataSet;
  NoteLoad(slot, loadedDataSet);

  const DataSetRow& row = Row(slot);
  row.titleField->setText(ShownText(loadedDataSet.Title));
  // "10 000 000" is wider than the field: its tooltip holds the whole count.
  row.lengthField->setText(QString::fromStdString(FormatCount(loadedDataSet.Count)));
  row.lengthField->setToolTip(row.lengthField->text());
  ShowFileName(row.fileNameField, shownPath);
  if (slot == 1) {
    EnableDataSet1Commands();
  } else {
    row.graphButton->setEnabled(true);
    row.returnsButton->setEnabled(true);
  }
  return true;
}

SharedQuotes MainWindow::LoadedQuotes(int slot) const {
  const std::shared_ptr<DataSet>& dataSet = slot == 1 ? dataSet1_ : dataSet2_;
  // Shares ownership of the whole data set and points at its values.
  return std::shared_ptr<const std::vector<double>>(dataSet, &dataSet->Values);
}

void MainWindow::NoteLoad(int slot, const DataSet& dataSet) {
  QString& slotNote = loadNotes_[slot - 1];
  slotNote.clear();
  // A file in the input format has nothing to say: its slot's earlier note goes.
  if (dataSet.DecimalMark != 0) {
    QStringList parts;
    parts.append(QStringLiteral("decimal mark \"%1\"").arg(QChar::fromLatin1(dataSet.DecimalMark)));
    if (dataSet.SkippedRows == 1) {
      parts.append(QStringLiteral("1 row with a missing value skipped"));
    } else if (dataSet.SkippedRows > 1) {
      parts.append(
          QStringLiteral("%1 rows with a missing value skipped").arg(dataSet.SkippedRows));
    }
    if (dataSet.Dates.empty())
      parts.append(QStringLiteral("no dates: rows taken in file order"));
    else
      parts.append(QStringLiteral("dates read as ") + QString::fromStdString(dataSet.DateFormat));
    if (dataSet.Reversed)
      parts.append(QStringLiteral("rows put in time order (newest first in the file)"));
    slotNote = QStringLiteral("Data set %1: ").arg(slot) + parts.join(QStringLiteral(", "));
  }
  QStringList notes;
  for (const QString& note : loadNotes_)
    if (!note.isEmpty()) notes.append(note);
  if (notes.isEmpty() && findChild<QStatusBar*>(QStringLiteral("statusBar")) == nullptr) return;
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  statusBar()->showMessage(notes.join(QStringLiteral("; ")));
}

void MainWindow::EnableDataSet1Commands() {
  for (QPushButton* command : dataSet1Buttons_) command->setEnabled(true);
  for (QAction* command : dataSet1Actions_) command->setEnabled(true);
}

void MainWindow::EditDataFile(int slot) { OpenInTextEditor(lastFile_[slot - 1]); }

void MainWindow::ShowQuotesGraph(int slot) {
  const DataSet& dataSet = LoadedDataSet(slot);
  auto* window = new GraphWindow();
  window->setWindowTitle(GraphCaption(QStringLiteral("Graph"), dataSet.Title));
  window->SetupGraph(
      BuildQuotesGraph(dataSet.Title, dataSet.Values, dataSet.Dates, dataSet.TimesOfDay));
}

void MainWindow::ShowReturnsGraph(int slot) {
  // Both rows show the same returns: 0, then the logarithm of each quote over the one before.
  const DataSet& dataSet = LoadedDataSet(slot);
  auto* window = new GraphWindow();
  window->setWindowTitle(GraphCaption(QStringLiteral("Returns"), dataSet.Title));
  window->SetupGraph(
      BuildReturnsGraph(dataSet.Title, dataSet.Values, dataSet.Dates, dataSet.TimesOfDay));
}

void MainWindow::ShowStatistics(int slot) {
  // "1" and "2" stay enabled and do nothing while their data set is empty.
  if (!Row(slot).graphButton->isEnabled()) return;
  OpenOnDataSet(&StatisticsWindow::SourceTitleLabel, Row(slot).titleField->text(), LoadedQuotes(slot));
}

void MainWindow::OpenFrequencyDistribution() {
  OpenOnDataSet(&FrequencyDistributionWindow::SourceTitleLabel, rows_[0].titleField->text(), LoadedQuotes(1));
}

// ---- Analysis windows of data set 1 ----

void MainWindow::OpenRsAnalysis() {
  auto* window = new RsAnalysisWindow();
  window->SourceTitleLabel()->setText(rows_[0].titleField->text());
  const Status prepared = window->SetupData(dataSet1_->Values);
  if (!prepared) {
    // A data set the R/S analysis cannot use opens no window.
    delete window;
    ShowError(prepared.error());
    return;
  }
  window->show();
}

void MainWindow::OpenLongMemory() {
  OpenOnDataSet(&LongMemoryWindow::SourceTitleLabel, rows_[0].titleField->text(), LoadedQuotes(1));
}

void MainWindow::OpenVariancePlot() {
  OpenOnDataSet(&VariancePlotWindow::SourceTitleLabel, rows_[0].titleField->text(), LoadedQuotes(1));
}

void MainWindow::OpenVariogram() {
  OpenOnDataSet(&VariogramWindow::SourceTitleLabel, rows_[0].titleField->text(), LoadedQuotes(1));
}

void MainWindow::OpenPartialCorrelation() {
  auto* window = new PartialCorrelationWindow();
  window->SourceTitleLabel(1)->setText(rows_[0].titleField->text());
  window->SourceTitleLabel(2)->setText(rows_[1].titleField->text());
  // Data set 2 takes part only when it was loaded; otherwise its count is 0.
  const std::span<const double> dataSet2(dataSet2_->Values.data(),
                                         static_cast<std::size_t>(dataSet2_->Count));
  window->SetupData(dataSet1_->Values, dataSet2, {dataSet1_->Dates, dataSet1_->TimesOfDay},
                    {dataSet2_->Dates, dataSet2_->TimesOfDay});
  window->show();
}

void MainWindow::OpenVolatility() {
  OpenOnDataSet(&VolatilityWindow::SourceTitleLabel, rows_[0].titleField->text(), dataSet1_->Values);
}

// ---- Window events ----

void MainWindow::closeEvent(QCloseEvent* event) {
  const QString question = CloseQuestion();
  if (!question.isEmpty() && !Confirm(this, question, QStringLiteral("Close"))) {
    event->ignore();
    return;
  }
  QSettings().setValue(kGeometryKey, saveGeometry());
  // A load that runs is stopped, its result dropped.
  loadJob_->Cancel();
  event->accept();
  // Closing the main window ends the program, whatever other windows are open.
  QCoreApplication::quit();
}

// Closing ends the program and every window with it, so with other windows open the user is
// asked first: "Close Korvane and its 3 windows?", and a running search is named.
QString MainWindow::CloseQuestion() const {
  int windows = 0;
  bool searching = false;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == this || !widget->isVisible()) continue;
    // The dialog of a running load goes with its load.
    if (qobject_cast<const ProgressDialog*>(widget) != nullptr) continue;
    if (widget->windowType() != Qt::Window && widget->windowType() != Qt::Dialog) continue;
    ++windows;
    if (const auto* estimate = qobject_cast<const EstimateWindow*>(widget)) {
      searching = searching || estimate->Searching();
    }
  }
  if (windows == 0) return {};
  QString question = QStringLiteral("Close Korvane and its %1 window%2?")
                         .arg(windows)
                         .arg(windows == 1 ? QString() : QStringLiteral("s"));
  if (searching) question += QStringLiteral(" A search is running; it will be stopped.");
  return question;
}

namespace {

// The data file a drag carries, when the drop can copy it: the first URL, a local readable
// regular file, its name as the system's bytes. Empty otherwise.
std::string DroppableFile(const QDropEvent& event) {
  if (!(event.possibleActions() & Qt::CopyAction)) return {};
  const QList<QUrl> urls = event.mimeData()->urls();
  if (urls.isEmpty()) return {};
  const std::string path = NativePathOfUrl(urls.first());
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      ::access(path.c_str(), R_OK) != 0) {
    return {};
  }
  return AbsoluteFileName(path);
}

// Offers or accepts `event` as a copy when it carries a file the window can load; refuses it
// otherwise, so that the drag source never takes a refused file for taken.
bool AcceptAsCopy(QDropEvent* event) {
  if (DroppableFile(*event).empty()) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(event); }

void MainWindow::dropEvent(QDropEvent* event) {
  const std::string path = DroppableFile(*event);
  if (!AcceptAsCopy(event)) return;
  // The row under the drop point: row 2 from its "Load data" button's top down.
  const QPoint at = centralWidget()->mapFrom(this, event->position().toPoint());
  const int slot = at.y() >= 50 ? 2 : 1;
  // Loaded once the drop has returned: the drag source is not kept waiting through the progress
  // dialog or an error message.
  QTimer::singleShot(0, this, [this, slot, path] { LoadDataSetFile(slot, path); });
}

// ---- Model windows ----

void MainWindow::OpenGarchSimulation() { (new GarchSimulationWindow())->show(); }

void MainWindow::OpenHarchSimulation() { (new HarchSimulationWindow())->show(); }

void MainWindow::OpenTarchSimulation() { (new TarchSimulationWindow())->show(); }

void MainWindow::OpenEstimate() {
  auto* window = new EstimateWindow();
  window->SourceTitleLabel()->setText(rows_[0].titleField->text());
  window->SetupData(LoadedQuotes(1), dataSet1_->Dates);
  window->show();
}

}  // namespace krv
