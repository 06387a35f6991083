#include "ui/estimate_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "core/number_format.h"
#include "ui/dialogs.h"
#include "ui/interpretation_group.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kClientWidth = 796;
constexpr int kClientHeight = 426;
constexpr int kTableRows = 5;
constexpr int kDefaultPasses = 10;

// The rows of the two groups: designer names of the result edits (ln L, AIC, SC) and of the
// speed button, by order.
struct RowNames {
  int LnL, AIC, SC;
};
constexpr RowNames kArchEdits[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
constexpr RowNames kGarchEdits[] = {{13, 14, 15}, {22, 21, 16}, {23, 20, 17}, {24, 19, 18}};

// The models of "Calculate all": every ARCH order and the two smallest GARCH models; the larger
// GARCH grids are left to their own buttons.
constexpr std::pair<ModelFamily, int> kCalculateAll[] = {
    {ModelFamily::ARCH, 1},  {ModelFamily::ARCH, 2},  {ModelFamily::ARCH, 3},
    {ModelFamily::ARCH, 4},  {ModelFamily::GARCH, 1}, {ModelFamily::GARCH, 2}};

// Lowers the scheduling priority of the calling search thread (and of the threads it starts,
// which inherit it) a little below the window thread's, so that on a busy machine the window
// still paints promptly. On Linux the nice value belongs to the thread.
void LowerSearchThreadPriority() {
#ifdef __linux__
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0) ::setpriority(PRIO_PROCESS, thread, std::min(nice + 5, 19));
#endif
}

// The one call of the estimator's search: the model's grid search over `passes` passes, with the
// refinement and the threads of `options`; `stop` set from any thread ends it through the
// search's progress
// callback (a cancelled result), leaving the model's previous fit.
Status EstimateWithStop(GarchEstimator& estimator, ModelFamily family, int order, int passes,
                        EstimateOptions options, EstimationObserver& observer,
                        const std::atomic<bool>& stop) {
  return estimator.EstimateModel(family, order, passes, observer, options,
                                 [&stop](std::int64_t, std::int64_t) { return !stop.load(); });
}

QString Number(double value) { return QString::fromStdString(FormatGeneral(value)); }

// ln L, AIC and SC of a fitted model in its row; a model without admissible coefficients says so
// in all three fields instead.
void ShowRowNumbers(const EstimateWindow::ModelRow& row, double lnL, double aic, double sc,
                    bool admissible) {
  if (!admissible) {
    for (QLineEdit* edit : {row.LnL, row.AIC, row.SC}) {
      edit->setText(QString::fromUtf8(kNoAdmissibleCoefficients.data(),
                                       static_cast<int>(kNoAdmissibleCoefficients.size())));
      edit->setCursorPosition(0);
    }
    return;
  }
  row.LnL->setText(Number(lnL));
  row.AIC->setText(Number(aic));
  row.SC->setText(Number(sc));
}

QLineEdit* ResultEdit(QWidget* parent, int left, int top, int width, const QString& hint) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  edit->setToolTip(hint);
  Place(edit, left, top, width, 21);
  return edit;
}

// A decorative panel without outline in a colour given as the platform's colour value
// (0x00BBGGRR).
QFrame* Panel(QWidget* parent, int left, int top, int width, int height, unsigned colourValue) {
  auto* panel = new QFrame(parent);
  Place(panel, left, top, width, height);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window,
                   QColor(colourValue & 0xFF, (colourValue >> 8) & 0xFF, (colourValue >> 16) & 0xFF));
  panel->setPalette(palette);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  return panel;
}

// The search's gauge: a blue bar on the window's face colour in a black frame, with the
// percentage in its middle, black over the face and white over the bar, so it reads wherever
// the bar has come to.
class Gauge : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), WindowFaceColour());
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    const int filled = span > 0 ? static_cast<int>(static_cast<qint64>(inside.width()) *
                                                   (value() - minimum()) / span)
                                : 0;
    const QRect bar(inside.left(), inside.top(), std::max(filled, 0), inside.height());
    painter.fillRect(bar, Qt::blue);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QString percentage = text();
    painter.setClipRegion(QRegion(inside).subtracted(QRegion(bar)));
    painter.drawText(inside, Qt::AlignCenter, percentage);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, percentage);
  }
};

}  // namespace

// Forwards the estimator's reports from the search thread to the window thread, tagged with the
// job they belong to.
class EstimateWindow::WindowObserver : public EstimationObserver {
 public:
  WindowObserver(EstimateWindow* window, int job) : window_(window), job_(job) {}
  void SetModel(ModelKey model) { model_ = model; }

