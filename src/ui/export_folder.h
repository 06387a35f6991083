#pragma once

#include <QString>

namespace krv {

// The folder the chart exports are written into: the folder of the data file opened last, or the
// current folder before any file was opened.
QString ExportFolder();

// Called when the user picks a data file: its folder becomes the export folder and the process's
// current folder.
void NoteDataFileChosen(const QString& path);

}  // namespace krv
