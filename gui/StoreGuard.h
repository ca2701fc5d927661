#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// A window's action whose unit of work loses the database server ends there with a message, and
// the window goes on. The loss is caught in the action's own frame, never unwound through the
// toolkit's, whose frames may not clean up after an exception.
class StoreGuard
{
public:
    // Connects `signal` to the window's handler, run through run().
    template <typename Sender, typename Signal, typename Window, typename Handler>
    static QMetaObject::Connection connect(Sender* sender, Signal signal, Window* window, Handler handler)
    {
        return QObject::connect(sender, signal, window, [window, handler] {
            run(window, [window, handler] { (window->*handler)(); });
        });
    }
    // Runs the action; a server found away is said over `window`.
    static void run(QWidget* window, const std::function<void()>& action);
    static QString refusedText();
};