  void ModelStarted(std::string_view name) override {
    Post([w = window_, job = job_, model = model_, text = QString::fromUtf8(name.data(),
                                                                             name.size())] {
      w->OnModelStarted(job, model, text);
    });
  }
  void PassStarted(int percent) override {
    Post([w = window_, job = job_, percent] { w->OnPassStarted(job, percent); });
  }
  void PassFinished(std::span<const double> c, std::span<const double> b) override {
    Post([w = window_, job = job_, model = model_, c = std::vector<double>(c.begin(), c.end()),
          b = std::vector<double>(b.begin(), b.end())]() mutable {
      w->OnPassFinished(job, model, std::move(c), std::move(b));
    });
  }
  void ModelFinished(double lnL, double aic, double sc) override {
    // Read here, on the search thread, where the fit has just been stored.
    const bool admissible = window_->estimator_.Fit(model_.Family, model_.Order).Admissible;
    Post([w = window_, job = job_, model = model_, lnL, aic, sc, admissible] {
      w->OnModelFinished(job, model, lnL, aic, sc, admissible);
    });
  }

 private:
  template <class Call>
  void Post(Call call) {
    QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
  }

  EstimateWindow* window_;
  int job_;
  ModelKey model_{ModelFamily::ARCH, 1};
};

EstimateWindow::EstimateWindow()
    : ChartWindow(QStringLiteral("ARCH / GARCH estimate"), kClientWidth, kClientHeight) {
  GroupBox1 = new SourceDataBox(this, 9, 14, 166, 104);
  Place(GroupBox1->Label(), 6, 22, 156, 58);

  GroupBox3 = new QGroupBox(this);
  Place(GroupBox3, 191, 14, 573, 104);
  GroupBox4 = new QGroupBox(this);
  Place(GroupBox4, 191, 137, 573, 104);
  Panel(this, 764, 195, 5, 146, 11119036);
  Panel(this, 768, 196, 30, 41, 11119036);
  BuildRows(GroupBox3, 14, ModelFamily::ARCH);
  BuildRows(GroupBox4, 137, ModelFamily::GARCH);
  Button4 = rows_[0].Show, Button5 = rows_[1].Show, Button6 = rows_[2].Show;
  Button7 = rows_[3].Show, Button8 = rows_[4].Show, Button9 = rows_[5].Show;
  Button10 = rows_[6].Show, Button11 = rows_[7].Show;
  SpeedButton5 = rows_[0].Calculate, SpeedButton6 = rows_[1].Calculate;
  SpeedButton7 = rows_[2].Calculate, SpeedButton8 = rows_[3].Calculate;
  SpeedButton4 = rows_[4].Calculate, SpeedButton3 = rows_[5].Calculate;
  SpeedButton2 = rows_[6].Calculate, SpeedButton1 = rows_[7].Calculate;

  GroupBox2 = new QGroupBox(QStringLiteral(" Results "), this);
  Place(GroupBox2, 9, 137, 166, 79);
  GroupBox2->installEventFilter(this);
  Button13 = MakeButton(GroupBox2, QStringLiteral("optimal model"), 9, 20, 76, 19);
  Button13->setToolTip(QStringLiteral("Show optimal model coefficients"));
  Edit26 = ResultEdit(GroupBox2, 91, 19, 68, QString());
  Edit26->setText(QStringLiteral(" "));
  Button12 = MakeButton(GroupBox2, QStringLiteral("optimal q"), 9, 48, 55, 19);
  Button12->setToolTip(QStringLiteral("Show optimal model coefficients"));
  Edit25 = ResultEdit(GroupBox2, 70, 47, 89, QString());
  Edit25->clear();

  GroupBox5 = new QGroupBox(QStringLiteral(" Coefficients "), this);
  Place(GroupBox5, 9, 257, 344, 133);
  Label45 = new QLabel(QStringLiteral(" "), GroupBox5);
  Label45->setTextFormat(Qt::PlainText);
  Label45->setAlignment(Qt::AlignCenter);
  Label45->setAutoFillBackground(true);
  QPalette silver = Label45->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  Label45->setPalette(silver);
  Place(Label45, 25, 16, 309, 14);
  MakeLabel(GroupBox5, QStringLiteral("b"), 24 + 153 / 2, 31);
  MakeLabel(GroupBox5, QStringLiteral("c"), 24 + 153 + 153 / 2, 31);
  for (int row = 0; row < kTableRows; ++row) {
    MakeLabel(GroupBox5, QString::number(row), 13, 46 + 15 * row + 1);
  }
  StringGrid1 = new QTableWidget(kTableRows, 2, GroupBox5);
  Place(StringGrid1, 24, 46, 311, 82);
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  StringGrid1->verticalHeader()->setMinimumSectionSize(1);
  StringGrid1->verticalHeader()->setDefaultSectionSize(15);
  StringGrid1->setColumnWidth(0, 153);
  StringGrid1->setColumnWidth(1, 153);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < 2; ++column) {
      StringGrid1->setItem(row, column, new QTableWidgetItem());
    }
  }
  InstallTableCopy(StringGrid1);

  Label44 = MakeLabel(this, QStringLiteral("Force search precision:"), 373, 260);
  ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
  Place(ScrollBar1, 373, 278, 246, 18);
  ScrollBar1->setRange(MinPasses, MaxPasses);
  ScrollBar1->setPageStep(1);
  ScrollBar1->setValue(kDefaultPasses);
  Edit27 = ResultEdit(this, 624, 276, 140, QString());
  // Right of "Stop" and below the warning panel: the row between the scroll bar and "Calculate
  // all" is too narrow for the caption, which would run into the panel.
  CheckBox1 = new QCheckBox(QStringLiteral("Refine to the likelihood maximum"), this);
  Place(CheckBox1, 497, 350, 267, 18);
  CheckBox1->setToolTip(QStringLiteral(
      "After the grid search, maximise the likelihood locally from the best grid point"));
  BitBtn1 = MakeButton(this, QStringLiteral("Calculate all"), 373, 311, 114, 25);
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  BitBtn2 = MakeButton(this, QStringLiteral("Stop"), 373, 344, 114, 25);
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  BitBtn2->setToolTip(QStringLiteral("Stop the search (Esc)"));
  BitBtn2->setEnabled(false);
  Panel(this, 525, 307, 244, 34, 12566482)->setObjectName(QStringLiteral("warningPanel"));
  Label46 = new QLabel(
      QStringLiteral("Warning!!! This algorithm requires large CPU time. Please calc lower "
                     "dimension models first."),
      this);
  Label46->setTextFormat(Qt::PlainText);
  Label46->setWordWrap(true);
  Label46->setAlignment(Qt::AlignCenter);
  Place(Label46, 514, 310, 266, 38);
  Label46->setObjectName(QStringLiteral("warningLabel"));

  Gauge1 = new Gauge(this);
  Place(Gauge1, 13, 396, 677, 18);
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Button1 = MakeButton(this, QStringLiteral("Close"), 708, 392, 79, 26);

  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int position) { ScrollBar1Change(position); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(Button13, &QPushButton::clicked, this, [this] { OptimalModelClick(); });
  connect(Button12, &QPushButton::clicked, this, [this] { OptimalModelClick(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { StopSearch(); });
  searchThread_.setMaxThreadCount(1);
  connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] { SearchEnded(true); });
  ScrollBar1Change(ScrollBar1->value());
}

