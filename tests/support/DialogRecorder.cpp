/*
 * Installs a hook that records each dialog text and returns `answer` as it is at that moment; the
 * destructor removes it.
 */
#include "DialogRecorder.h"

#include "gui/TYesNoForm.h"

DialogRecorder::DialogRecorder(bool initialAnswer) : answer(initialAnswer)
{
    TYesNoForm::setHook([this](const QString& text, bool) {
        texts.append(text);
        return this->answer;
    });
}

DialogRecorder::~DialogRecorder()
{
    TYesNoForm::setHook({});
}
