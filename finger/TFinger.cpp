/*
 * Builds the enrollment dialog and implements the display interface through which scanner
 * operations show text, frames and progress, and ask about fake fingers. Construction ends by
 * registering the dialog as MessageLabel and setting the library's sample count; the destructor
 * unregisters it and releases the template. ButEnrollClick releases any earlier template, calls
 * Enroll with the exit button disabled and records whether a fake finger stopped it. takeTemplate
 * copies the template out and releases the record.
 */
#include "TFinger.h"

#include "finger/Biopers.h"
#include "finger/Errors.h"
#include "finger/ScannerLibrary.h"

#include "gui/TYesNoForm.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int pictureWidth = 320;
// A 320 x 480 frame scaled to fit 320 x 289 with its aspect kept comes out about 192 x 289.
constexpr int pictureHeight = 289;
// Passed to the library as FTR_PARAM_MAX_MODELS, the number of samples merged into one template.
constexpr int samplesPerTemplate = 3;

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPixelSize(16);
    label->setFont(font);
    return label;
}

QPixmap placeholder()
{
    // This is smaller than the picture label and is centred in it until the first frame arrives.
    QPixmap picture(220, 180);
    picture.fill(Qt::darkGray);
    return picture;
}

} // namespace

TFinger::TFinger(QWidget* owner)
    : QDialog(owner), ShowWnd(new QLabel(this)),
      LabelProgressText(centredLabel(QStringLiteral("總共要拿取指模三次"), this)),
      LabelTextMessage(centredLabel(QStringLiteral("信息:"), this)), LabelDLLVersion(new QLabel(this)),
      EnrollPB(new QProgressBar(this)), ButExit(new QPushButton(QStringLiteral("離開"), this))
{
    setObjectName(QStringLiteral("TFinger"));
    setWindowTitle(QStringLiteral("取指模系統"));
    setFixedSize(390, 562);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    ShowWnd->setObjectName(QStringLiteral("ShowWnd"));
    LabelProgressText->setObjectName(QStringLiteral("LabelProgressText"));
    LabelTextMessage->setObjectName(QStringLiteral("LabelTextMessage"));
    LabelDLLVersion->setObjectName(QStringLiteral("LabelDLLVersion"));
    EnrollPB->setObjectName(QStringLiteral("EnrollPB"));
    ButExit->setObjectName(QStringLiteral("ButExit"));

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("ShowBackground"));
    background->setAutoFillBackground(true);
    background->setPalette(QPalette(palette().color(QPalette::ButtonText)));
    auto* backgroundLayout = new QVBoxLayout(background);
    ShowWnd->setFixedSize(pictureWidth, pictureHeight);
    ShowWnd->setAlignment(Qt::AlignCenter);
    ShowWnd->setPixmap(placeholder());
    backgroundLayout->addWidget(ShowWnd, 0, Qt::AlignCenter);

    LabelProgressText->hide();
    LabelDLLVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This is only a starting range; startProgress replaces it with the sample count.
    EnrollPB->setRange(0, 100);
    EnrollPB->setTextVisible(false);
    EnrollPB->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(background);
    layout->addWidget(LabelProgressText);
    layout->addWidget(LabelTextMessage);
    layout->addWidget(LabelDLLVersion);
    layout->addWidget(EnrollPB);
    layout->addStretch();
    layout->addWidget(ButExit, 0, Qt::AlignCenter);
    connect(ButExit, &QPushButton::clicked, this, &TFinger::ButExitClick);

    // Called last, so every widget exists before the dialog registers itself and scanner
    // operations can reach it.
    FormCreate();
}

TFinger::~TFinger()
{
    // Later scanner operations (the punch loop) must never reach this dialog's labels.
    if (MessageLabel == this) {
        MessageLabel = nullptr;
    }
    // A template never taken by takeTemplate is released with the dialog.
    releaseData(m_template);
}

