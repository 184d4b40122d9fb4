// Saving a file so that a failed save never destroys the file it would have replaced.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ridgel {

// Writes into a temporary file beside `path` and renames it into place only when
// `write` succeeded and everything reached the disk. `write` returns false as soon as
// one of its writes fails (a wrapped device cannot tell the file about its own errors). Returns the error text to show:
// "ファイル "%s" を作成できません。%s" when the file cannot be made,
// "ストリームへの書き込みエラー" when a write fails. An existing file stays untouched then,
// and no temporary file is left behind. A successful save replaces an existing file.
using DeviceWriter = std::function<bool(QIODevice& device)>;
std::optional<QString> saveFile(const QString& path, const DeviceWriter& write);

// Tests wrap the device here to make writes fail after a number of bytes. The wrapper's
// device is opened for writing if it comes back closed; a null wrapper counts as a failed
// write.
using DeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& target)>;
std::optional<QString> saveFile(const QString& path, const DeviceWriter& write,
                                const DeviceWrapper& wrap);

// `path` as the user should see it (absolute), and the system's reason.
QString createErrorMessage(const QString& path, const QString& reason);
QString writeErrorMessage();

// Writes all of `bytes`, going on after short writes; false as soon as a write fails.
bool writeAll(QIODevice& device, const char* data, qint64 size);
bool writeAll(QIODevice& device, const QByteArray& bytes);

} // namespace ridgel
