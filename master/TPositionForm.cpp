/*
 * Builds the position editor dialog and moves a position between its widgets and a POsition
 * record, and its office hours between the grid table and an OfficeHourGrid. The constructor lays
 * out the name, rights, the two rate groups and the hour grid. It also wires the grid so that any
 * cell edit or mouse press sets hoursChanged. saveActionExecute checks the name, the lengths, the
 * grid (only when hoursChanged) and the eight rates, in that order, and accepts only when all
 * pass; the caller then reads record and hours and does the storing.
 */
#include "TPositionForm.h"

#include "gui/FormAction.h"
#include "gui/TYesNoForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Pixel widths of the heading column and of each day column; buildWorkingHour also sums them into
// the grid's minimum width.
constexpr int headingWidth = 70;
constexpr int dayWidth = 50;
// Largest rate accepted, the top of std::int16_t, so record can narrow each checked rate without
// loss.
constexpr int maxRate = 32767;

// Office-hour cells take at most four characters, HHMM.
class HhmmDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the default editor and, when it is a line edit, caps it at four characters; any other
    // editor comes back untouched.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(4);
        }
        return editor;
    }
};

QLineEdit* rateEdit(QWidget* parent, const char* objectName)
{
    // Every rate box starts at "0", so an untouched box reads as zero and passes ratesAreSound.
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaximumWidth(60);
    return edit;
}

QTableWidgetItem* headingItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Enabled but neither selectable nor editable, so heading cells cannot be typed over; the grey
    // background sets them apart from hour cells.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xd4, 0xd0, 0xc8));
    return item;
}

} // namespace

TPositionForm::TPositionForm(QWidget* owner)
    : EditorForm(owner), name(new QLineEdit(this)), description(new QLineEdit(this)),
      canEarlyLeave(new QCheckBox(QStringLiteral("可早退"), this)),
      permission(new QGroupBox(QStringLiteral("權限"), this)),
      punchRight(new QCheckBox(QStringLiteral("打卡"), permission)),
      settingsRight(new QCheckBox(QStringLiteral("設定"), permission)),
      earlyEnter(rateEdit(this, "earlyEnter")), earlyEnterAward(rateEdit(this, "earlyEnterAward")),
      lateLeave(rateEdit(this, "lateLeave")), lateLeaveAward(rateEdit(this, "lateLeaveAward")),
      lateEnter(rateEdit(this, "lateEnter")), lateEnterPunish(rateEdit(this, "lateEnterPunish")),
      earlyLeave(rateEdit(this, "earlyLeave")), earlyLeavePunish(rateEdit(this, "earlyLeavePunish")),
      workingHour(new QTableWidget(7, 8, this))
{
    setObjectName(QStringLiteral("TPositionForm"));
    setWindowTitle(QStringLiteral("職位"));
    name->setObjectName(QStringLiteral("name"));
    description->setObjectName(QStringLiteral("description"));
    canEarlyLeave->setObjectName(QStringLiteral("canEarlyLeave"));
    permission->setObjectName(QStringLiteral("permission"));
    // Punch right is on for a new position; setRecord overrides it from the stored bits.
    punchRight->setChecked(true);
    auto* rights = new QHBoxLayout(permission);
    rights->addWidget(punchRight);
    rights->addWidget(settingsRight);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral(" 職位名稱:"), this), 0, 0);
    top->addWidget(name, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("形容:"), this), 1, 0);
    top->addWidget(description, 1, 1);
    top->addWidget(canEarlyLeave, 2, 1);
    // The rights box spans rows 0 to 2 of the third column, beside the name, description and
    // switch.
    top->addWidget(permission, 0, 2, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FormAction::button(saveAction, this));
    buttons->addWidget(FormAction::button(exitAction, this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildRates());
    layout->addWidget(buildWorkingHour());
    layout->addLayout(buttons);

    // The name, the description and all eight rate boxes, in rateFields order, go to
    // checkNameOnEnter with the bad-name message.
    QList<QWidget*> checked{name, description};
    for (const RateField& field : rateFields()) {
        checked << field.edit;
    }
    checkNameOnEnter(name, checked, QStringLiteral("職位名稱錯誤."));
}

QList<TPositionForm::RateField> TPositionForm::rateFields() const
{
    // Pairs each rate box with its UTF-8 label; ratesAreSound walks this order, so the first bad
    // box in it is the one refused.
    return {{earlyEnter, "早到分鐘"},     {earlyEnterAward, "早到獎賞"}, {lateLeave, "遲退分鐘"},
            {lateLeaveAward, "遲退獎賞"}, {lateEnter, "遲到分鐘"},       {lateEnterPunish, "遲到處罰"},
            {earlyLeave, "早退分鐘"},     {earlyLeavePunish, "早退處罰"}};
}

