// Saving a file so that a failed save never destroys the file it would have replaced.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace ridgel {

// Writes into a temporary file beside `path` and renames it into place only when
// `write` succeeded and everything reached the disk. Returns the error text to show:
// "ファイル "%s" を作成できません。%s" when the file cannot be made,
// "ストリームへの書き込みエラー" when a write fails. An existing file stays untouched then.
using DeviceWriter = std::function<bool(QIODevice& device)>;
std::optional<QString> saveFile(const QString& path, const DeviceWriter& write);

// Tests wrap the device here to make writes fail after a number of bytes.
using DeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& target)>;
std::optional<QString> saveFile(const QString& path, const DeviceWriter& write,
                                const DeviceWrapper& wrap);

QString createErrorMessage(const QString& path, const QString& reason);
QString writeErrorMessage();

} // namespace ridgel
