/*
 * Takes the editor's command line from the environment, falls back on the desktop's file handler,
 * and reports a failed launch in an error dialog.
 */
#include "ui/text_editor.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "ui/dialogs.h"

namespace krv {

void OpenInTextEditor(const QString& file) {
  QStringList command = QProcess::splitCommand(qEnvironmentVariable("VISUAL"));
  if (command.isEmpty()) {
    const QStringList terminalEditor = QProcess::splitCommand(qEnvironmentVariable("EDITOR"));
    if (!terminalEditor.isEmpty()) {
      command = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} +
                terminalEditor;
    }
  }
  // The command is still empty when neither variable yields a word, so a variable holding only
  // spaces counts as unset.
  if (command.isEmpty()) {
    if (file.isEmpty()) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
      ShowError(QStringLiteral("Cannot open %1 with the desktop's default application")
                    .arg(file)
                    .toStdString());
    }
    return;
  }
  QProcess editor;
  // takeFirst removes the program from the list and leaves its own arguments: "edit -w" with a.txt
  // runs edit with -w and a.txt.
  editor.setProgram(command.takeFirst());
  editor.setArguments(command << file);
  if (!editor.startDetached()) {
    ShowError(QStringLiteral("Cannot start %1: %2")
                  .arg(editor.program(), editor.errorString())
                  .toStdString());
  }
}

}  // namespace krv
