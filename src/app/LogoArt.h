#pragma once

#include "LoginLogic.h"

#include <QPixmap>

// The login window's logo pictures, drawn rather than shipped as files.
namespace LogoArt {
QPixmap draw(LoginLogic::Logo logo, const QSize &size);
}
