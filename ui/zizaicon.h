#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon: an eye with a blue iris on a transparent ground, drawn
// here rather than shipped as a file.
QPixmap drawZizaEye(int size);
QIcon zizaIcon(); // 32 and 16 pixels
