#pragma once

class QWidget;

// Windows that open maximised. Where the desktop does not maximise them (no window manager, or
// one that ignores the request) they open in their normal size, which is then made a sensible
// share of the screen instead of the few pixels their layout asks for.
class MaximizedWindow
{
public:
    // Before the window is shown.
    static void prepare(QWidget& window);
};