void TFinger::FormCreate()
{
    // Registered first, so any message shown by the steps below lands in this dialog.
    MessageLabel = this;
    // Cleared so that showFrame allocates the image again at the size of this dialog's first
    // frame.
    m_frame = QImage();
    // If the default settings fail, neither the sample count nor the version label is set.
    if (!SetSDKDefaultSettings()) {
        return;
    }
    const FTRAPI_RESULT result =
        ScannerLibrary::instance().setParam(FTR_PARAM_MAX_MODELS, samplesPerTemplate);
    if (result != FTR_RETCODE_OK) {
        // Mode 1 shows the error in the label with the warning beep rather than in a box.
        wePrintError(result, 1);
    }
    LabelDLLVersion->setText(QStringLiteral("FTRAPI.dll version ") + GetFTRSDKVersion());
}

QString TFinger::GetFTRSDKVersion()
{
    return ScannerLibrary::instance().versionText();
}

std::vector<std::uint8_t> TFinger::takeTemplate()
{
    std::vector<std::uint8_t> bytes;
    // Both the size and the pointer must be set; otherwise an empty vector is returned.
    if (m_template.dwSize > 0 && m_template.pData) {
        const auto* first = static_cast<const std::uint8_t*>(m_template.pData);
        bytes.assign(first, first + m_template.dwSize);
    }
    releaseData(m_template);
    return bytes;
}

void TFinger::ButEnrollClick()
{
    // Releases any earlier template before enrolling again.
    releaseData(m_template);
    ControlsDisable();
    // Only the fake-source result sets the flag; every other result, success or failure, clears
    // it.
    m_fakeFingerRefused = Enroll(m_template) == FTR_RETCODE_FAKE_SOURCE;
    ControlsEnable();
}

void TFinger::ButExitClick()
{
    close();
}

void TFinger::ControlsDisable()
{
    // Keeps the dialog from being closed while the enrollment runs; repaintLabels also drops user
    // input meanwhile.
    ButExit->setEnabled(false);
}

void TFinger::ControlsEnable()
{
    ButExit->setEnabled(true);
}

void TFinger::showText(const QString& text)
{
    LabelTextMessage->setText(text);
    // Repaints at once because the event loop does not run while the library holds the window
    // thread.
    LabelTextMessage->repaint();
}

void TFinger::warningBeep()
{
    m_sounds.exclamation();
}

void TFinger::showInformation(const QString& text, const QString& caption)
{
    QMessageBox::information(this, caption, text);
}

void TFinger::startProgress(int total)
{
    EnrollPB->setRange(0, total);
    EnrollPB->setValue(0);
    EnrollPB->show();
    LabelProgressText->show();
}

void TFinger::showProgress(int sample, const QString& text)
{
    EnrollPB->setValue(sample);
    LabelProgressText->setText(text);
    LabelProgressText->repaint();
}

void TFinger::showFrame(const std::uint8_t* bytes, int width, int height)
{
    if (m_frame.isNull()) {
        // Allocated once from the first frame; later frames must have the same size, since each
        // copy writes width x height bytes into it.
        m_frame = QImage(width, height, QImage::Format_Grayscale8);
    }
    for (int y = 0; y < height; ++y) {
        // Rows are copied one at a time because scanLine gives each row's own start in the image.
        std::copy_n(bytes + std::ptrdiff_t(y) * width, width, m_frame.scanLine(y));
    }
    ShowWnd->setPixmap(
        QPixmap::fromImage(m_frame.scaled(ShowWnd->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    ShowWnd->repaint();
}

bool TFinger::askFakeFinger()
{
    return TYesNoForm::askYesNo(QStringLiteral("Fake finger detected. Continue process?"), this);
}

// The window thread is inside the scanner library until the enrollment ends: paint and keep the
// window alive here, but take no input that could start another operation.
void TFinger::repaintLabels()
{
    LabelProgressText->repaint();
    LabelTextMessage->repaint();
    // Excluding user input keeps clicks from starting another operation while this one is still
    // inside the library.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
