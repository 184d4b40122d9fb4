// The profile as comma-separated text: distance, altitude and local time, CR LF lines.
#pragma once

#include "export/ChunkWriter.h"
#include "profile/ProfilePoint.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <span>

namespace ridgel {

// One line per whole metre of distance at which the profile has a point, ASCII, no BOM,
// written into `device` through a buffer of `bufferBytes` (at least one line's 64 bytes), so
// that a long profile never needs its whole text in memory. False as soon as a write fails.
bool writeProfileText(std::span<const ProfilePoint> points, QIODevice& device,
    qsizetype bufferBytes = ChunkWriter::DEFAULT_BYTES);

// The same text in one byte array, for the window's save and for comparisons.
QByteArray profileText(std::span<const ProfilePoint> points);

// "データが１件以下のため保存できません。"
QString tooFewPointsMessage();

} // namespace ridgel
