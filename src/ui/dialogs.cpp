/*
 * Puts modal Qt dialogs behind plain function calls that return once the user has answered. Each
 * call first looks for an installed replacement function and, if there is one, hands over to it
 * without building a widget. The replacements are program-wide state: the setters assign through
 * the same references that the dialog functions read, with no lock around either.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/error_dialog.h"
#include "ui/native_path.h"

namespace krv {
namespace {

// Built on the first call and empty until a setter fills it; empty means the real dialog is shown.
std::function<void(const std::string&)>& ErrorRecorder() {
  static std::function<void(const std::string&)> recorder;
  return recorder;
}

std::function<bool(const QString&)>& ConfirmRecorder() {
  static std::function<bool(const QString&)> recorder;
  return recorder;
}

std::function<QString(const QString&, const QString&)>& FileChooser() {
  static std::function<QString(const QString&, const QString&)> chooser;
  return chooser;
}

}  // namespace

void ShowError(const std::string& message) {
  if (ErrorRecorder()) {
    // The recorder gets the raw bytes; only the dialog's text goes through ShownText.
    ErrorRecorder()(message);
    return;
  }
  ErrorDialog dialog(ShownText(message));
  dialog.exec();
}

void SetErrorRecorder(std::function<void(const std::string&)> recorder) {
  ErrorRecorder() = std::move(recorder);
}

bool Confirm(QWidget* parent, const QString& question, const QString& confirm) {
  if (ConfirmRecorder()) return ConfirmRecorder()(question);
  QMessageBox box(QMessageBox::Question, QStringLiteral("KRV"), question, QMessageBox::NoButton,
                  parent);
  QPushButton* yes = box.addButton(confirm, QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Compared by pointer while `box` still owns the button; Esc and the close box count as
  // `cancel`, so they give false.
  return box.clickedButton() == yes;
}

void SetConfirmRecorder(std::function<bool(const QString&)> recorder) {
  ConfirmRecorder() = std::move(recorder);
}

void SetFileChooser(std::function<QString(const QString&, const QString&)> chooser) {
  FileChooser() = std::move(chooser);
}

QString ChooseDataFile(QWidget* parent, const QString& lastFile, const QString& startFolder) {
  const QString caption = QStringLiteral("Open");
  // `startFolder` matters only without a last file; a replacement chooser gets the same starting
  // path as the dialog.
  const QString start = lastFile.isEmpty() ? startFolder : lastFile;
  if (FileChooser()) return FileChooser()(caption, start);
  QFileDialog dialog(parent, caption, start,
                     QStringLiteral("Data files (*.txt *.prn *.dat *.csv *.tsv);;All files (*)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (!lastFile.isEmpty()) dialog.selectFile(lastFile);
  // An accepted dialog with no selection counts as a cancel, which keeps constFirst() off an empty
  // list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestion,
                       const QString& filter) {
  if (FileChooser()) return FileChooser()(caption, suggestion);
  QFileDialog dialog(parent, caption, suggestion, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // The text after the last dot: with "fit.csv" suggested, typing "out" yields "out.csv".
  const QString suffix = QFileInfo(suggestion).suffix();
  if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace krv
