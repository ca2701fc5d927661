#pragma once

#include <QStringList>

// Answers the message and question dialogs while it lives, recording their texts; questions get
// `answer`, which a test may change on the way.
class DialogRecorder
{
public:
    explicit DialogRecorder(bool initialAnswer = true);
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    QStringList texts;
    bool answer;
};
