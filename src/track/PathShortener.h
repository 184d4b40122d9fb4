// Shortening a path to fit a label, folder by folder from the front.
#pragma once

#include <QString>

#include <functional>

namespace ridgel {

using TextWidth = std::function<int(const QString&)>;

// Cuts leading folders ("/.../me/GPS/trip.trl", "/.../GPS/trip.trl", ... ".../trip.trl",
// "trip.trl") until the text is no wider than `limit`; the name alone may stay wider.
QString shortenPath(const QString& path, int limit, const TextWidth& textWidth);

} // namespace ridgel
