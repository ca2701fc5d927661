#pragma once

#include <QString>

#include <cstdint>

// Where the scanner operations show what they do: the enrollment dialog implements it and
// registers itself as MessageLabel. With none registered the operations are silent.
class ScannerDisplay
{
public:
    virtual ~ScannerDisplay() = default;

    // Prompt or error text in the message label, painted at once.
    virtual void showText(const QString& text) = 0;
    // The warning beep that goes with an error text.
    virtual void warningBeep() = 0;
    // A message box with an information icon.
    virtual void showInformation(const QString& text, const QString& caption) = 0;
    // First sample of an enrollment: progress from 0 to `total`, bar and label visible.
    virtual void startProgress(int total) = 0;
    // A sample taken: bar at `sample`, label text such as "2 of 3".
    virtual void showProgress(int sample, const QString& text) = 0;
    // One frame of width x height bytes, 0 black and 255 white.
    virtual void showFrame(const std::uint8_t* bytes, int width, int height) = 0;
    // "Fake finger detected. Continue process?"; true to go on.
    virtual bool askFakeFinger() = 0;
    // Paint the labels now: the window thread is inside the scanner library meanwhile.
    virtual void repaintLabels() = 0;
};

// The registered display, or none.
extern ScannerDisplay* MessageLabel;
