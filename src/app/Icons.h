// The button pictures and the program icon, drawn by the program itself at start-up.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace ridgel {

// Design sizes; the window draws each at its own scale.
inline constexpr QSize EXIT_PICTURE_SIZE { 16, 16 };
inline constexpr QSize DISK_PICTURE_SIZE { 24, 23 };
inline constexpr QSize WALKER_PICTURE_SIZE { 16, 16 };
inline constexpr QSize INFO_PICTURE_SIZE { 16, 16 };
inline constexpr QSize PROGRAM_ICON_SIZE { 32, 32 };

QPixmap exitPicture(QSize size); // an open door
QPixmap diskPicture(QSize size); // a floppy disk
QPixmap walkerPicture(QSize size); // a walking figure before sky and ground
QPixmap infoPicture(QSize size); // an information sign
QPixmap programPicture(QSize size); // a green filled altitude profile over a light grid

// The same program picture as SVG text, for the installed icon theme.
QByteArray programIconSvg();

// The program's icon, at its design size and twice that for dense screens.
QIcon programIcon();

} // namespace ridgel
