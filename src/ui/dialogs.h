#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace krv {

// Shows `message` in a fresh modal error dialog ("Error...") and returns when the user has
// closed it; a message that is not valid UTF-8 (one naming such a file) is shown as ShownText
// shows it. While a recorder is installed the message goes to it instead and nothing is shown.
void ShowError(const std::string& message);

// Replaces the error dialog by `recorder` (tests, headless runs); an empty function restores it.
void SetErrorRecorder(std::function<void(const std::string&)> recorder);

// Asks `question` in a modal message box with the buttons `confirm` and "Cancel" (the default, as
// are Esc and the close box) and returns whether the user chose `confirm`. While a recorder is
// installed it receives the question and its answer is returned; nothing is shown.
bool Confirm(QWidget* parent, const QString& question, const QString& confirm);

// Replaces the question box by `recorder` (tests); an empty function restores it.
void SetConfirmRecorder(std::function<bool(const QString& question)> recorder);

// Asks for an existing data file to open: a file dialog with the filters "Data files (*.txt
// *.prn *.dat *.csv *.tsv)" and "All files (*)", the default extension ".txt", starting at `lastFile` (or, when it is empty,
// in `startFolder`). Returns the chosen path, or an empty string when the user cancels.
QString ChooseDataFile(QWidget* parent, const QString& lastFile, const QString& startFolder);

// Asks where to save a file: `filter` as Qt's file dialogs take it, starting at `suggestion`.
// The dialog asks before it replaces an existing file. Empty when the user cancels.
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& suggestion,
                       const QString& filter);

// Replaces both file dialogs by `chooser` (tests): it receives the dialog's caption and the
// suggested path and returns the path chosen, empty for a cancel.
void SetFileChooser(std::function<QString(const QString& caption, const QString& suggestion)>
                        chooser);

}  // namespace krv