EstimateWindow::~EstimateWindow() {
  stop_ = true;
  WaitForSearchThread();
}

void EstimateWindow::SetSearchThreads(int threads, ThreadStarter startThread) {
  searchThreads_ = threads;
  startThread_ = std::move(startThread);
}

QLabel* EstimateWindow::Label1() const { return GroupBox1->Label(); }

void EstimateWindow::BuildRows(QGroupBox* group, int groupTop, ModelFamily family) {
  const bool garch = family == ModelFamily::GARCH;
  for (int p = 1; p <= MaxModelOrder; ++p) {
    const int top = 12 + 21 * (p - 1);
    const RowNames names = (garch ? kGarchEdits : kArchEdits)[p - 1];
    ModelRow row{family, p, nullptr, nullptr, nullptr, nullptr, nullptr};
    row.Show = MakeButton(group, QString::fromStdString(ModelName(family, p)), 1, top + 1, 70, 19);
    row.Show->setToolTip(QStringLiteral("Show model coefficients"));
    MakeLabel(group, QStringLiteral("ln L = "), 73, top + 3);
    row.LnL = ResultEdit(group, 105, top, 125, QString());
    const QString aicHint = QStringLiteral("Akaike's Criterion");
    const QString scHint = QStringLiteral("Schwarz Criterion");
    MakeLabel(group, QStringLiteral("AIC(%1) = ").arg(p), 233, top + 3)->setToolTip(aicHint);
    row.AIC = ResultEdit(group, 277, top, 126, aicHint);
    MakeLabel(group, QStringLiteral("SC(%1) = ").arg(p), 411, top + 3)->setToolTip(scHint);
    row.SC = ResultEdit(group, 452, top, 113, scHint);
    row.LnL->setObjectName(QStringLiteral("Edit%1").arg(names.LnL));
    row.AIC->setObjectName(QStringLiteral("Edit%1").arg(names.AIC));
    row.SC->setObjectName(QStringLiteral("Edit%1").arg(names.SC));
    row.Calculate = new QToolButton(this);
    Place(row.Calculate, 769, groupTop + top, 21, 21);
    row.Calculate->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    row.Calculate->setToolTip(QStringLiteral("Calculate only this model "));
    connect(row.Show, &QPushButton::clicked, this, [this, family, p] { ShowClick(family, p); });
    connect(row.Calculate, &QToolButton::clicked, this,
            [this, family, p] { CalculateClick(family, p); });
    rows_.push_back(row);
  }
}

