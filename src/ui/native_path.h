#pragma once

#include <QString>
#include <string>

class QUrl;

namespace krv {

// File names between the window toolkit and the core. On Linux a file's name is any bytes; the
// core takes them as they are, while Qt holds names as UTF-8 text and turns bytes that are not
// UTF-8 into U+FFFD (or leaves such files out of its listings). A name is therefore shown as
// UTF-8 when it is valid UTF-8 and as Latin-1 otherwise, one character per byte, and a name
// given as text is turned back into the bytes of the file it shows.

// The text that shows `bytes` from the system or a file (a file name, a title, a message naming
// a file): their UTF-8 reading, or their Latin-1 reading when they are not valid UTF-8
// ("Schlu\xdf.txt" shows as "Schluß.txt").
QString ShownText(const std::string& bytes);

// The bytes of the file that `path` names: its UTF-8 bytes when such a file exists; else, when
// every character is Latin-1, the Latin-1 bytes of a file that exists under them (the inverse of
// ShownText); else, when a name in the path holds U+FFFD, the one entry of its folder whose
// UTF-8 reading gives that name. The UTF-8 bytes when none of these finds a file.
std::string NativePath(const QString& path);

// The bytes of the local file `url` names, its path's percent-encoding decoded as bytes; empty
// when `url` is not a local file.
std::string NativePathOfUrl(const QUrl& url);

}  // namespace krv
