// The profile as comma-separated text: distance, altitude and local time, CR LF lines.
#pragma once

#include "profile/ProfilePoint.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace ridgel {

// One line per whole metre of distance at which the profile has a point, ASCII, no BOM.
QByteArray profileText(std::span<const ProfilePoint> points);

// "データが１件以下のため保存できません。"
QString tooFewPointsMessage();

} // namespace ridgel