const EstimateWindow::ModelRow& EstimateWindow::Row(ModelFamily family, int order) const {
  return rows_[(family == ModelFamily::GARCH ? MaxModelOrder : 0) + order - 1];
}

void EstimateWindow::SetupData(std::span<const double> quotes) {
  estimator_.SetSeries(quotes);
  ScrollBar1Change(ScrollBar1->value());
  update();
}

void EstimateWindow::ScrollBar1Change(int position) {
  Edit27->setText(Number(1.0 / std::ldexp(1.0, position)));
}

void EstimateWindow::BitBtn1Click() {
  std::vector<ModelKey> models;
  for (const auto& [family, order] : kCalculateAll) models.push_back({family, order});
  StartSearch(std::move(models));
}

void EstimateWindow::BitBtn2Click() { StopSearch(); }

void EstimateWindow::CalculateClick(ModelFamily family, int order) {
  StartSearch({{family, order}});
}

void EstimateWindow::ShowClick(ModelFamily family, int order) {
  if (searching_) return;
  const ModelFit& fit = estimator_.Fit(family, order);
  if (!fit.Computed) return;
  const bool garch = family == ModelFamily::GARCH;
  ShowCoefficients(ModelName(family, order), family, order,
                   std::span<const double>(fit.C.data(), order + 1),
                   garch ? std::span<const double>(fit.B.data() + 1, order)
                         : std::span<const double>());
}

void EstimateWindow::OptimalModelClick() {
  if (searching_) return;
  const int order = static_cast<int>(ReadNumber(Edit25->text().toStdString()));
  if (order < 1 || order > MaxModelOrder) return;
  ShowClick(estimator_.OptimalFamily(), order);
}

bool EstimateWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupBox2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && GroupBox2->isEnabled()) {
    OptimalModelClick();  // GroupBox2Click
  }
  return ChartWindow::eventFilter(watched, event);
}

void EstimateWindow::ShowCoefficients(std::string_view name, ModelFamily family, int order,
                               std::span<const double> c, std::span<const double> b) {
  ClearTable();
  Label45->setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  for (int j = 0; j <= order && j < static_cast<int>(c.size()); ++j) {
    StringGrid1->item(j, 1)->setText(Number(c[j]));
  }
  if (family == ModelFamily::GARCH) {
    for (int j = 1; j <= order && j <= static_cast<int>(b.size()); ++j) {
      StringGrid1->item(j, 0)->setText(Number(b[j - 1]));
    }
  }
}

void EstimateWindow::ClearTable() {
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < 2; ++column) StringGrid1->item(row, column)->setText(QString());
  }
}

void EstimateWindow::ShowOptimalModel(bool showMessages) {
  const int order = estimator_.OptimalOrder();
  if (order == 0) {
    // Models were computed and none is admissible: there is no optimal model.
    bool anyComputed = false;
    for (const ModelFamily family : {ModelFamily::ARCH, ModelFamily::GARCH}) {
      for (int p = 1; p <= MaxModelOrder; ++p) anyComputed |= estimator_.Fit(family, p).Computed;
    }
    if (anyComputed) {
      Edit26->setText(QStringLiteral("none"));
      Edit25->clear();
      if (showMessages) ShowError(std::string(kNoOptimalModel));
    }
    return;
  }
  Edit25->setText(QString::number(order));
  Edit26->setText(estimator_.OptimalFamily() == ModelFamily::GARCH ? QStringLiteral("GARCH")
                                                                    : QStringLiteral("ARCH"));
}

// ---- The search ----

