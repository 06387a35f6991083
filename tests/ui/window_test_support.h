#pragma once

#include <QString>

class QAbstractButton;
#include <string>
#include <vector>

namespace krv::testing {

// Collects what the error dialog would show while it lives; nothing is shown.
class TErrorLog {
 public:
  TErrorLog();
  ~TErrorLog();
  TErrorLog(const TErrorLog&) = delete;
  TErrorLog& operator=(const TErrorLog&) = delete;

  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// Answers the file dialogs with `path` while it lives (an empty path cancels them), recording
// each dialog's caption.
class TFileAnswer {
 public:
  explicit TFileAnswer(QString path);
  ~TFileAnswer();
  TFileAnswer(const TFileAnswer&) = delete;
  TFileAnswer& operator=(const TFileAnswer&) = delete;

  void Set(QString path) { path_ = std::move(path); }
  int Asked() const { return asked_; }

 private:
  QString path_;
  int asked_ = 0;
};

// Clicks a radio button or check box on its indicator, where a click selects it.
void ClickIndicator(QAbstractButton* button);

// The path of an example data file ("dax.txt", "cac.txt").
QString ExampleFile(const char* name);

// A data file written into `folder` with `title` and one value per line.
QString WriteDataFile(const std::string& folder, const std::string& name, const std::string& title,
                      const std::vector<double>& values);

}  // namespace krv::testing
