/*
 * Maps between file names as the system's raw bytes and the text shown for them, including names
 * that are not valid UTF-8. ShownText turns bytes into text; NativePath goes back by testing
 * candidate byte strings against the disk, so its result depends on what exists at that moment.
 * When no candidate matches, it returns the text's plain UTF-8 bytes.
 */
#include "ui/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>
#include <memory>

namespace krv {
namespace {

bool Exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }

// The one entry of the folder `folder` (bytes) whose UTF-8 reading, invalid bytes replaced by
// U+FFFD, is `name`; empty when there is none or more than one.
std::string EntryReadAs(const std::string& folder, const QString& name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.empty() ? "/" : folder.c_str()),
                                                      &::closedir);
  if (!directory) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(directory.get())) {
    if (QString::fromUtf8(entry->d_name) == name) {
      found = entry->d_name;
      ++matches;
    }
  }
  // Names ending in the bytes FE and FF both read as U+FFFD, so a double match cannot tell which
  // was meant.
  return matches == 1 ? found : std::string();
}

}  // namespace

QString ShownText(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  // Latin-1 gives each byte one character, which NativePath can reverse: a lone E9 becomes U+00E9
  // and toLatin1 restores E9.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string NativePath(const QString& path) {
  const std::string utf8 = path.toStdString();
  if (Exists(utf8)) return utf8;
  bool latin1 = true;
  for (const QChar c : path) latin1 = latin1 && c.unicode() <= 0xFF;
  if (latin1) {
    const std::string bytes = Bytes(path.toLatin1());
    if (Exists(bytes)) return bytes;
  }
  if (!path.contains(QChar::ReplacementCharacter)) return utf8;
  // The folder is resolved first, as its own names may have lost bytes too.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return utf8;
  // For an entry directly under the root the folder stays empty, so joining with "/" gives one
  // slash; EntryReadAs opens "/" for it.
  const std::string folder = slash == 0 ? std::string() : NativePath(path.left(slash));
  const QString name = path.mid(slash + 1);
  if (!name.contains(QChar::ReplacementCharacter)) {
    const std::string joined = folder + "/" + name.toStdString();
    return Exists(joined) ? joined : utf8;
  }
  const std::string entry = EntryReadAs(folder, name);
  return entry.empty() ? utf8 : folder + "/" + entry;
}

std::string NativePathOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // Keeping the escapes until this point lets %E9 become the single byte E9 without passing
  // through a UTF-8 decoding.
  return Bytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

}  // namespace krv
