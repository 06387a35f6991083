/*
 * Remembers one folder for the whole process, empty until a data file is noted; until then
 * ExportFolder falls back to the current folder.
 */
#include "ui/export_folder.h"

#include <QDir>
#include <QFileInfo>

namespace krv {
namespace {

QString& Folder() {
  static QString folder;
  return folder;
}

}  // namespace

QString ExportFolder() { return Folder().isEmpty() ? QDir::currentPath() : Folder(); }

void NoteDataFileChosen(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo(folder).isDir()) return;
  Folder() = folder;
  QDir::setCurrent(folder);
}

}  // namespace krv