void EstimateWindow::StartSearch(std::vector<ModelKey> models) {
  if (searching_) return;
  searching_ = true;
  ++job_;
  stop_ = false;
  interruptedModel_.reset();
  searchError_.clear();
  SetInputEnabled(false);
  const int passes = ScrollBar1->value();
  EstimateOptions options;
  options.Refine = CheckBox1->isChecked();
  options.Threads = searchThreads_;
  options.StartThread = startThread_;
  const int job = job_;
  watcher_.setFuture(QtConcurrent::run(&searchThread_, [this, models = std::move(models), passes,
                                                         options, job]() noexcept {
    // Nothing may escape: an exception left in the future would be rethrown by whoever waits
    // for it, the close paths included.
    std::optional<ModelKey> current;
    try {
      LowerSearchThreadPriority();
      WindowObserver observer(this, job);
      for (const ModelKey& model : models) {
        current = model;
        observer.SetModel(model);
        const Status outcome = EstimateWithStop(estimator_, model.Family, model.Order, passes,
                                                options, observer, stop_);
        if (!outcome) {
          interruptedModel_ = model;
          if (!outcome.cancelled()) searchError_ = outcome.error();
          break;
        }
      }
      estimator_.ChooseOptimalModel();
    } catch (const std::exception& exception) {
      interruptedModel_ = current;
      searchError_ = std::string("The search failed: ") + exception.what();
    } catch (...) {
      interruptedModel_ = current;
      searchError_ = "The search failed.";
    }
  }));
}

void EstimateWindow::StopSearch() {
  if (searching_) stop_ = true;
}

void EstimateWindow::WaitForSearchThread() noexcept {
  try {
    watcher_.waitForFinished();
  } catch (...) {
    // The search catches everything itself; there is nothing left to report here.
  }
}

void EstimateWindow::EndSearch() noexcept {
  if (!searching_) return;
  stop_ = true;
  WaitForSearchThread();
  try {
    SearchEnded(false);
  } catch (...) {
    // Closing goes on whatever showing the end costs.
  }
}

void EstimateWindow::SearchEnded(bool showMessages) {
  if (!searching_) return;
  searching_ = false;
  Gauge1->setValue(0);
  // The rows show the stored fits: a model whose search was stopped or failed keeps its
  // previous numbers (or "0"), and so does the table.
  for (const ModelRow& row : rows_) ShowFitInRow(row.Family, row.Order);
  if (interruptedModel_) {
    const ModelKey model = *interruptedModel_;
    if (estimator_.Fit(model.Family, model.Order).Computed) {
      ShowClick(model.Family, model.Order);
    } else {
      ClearTable();
      Label45->setText(QStringLiteral(" "));
    }
  }
  ShowOptimalModel(showMessages);
  SetInputEnabled(true);
  if (showMessages && !searchError_.empty()) ShowError(searchError_);
  emit SearchFinished();
}

void EstimateWindow::SetInputEnabled(bool enabled) {
  for (const ModelRow& row : rows_) {
    row.Show->setEnabled(enabled);
    row.Calculate->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           Button12, Button13, ScrollBar1, CheckBox1, BitBtn1, Button1}) {
    control->setEnabled(enabled);
  }
  // The table stays readable (and copyable) but takes no typing while the passes fill it.
  StringGrid1->setEditTriggers(enabled ? QAbstractItemView::DoubleClicked |
                                             QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
  BitBtn2->setEnabled(!enabled);
  if (!enabled) BitBtn2->setFocus();
}

void EstimateWindow::OnModelStarted(int job, ModelKey, QString name) {
  if (job != job_ || !searching_) return;
  Label45->setText(name);
  ClearTable();
}

void EstimateWindow::OnPassStarted(int job, int percent) {
  if (job != job_ || !searching_) return;
  Gauge1->setValue(percent);
}

void EstimateWindow::OnPassFinished(int job, ModelKey model, std::vector<double> c,
                             std::vector<double> b) {
  if (job != job_ || !searching_) return;
  ShowCoefficients(Label45->text().toStdString(), model.Family, model.Order, c, b);
}

void EstimateWindow::OnModelFinished(int job, ModelKey model, double lnL, double aic, double sc,
                              bool admissible) {
  if (job != job_ || !searching_) return;
  Gauge1->setValue(0);
  ShowRowNumbers(Row(model.Family, model.Order), lnL, aic, sc, admissible);
}

void EstimateWindow::ShowFitInRow(ModelFamily family, int order) {
  const ModelFit& fit = estimator_.Fit(family, order);
  if (!fit.Computed) return;
  ShowRowNumbers(Row(family, order), fit.LnL, estimator_.AIC(family, order),
                 estimator_.SC(family, order), fit.Admissible);
}

void EstimateWindow::closeEvent(QCloseEvent* event) {
  // Before the closing animation, which lets the window's queued calls run. Quitting the
  // program closes the window too.
  EndSearch();
  ChartWindow::closeEvent(event);
}

}  // namespace krv
