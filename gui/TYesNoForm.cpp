/*
 * Builds a fixed-size dialog with a bold, centred message and a yes and a no button. Each button
 * is wired to an action with its own key, F4 and Esc, so a click and a key both accept or reject
 * the dialog. The static showMessage and askYesNo build one on the stack and run it. When a
 * process-wide hook is set, the hook gets the text and a question flag instead, and no dialog
 * appears. makeMessageOnly turns the pair into one centred button.
 */
#include "TYesNoForm.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace {

TYesNoForm::Hook& hook()
{
    static TYesNoForm::Hook instance;
    return instance;
}

constexpr int dialogWidth = 490;
constexpr int dialogHeight = 190;
constexpr int buttonTop = 140;
constexpr int buttonWidth = 90;
constexpr int buttonHeight = 32;

} // namespace

TYesNoForm::TYesNoForm(QWidget* owner)
    : QDialog(owner), msg(new QLabel(this)), YesButton(new QPushButton(this)),
      NoButton(new QPushButton(this)), YesAction(new QAction(QStringLiteral("是 F4"), this)),
      NoAction(new QAction(QStringLiteral("否 Esc"), this))
{
    setObjectName(QStringLiteral("TYesNoForm"));
    setWindowTitle(QStringLiteral("信息"));
    setFixedSize(dialogWidth, dialogHeight);

    msg->setObjectName(QStringLiteral("msg"));
    // The label spans the width less 20 pixels on each side and ends 15 pixels above the buttons:
    // 450 x 110 at (20, 15).
    msg->setGeometry(20, 15, dialogWidth - 40, buttonTop - 30);
    msg->setAlignment(Qt::AlignCenter);
    msg->setWordWrap(true);
    QFont bold = msg->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    msg->setFont(bold);

    YesAction->setObjectName(QStringLiteral("YesAction"));
    YesAction->setShortcut(Qt::Key_F4);
    NoAction->setObjectName(QStringLiteral("NoAction"));
    NoAction->setShortcut(Qt::Key_Escape);
    addAction(YesAction);
    addAction(NoAction);
    connect(YesAction, &QAction::triggered, this, &TYesNoForm::YesActionExecute);
    connect(NoAction, &QAction::triggered, this, &TYesNoForm::NoActionExecute);

    YesButton->setObjectName(QStringLiteral("YesButton"));
    YesButton->setText(YesAction->text());
    YesButton->setGeometry(140, buttonTop, buttonWidth, buttonHeight);
    // Buttons trigger the actions rather than calling the slots, so a key and a click take one
    // path.
    connect(YesButton, &QPushButton::clicked, YesAction, &QAction::trigger);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setText(NoAction->text());
    NoButton->setGeometry(260, buttonTop, buttonWidth, buttonHeight);
    connect(NoButton, &QPushButton::clicked, NoAction, &QAction::trigger);
}

void TYesNoForm::setText(const QString& text)
{
    msg->setText(text);
}

void TYesNoForm::makeMessageOnly()
{
    NoButton->hide();
    YesButton->setText(QStringLiteral("確定"));
    // x 200 centres the 90-pixel button in the 490-wide dialog: (490 - 90) / 2 = 200.
    YesButton->move(200, buttonTop);
}

void TYesNoForm::YesActionExecute()
{
    accept();
}

void TYesNoForm::NoActionExecute()
{
    reject();
}

void TYesNoForm::showMessage(const QString& text, QWidget* owner)
{
    if (hook()) {
        // For a message, the hook's return value is ignored.
        hook()(text, false);
        return;
    }
    TYesNoForm dialog(owner);
    dialog.setText(text);
    dialog.makeMessageOnly();
    dialog.exec();
}

bool TYesNoForm::askYesNo(const QString& text, QWidget* owner)
{
    if (hook()) {
        return hook()(text, true);
    }
    TYesNoForm dialog(owner);
    dialog.setText(text);
    return dialog.exec() == QDialog::Accepted;
}

bool TYesNoForm::askYesNo(const QString& text, QWidget* owner, const QString& yesCaption,
                          const QString& noCaption)
{
    if (hook()) {
        return hook()(text, true);
    }
    TYesNoForm dialog(owner);
    dialog.setText(text);
    // Only the button captions change; the F4 and Esc actions keep their own texts.
    dialog.YesButton->setText(yesCaption);
    dialog.NoButton->setText(noCaption);
    return dialog.exec() == QDialog::Accepted;
}

void TYesNoForm::setHook(Hook newHook)
{
    hook() = std::move(newHook);
}
