#pragma once

#include "finger/ScannerDisplay.h"

#include "clock/DesktopSounds.h"
#include "ftrsim/ftrsim.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// The enrollment dialog: takes one fingerprint template, showing the scanner's frames, the
// prompts and the progress over the samples. While it lives it is the scanner's message target.
class TFinger : public QDialog, public ScannerDisplay
{
    Q_OBJECT

public:
    explicit TFinger(QWidget* owner);
    ~TFinger() override;
    TFinger(const TFinger&) = delete;
    TFinger& operator=(const TFinger&) = delete;

    // The enrolled template; size 0 when none was taken.
    const FTR_DATA& templateRecord() const { return m_template; }
    // Hands the enrolled bytes over and releases the record; empty when none was taken.
    std::vector<std::uint8_t> takeTemplate();
    // The last enrollment ended because its sample was refused as a fake finger.
    bool fakeFingerRefused() const { return m_fakeFingerRefused; }

    // The scanner library's version, "unknown version" when it has none.
    static QString GetFTRSDKVersion();

    QLabel* ShowWnd;
    QLabel* LabelProgressText;
    QLabel* LabelTextMessage;
    QLabel* LabelDLLVersion;
    QProgressBar* EnrollPB;
    QPushButton* ButExit;

public slots:
    void ButEnrollClick();
    void ButExitClick();

private:
    void FormCreate();
    void ControlsDisable();
    void ControlsEnable();

    void showText(const QString& text) override;
    void warningBeep() override;
    void showInformation(const QString& text, const QString& caption) override;
    void startProgress(int total) override;
    void showProgress(int sample, const QString& text) override;
    void showFrame(const std::uint8_t* bytes, int width, int height) override;
    bool askFakeFinger() override;
    void repaintLabels() override;

    FTR_DATA m_template{0, nullptr};
    bool m_fakeFingerRefused = false;
    QImage m_frame; // prepared anew for each dialog
    DesktopSounds m_sounds;
};