QWidget* TPositionForm::buildRates()
{
    auto* rates = new QWidget(this);
    auto* layout = new QHBoxLayout(rates);
    layout->setContentsMargins(0, 0, 0, 0);
    // Builds one titled box of two rows; each words string must hold a '|', since parts[1] is
    // read. For "早到每|分鐘獎" the row reads: label "早到每", the minutes box, label "分鐘獎", the rate box.
    const auto group = [this](const QString& title, QLineEdit* a, QLineEdit* aRate, const QString& aWords,
                              QLineEdit* b, QLineEdit* bRate, const QString& bWords) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [minutes, rate, words] :
             {std::tuple{a, aRate, aWords}, std::tuple{b, bRate, bWords}}) {
            const QStringList parts = words.split(QLatin1Char('|'));
            grid->addWidget(new QLabel(parts[0], box), row, 0);
            grid->addWidget(minutes, row, 1);
            grid->addWidget(new QLabel(parts[1], box), row, 2);
            grid->addWidget(rate, row, 3);
            ++row;
        }
        return box;
    };
    layout->addWidget(group(QStringLiteral("早到遲退獎賞設定"), earlyEnter, earlyEnterAward,
                            QStringLiteral("早到每|分鐘獎"), lateLeave, lateLeaveAward,
                            QStringLiteral("遲退每|分鐘獎")));
    layout->addWidget(group(QStringLiteral("遲到早退處罰設定"), lateEnter, lateEnterPunish,
                            QStringLiteral("遲到每|分鐘罰"), earlyLeave, earlyLeavePunish,
                            QStringLiteral("早退每|分鐘罰")));
    return rates;
}

QWidget* TPositionForm::buildWorkingHour()
{
    auto* box = new QGroupBox(QStringLiteral("上班時間 (MMSS)"), this);
    auto* layout = new QVBoxLayout(box);
    workingHour->setObjectName(QStringLiteral("workingHour"));
    // Headers are hidden because row 0 and column 0 hold heading items of their own; hour cells
    // are rows 1..slotCount by columns 1..dayCount.
    workingHour->horizontalHeader()->hide();
    workingHour->verticalHeader()->hide();
    // Set on the whole table, so every cell editor is capped at four characters.
    workingHour->setItemDelegate(new HhmmDelegate(workingHour));
    QFont gridFont(QStringLiteral("Century Gothic"));
    gridFont.setPixelSize(13);
    workingHour->setFont(gridFont);
    workingHour->setColumnWidth(0, headingWidth);
    workingHour->setItem(0, 0, headingItem({}));
    for (int column = 1; column <= OfficeHourGrid::dayCount; ++column) {
        workingHour->setColumnWidth(column, dayWidth);
        workingHour->setItem(0, column, headingItem(OfficeHourGrid::dayHeading(column)));
    }
    // Every hour cell gets an item here; hours and setHours dereference item(row, column) for each
    // cell without a null check, so this fill must come first.
    for (int row = 1; row <= OfficeHourGrid::slotCount; ++row) {
        workingHour->setItem(row, 0, headingItem(OfficeHourGrid::slotHeading(row)));
        for (int column = 1; column <= OfficeHourGrid::dayCount; ++column) {
            workingHour->setItem(row, column, new QTableWidgetItem);
        }
    }
    // Heading column plus one dayWidth per day plus 4 pixels; with seven days that is 70 + 7 * 50
    // + 4 = 424.
    workingHour->setMinimumWidth(headingWidth + OfficeHourGrid::dayCount * dayWidth + 4);
    workingHour->setMinimumHeight(7 * workingHour->rowHeight(0) + 4);
    // Presses land on the viewport, not the table, so the filter goes there; eventFilter compares
    // against the same viewport.
    workingHour->viewport()->installEventFilter(this);
    // Any cell text change marks the grid as touched; setHours blocks this signal, so filling in
    // stored hours does not count.
    connect(workingHour, &QTableWidget::itemChanged, this, [this] { hoursChanged = true; });
    layout->addWidget(workingHour);
    return box;
}

POsition TPositionForm::record() const
{
    POsition position;
    position.name = name->text().toStdString();
    position.description = description->text().toStdString();
    position.canEarlyLeave = canEarlyLeave->isChecked();
    // Rights are kept as bit flags: both boxes checked gives Punch + Settings; setRecord reads
    // them back with bit tests.
    position.permission = std::int16_t((punchRight->isChecked() ? POsition::Punch : 0) +
                                       (settingsRight->isChecked() ? POsition::Settings : 0));
    // Non-numeric text gives 0 from toInt; once OK has been reached, ratesAreSound has kept each
    // value within 0..32767, which fits std::int16_t.
    const auto rate = [](const QLineEdit* edit) { return std::int16_t(edit->text().trimmed().toInt()); };
    position.earlyEnter = rate(earlyEnter);
    position.earlyEnterAward = rate(earlyEnterAward);
    position.lateLeave = rate(lateLeave);
    position.lateLeaveAward = rate(lateLeaveAward);
    position.lateEnter = rate(lateEnter);
    position.lateEnterPunish = rate(lateEnterPunish);
    position.earlyLeave = rate(earlyLeave);
    position.earlyLeavePunish = rate(earlyLeavePunish);
    return position;
}

