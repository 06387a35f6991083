#pragma once

#include <QString>

namespace krv {

// Opens `file` for editing without waiting: a graphical editor named by $VISUAL runs directly, a
// terminal editor named by $EDITOR runs inside the desktop's terminal ("x-terminal-emulator -e");
// each variable is split into words as a shell would, without a shell, and the file name is the
// editor's last argument (empty when no file was chosen yet). With neither variable set the
// desktop's default application opens the file. A failure to start shows an error naming the
// program.
void OpenInTextEditor(const QString& file);

}  // namespace krv
