#pragma once

#include "WorkEditTexts.h"

#include "store/Work.h"

#include <QString>

#include <cstdint>
#include <optional>

class quorvDatabase;

// Correcting one attendance record: its clock times and its two minute figures, taken as typed
// (the minutes are not recomputed). The record is read afresh and written, with a row of the
// corrections trail, in one unit of work.
class WorkCorrection
{
public:
    using Texts = WorkEditTexts;

    struct Outcome
    {
        bool saved = false;
        QString error;                             // the message to show when not saved
        WorkEditField field = WorkEditField::None; // the field the error is about, if any
        Work work;                                 // the record as saved
    };

    // Moves the stamp's clock time to the text's, keeping its local date; seconds 59 at minute 59,
    // else 0. False, and the stamp unchanged, when the text is no clock time (00:00 to 23:59).
    static bool applyTimeText(DateTime& stamp, const QString& text);
    static Texts textsOf(const Work& work);
    // The record, read in a unit of work of its own that ends before the editor is shown.
    static std::optional<Work> read(quorvDatabase& db, std::int64_t oid);
    // Whose record it is and which day: "員工" + number + name, and the entry date.
    static QString heading(quorvDatabase& db, const Work& work);
    // Writes what was typed over the record read afresh. A field whose text is as it was shown
    // keeps the record's own value: a punch made meanwhile, or the seconds of a stamp, stay.
    // editor: the employee who passed the login gate, if any.
    static Outcome save(quorvDatabase& db, std::int64_t oid, const Texts& shown, const Texts& typed,
                        std::optional<std::int64_t> editor = std::nullopt);

private:
    static std::optional<std::int16_t> minutes(const QString& text);
    static std::optional<int> number(const QString& text);
};