void TPositionForm::setRecord(const POsition& position)
{
    name->setText(QString::fromStdString(position.name));
    description->setText(QString::fromStdString(position.description));
    canEarlyLeave->setChecked(position.canEarlyLeave);
    punchRight->setChecked((position.permission & POsition::Punch) != 0);
    settingsRight->setChecked((position.permission & POsition::Settings) != 0);
    earlyEnter->setText(QString::number(position.earlyEnter));
    earlyEnterAward->setText(QString::number(position.earlyEnterAward));
    lateLeave->setText(QString::number(position.lateLeave));
    lateLeaveAward->setText(QString::number(position.lateLeaveAward));
    lateEnter->setText(QString::number(position.lateEnter));
    lateEnterPunish->setText(QString::number(position.lateEnterPunish));
    earlyLeave->setText(QString::number(position.earlyLeave));
    earlyLeavePunish->setText(QString::number(position.earlyLeavePunish));
}

OfficeHourGrid TPositionForm::hours() const
{
    OfficeHourGrid grid;
    for (int row = 1; row <= OfficeHourGrid::slotCount; ++row) {
        for (int column = 1; column <= OfficeHourGrid::dayCount; ++column) {
            // setCell takes column then row, the reverse of the table's row-then-column order.
            grid.setCell(column, row, workingHour->item(row, column)->text());
        }
    }
    return grid;
}

void TPositionForm::setHours(const OfficeHourGrid& grid)
{
    // Blocks itemChanged while filling, so loading stored hours leaves hoursChanged false and an
    // untouched grid is neither validated nor rewritten on save.
    const QSignalBlocker quiet(workingHour);
    for (int row = 1; row <= OfficeHourGrid::slotCount; ++row) {
        for (int column = 1; column <= OfficeHourGrid::dayCount; ++column) {
            workingHour->item(row, column)->setText(grid.cell(column, row));
        }
    }
    // Repaints the grid after the fill done with signals blocked.
    workingHour->viewport()->update();
}

void TPositionForm::workingHourMouseDown(int row, int column, Qt::MouseButton button)
{
    // Set before anything else, so even a press outside the cells (row and column -1) counts as a
    // change.
    hoursChanged = true;
    OfficeHourGrid grid = hours();
    // copyForPress gets the pressed cell and whether the right button was used; the grid is
    // written back only when it reports a change.
    if (grid.copyForPress(row, column, button == Qt::RightButton)) {
        setHours(grid);
    }
}

bool TPositionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == workingHour->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press outside any cell gives an invalid index and is passed on as -1, -1.
        const QModelIndex index = workingHour->indexAt(press->position().toPoint());
        workingHourMouseDown(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1,
                             press->button());
    }
    // The press is only observed, never consumed, so the table still handles it after
    // workingHourMouseDown.
    return EditorForm::eventFilter(watched, event);
}

bool TPositionForm::ratesAreSound()
{
    for (const RateField& field : rateFields()) {
        bool isNumber = false;
        const int value = field.edit->text().trimmed().toInt(&isNumber);
        // Rejects non-numbers, negatives and values above maxRate: "40000" parses but fails, "-1"
        // fails, " 15 " passes after trimming.
        if (!isNumber || value < 0 || value > maxRate) {
            refuse(field.edit, QString::fromUtf8(field.label) + QStringLiteral("必須是0至32767的整數."));
            return false;
        }
    }
    return true;
}

void TPositionForm::saveActionExecute()
{
    // A name of only spaces counts as empty.
    if (name->text().trimmed().isEmpty()) {
        refuse(name, QStringLiteral("職位名稱錯誤."));
        return;
    }
    if (!lengthsFit({{name, "職位名稱", 20}, {description, "形容", 40}})) {
        return;
    }
    // The grid is validated only when touched; a non-empty fault text is shown and the dialog
    // stays open.
    if (hoursChanged) {
        const QString fault = hours().validate();
        if (!fault.isEmpty()) {
            TYesNoForm::showMessage(fault, this);
            return;
        }
    }
    if (!ratesAreSound()) {
        return;
    }
    // Reached only after every check has passed, which is what lets the caller rely on record and
    // hours.
    accept();
}
