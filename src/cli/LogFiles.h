// Which files the batch command takes for logs, and finding them in folders.
#pragma once

#include <QString>
#include <QStringList>

namespace ridgel {

// The extensions of the logs Ridgel reads, lower case, without the dot. A folder given on
// the command line contributes its files with these extensions (in any case).
const QStringList& logExtensions();

bool hasLogExtension(const QString& path);

// A folder argument stands for the logs in it. A folder named like a log ("day.trl") is
// taken as the log it claims to be, and refused as one when it is opened.
bool isLogFolder(const QString& path);

// The logs in `folder`, sorted by path (byte order of their names) so that every run takes
// them in the same order; with `recursive`, those of its sub-folders too. Symbolic links to
// logs count; links to folders are not followed, so a loop cannot trap the walk.
enum class FolderWalk { TopOnly, Recursive };
QStringList logsInFolder(const QString& folder, FolderWalk walk);

} // namespace ridgel
