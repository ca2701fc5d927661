/*
 * Gives a window a normal size near three quarters of the screen's available area, at least 1024 x
 * 700 where the screen allows, then asks for it maximised.
 */
#include "MaximizedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void MaximizedWindow::prepare(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize available = screen->availableGeometry().size();
        // On a 1920-wide screen the width is max(1440, 1024) = 1440; on a 1000-wide screen it is
        // max(750, 1000) = 1000.
        const QSize normal(std::max(available.width() * 3 / 4, std::min(available.width(), 1024)),
                           std::max(available.height() * 3 / 4, std::min(available.height(), 700)));
        window.resize(normal.expandedTo(window.minimumSizeHint()));
    }
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
