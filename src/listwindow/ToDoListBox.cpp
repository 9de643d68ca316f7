// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/ToDoListBox.h"

#include "controls/QZContextualMenu.h"
#include "document/ItemRecord.h"
#include "document/RPreferences.h"
#include "framework/ContrastKit.h"
#include "framework/MemoryKit.h"
#include "framework/NumberKit.h"
#include "framework/ShownText.h"
#include "listwindow/InfoWindowLink.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString kFontSizeKey = QStringLiteral("todolistfontsize");
const QString kNewItemPrompt = QStringLiteral("New item... (click here)");

// Mac key characters for the keys that have no text of their own, as the owner expects them.
QString KeyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
        return QString(QChar(9));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        return event->text();
    }
}

}

int32_t ToDoListBox::OrderKeyOf(const HTMLTag& item, const QString& attribute)
{
    const qsizetype at = item.AttributeIndex(attribute);
    if (at < 0)
        return 0;
    // Most values are a few digits: read them as they are stored, without making a text.
    const HTMLTag::StoredText stored = item.StoredValueText(at);
    const qsizetype n = stored.size();
    if (n >= 1 && n <= 9) {
        int32_t value = 0;
        bool digits = true;
        for (qsizetype k = 0; k < n && digits; ++k) {
            const char16_t c =
                stored.text ? stored.text->at(k).unicode() : char16_t(uchar(stored.utf8[k]));
            digits = c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        if (digits)
            return value;
    }
    return NumberKit::IntVal(item.GetValue(attribute, QString()));
}

// ---------------------------------------------------------------------------------------------

const QString& ToDoListBox::StartTypingCharacters()
{
    static const QString set =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz1234567890!@#$%^&*()-_=+\\][';/.,|}{\":?><");
    return set;
}

bool ToDoListBox::IsStartTypingCharacter(QChar c)
{
    return StartTypingCharacters().contains(c, Qt::CaseInsensitive);
}

bool ToDoListBox::IsStartTypingKey(const QString& key)
{
    return key.size() == 1 && IsStartTypingCharacter(key.at(0));
}

ToDoListBox::ToDoListBox(QWidget* parent) : QZListBox(parent)
{
    // Reordering is our own press/move/release tracking.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The keyboard's row shows its own outline.
    SetFocusFrame(false);
    EditorAccessibleName = QStringLiteral("Item title");

    BindMenuHandler(QStringLiteral("ViewLargerFont"), [this] { return ViewLargerFont_Action(); });
    BindMenuHandler(QStringLiteral("ViewSmallerFont"), [this] { return ViewSmallerFont_Action(); });
    BindMenuHandler(QStringLiteral("ViewDefaultFont"), [this] { return ViewDefaultFont_Action(); });

    // The first rows, before the window has a document; the reload also sets the font and row
    // height.
    reload();
}

ToDoListBox::~ToDoListBox()
{
    Close();
}

// --- rows, reload and order -------------------------------------------------------------------

QString ToDoListBox::OrderingAttribute() const
{
    const int32_t label = ProvideSelectedLabel ? ProvideSelectedLabel() : 0;
    return ItemRecord::OrderingKey(label);
}

void ToDoListBox::reload()
{
    // One reload at a time across every list: a handler that asks for one mid-reload is ignored.
    static bool isReloading = false;
    if (isReloading)
        return;
    isReloading = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{isReloading};

    // A title or new item still being typed counts, as it would after a click elsewhere: the
    // rows it was typed into are about to go.
    EndEdit();

    mDrag.reset();
    mUndoText.clear();

    // The item to select again, once its new row is known.
    const HTMLTag::Ptr kept =
        mKeepSelection > 0 && isItemRow(ListIndex()) ? getObjectAtIndex(ListIndex()) : nullptr;
    qsizetype keptRow = -1;

    int32_t size =
        Preferences ? Preferences->GetNumber(kFontSizeKey, kDefaultFontSize) : kDefaultFontSize;
    // A size the font commands cannot reach comes from a damaged or foreign file.
    if (size < kMinFontSize || size > kMaxFontSize)
        size = kDefaultFontSize;
    applyFontSize(size, false);

    const int32_t n = std::max<int32_t>(0, ObjectNumberOfObjects ? ObjectNumberOfObjects() : 0);
    mRowsAsReloaded = true;
    // The rows are built once, in the owner's order, and then put in place: a long list
    // allocates (and faults in) its rows only once.
    std::vector<QZListBoxRow> rows;
    rows.reserve(size_t(n) + 1);
    MemoryKit::PrepareLargeBuffer(rows.data(), qsizetype(sizeof(QZListBoxRow)) * (n + 1));
    // The ordering attribute does not change within one sort, so it is asked for once and each
    // row's number is read once; ties keep the order the owner gave.
    const QString attribute = n > 1 ? OrderingAttribute() : QString();
    std::vector<int32_t> keys(size_t(n > 1 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        QZListBoxRow& row = rows.emplace_back();
        QString title;
        bool checked = false;
        HTMLTag::Ptr item = ObjectAtIndex ? ObjectAtIndex(i, title, checked) : nullptr;
        // A title the owner left unset is read from the record whenever the row shows it: the
        // row then holds no text at all.
        row.setMarks(true, checked, item && title.isNull());
        if (!title.isNull())
            row.cell(0).text = title;
        if (n > 1 && item)
            keys[size_t(i)] = OrderKeyOf(*item, attribute);
        if (kept && item == kept)
            keptRow = i;
        row.tag = QVariant::fromValue(std::move(item));
    }
    // The rows now stand as their numbers order them, whatever they are.
    mDrag.rowsReloaded(attribute);
    // Rows whose numbers are already in order (as after a drag) need no sort.
    const bool sorted = n <= 1 || std::is_sorted(keys.begin(), keys.end());
    if (!sorted) {
        std::vector<size_t> order(rows.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
        if (keptRow >= 0)
            keptRow = std::find(order.begin(), order.end(), size_t(keptRow)) - order.begin();
        // Row k takes the row order[k] held, following each cycle of the permutation.
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == i)
                continue;
            QZListBoxRow held = std::move(rows[i]);
            size_t at = i;
            while (order[at] != i) {
                const size_t from = order[at];
                rows[at] = std::move(rows[from]);
                order[at] = at;
                at = from;
            }
            rows[at] = std::move(held);
            order[at] = at;
        }
    }
    // The new-item row.
    rows.emplace_back();
    // The new rows come unselected; whatever follows the selection (the toolbar, Get Info)
    // must hear that it is gone, as after a click, except that the focus stays where it is
    // (the user may be typing a search). The info window keeps its item: a reload takes rows
    // away, not the item, which the user may be typing into.
    const bool hadSelection = selectionModel()->hasSelection();
    SetRows(std::move(rows));
    if (keptRow >= 0) {
        // Selected quietly, as the rows came: the focus and the info window stay as they are.
        const QModelIndex index = model()->index(int(keptRow), 0);
        {
            const QSignalBlocker quiet(selectionModel());
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
        scrollTo(index);
        viewport()->update();
        // A screen reader hears it all the same: the row it was on went with the old rows.
        AnnounceSelection(int(keptRow));
    }
    if (hadSelection)
        QZListBox::Event_Change();
}

void ToDoListBox::reloadKeepingSelection()
{
    const SelectionKept kept(this);
    reload();
}

ToDoListBox::SelectionKept::SelectionKept(ToDoListBox* list) : mList(list)
{
    if (mList)
        ++mList->mKeepSelection;
}

ToDoListBox::SelectionKept::~SelectionKept()
{
    if (mList)
        --mList->mKeepSelection;
}

void ToDoListBox::removeRecordRows(const QList<HTMLTag::Ptr>& records)
{
    // As at a reload: a title or new item still being typed counts first.
    EndEdit();
    mDrag.reset();
    mUndoText.clear();

    // The rows to go, found among the selected rows first (where a delete finds them).
    const int last = ListCount() - 1;
    std::vector<int> gone;
    QList<HTMLTag::Ptr> unfound;
    for (const HTMLTag::Ptr& record : records) {
        if (!record)
            continue;
        const int selected = ListIndex();
        if (isItemRow(selected) && getObjectAtIndex(selected) == record)
            gone.push_back(selected);
        else
            unfound.append(record);
    }
    if (!unfound.isEmpty()) {
        for (int i = 0; i < last; ++i) {
            if (unfound.contains(getObjectAtIndex(i)))
                gone.push_back(i);
        }
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());

    // The rows left come unselected, as after a reload, and the focus stays where it is.
    const bool hadSelection = selectionModel()->hasSelection();
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->clear();
    }
    // Runs of adjacent rows go in one step, the lowest run last; a screen reader hears each
    // row go, also when a reload follows.
    for (size_t end = gone.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && gone[begin - 1] == gone[begin] - 1)
            --begin;
        RemoveRows(gone[begin], gone[end - 1]);
        end = begin;
    }
    if (!mRowsAsReloaded) {
        // A tick or an edit since the last reload may have taken other rows out of the view.
        reload();
        if (hadSelection)
            QZListBox::Event_Change();
    } else {
        viewport()->update();
        if (hadSelection) {
            mInfo.pointInfoWindowAtSelection();
            QZListBox::Event_Change();
        }
    }
    // The reader was on a row that went.
    AnnounceKeyboard();
}

QString ToDoListBox::Event_CellText(int row, int) const
{
    const HTMLTag::Ptr tag = getObjectAtIndex(row);
    return tag ? ItemRecord(*tag).title() : QString();
}

QString ToDoListBox::Event_CellShownText(int row, int, qsizetype maxChars) const
{
    const HTMLTag::Ptr tag = getObjectAtIndex(row);
    return tag ? ItemRecord(*tag).titlePart(maxChars) : QString();
}

QString ToDoListBox::AccessibleText(int row) const
{
    return row == ListCount() - 1 ? NewItemAccessibleText() : QZListBox::AccessibleText(row);
}

QString ToDoListBox::NewItemAccessibleText()
{
    return QStringLiteral("New item: type to add an item");
}

QString ToDoListBox::AccessibleDescription(int row) const
{
    if (!isItemRow(row))
        return QString();
    const QString label = ObjectLabelName ? ObjectLabelName(getObjectAtIndex(row)) : QString();
    return label.isEmpty() ? QStringLiteral("No label") : QStringLiteral("Label: %1").arg(label);
}

void ToDoListBox::AccessibleToggle(int row)
{
    if (isItemRow(row) && CellHasCheckBox(row, 0))
        toggleCheck(row);
}

QMap<int32_t, HTMLTag::Ptr> ToDoListBox::getObjectStore() const
{
    QMap<int32_t, HTMLTag::Ptr> store;
    const int last = ListCount() - 1;
    for (int i = 0; i < last; ++i)
        store.insert(i, getObjectAtIndex(i));
    return store;
}

HTMLTag::Ptr ToDoListBox::getObjectAtIndex(int32_t row) const
{
    return RowTag(row).value<HTMLTag::Ptr>();
}

int32_t ToDoListBox::GetSelCount() const
{
    const int last = ListCount() - 1;
    int32_t count = 0;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (i.row() < last)
            ++count;
    return count;
}

QList<HTMLTag::Ptr> ToDoListBox::SelectedRecords() const
{
    QList<HTMLTag::Ptr> records;
    const int last = ListCount() - 1;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (i.row() < last) {
            if (const HTMLTag::Ptr tag = getObjectAtIndex(i.row()))
                records.append(tag);
        }
    }
    return records;
}

void ToDoListBox::markSelectedAsDeleted()
{
    for (const HTMLTag::Ptr& record : SelectedRecords())
        record->MarkAsDeleted = true;
}

bool ToDoListBox::isItemRow(int row) const
{
    return row >= 0 && row < ListCount() - 1;
}

void ToDoListBox::clearAllFocus()
{
    QWidget* f = QApplication::focusWidget();
    if (f && !(mKeyboardStays && f == this))
        f->clearFocus();
}

// --- editing ----------------------------------------------------------------------------------

void ToDoListBox::EditCell(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    // One editor at a time: an open one is committed first.
    EndEdit();
    if (row >= ListCount())
        return;
    // Opening the new-item row selects it, so the new item is numbered after the shown ones.
    if (row == ListCount() - 1 && ListIndex() != row)
        SetListIndex(row);
    QZListBox::EditCell(row, 0);
}

bool ToDoListBox::Event_CellKeyDown(int row, int, QKeyEvent* event)
{
    QLineEdit* line = ActiveCell();
    if (!line)
        return false;
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        line->selectAll();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The keyboard comes back to the list, on the row just renamed or made.
        const QScopedValueRollback stays(mKeyboardStays, true);
        CommitEdit(line);
        setFocus();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Abandoned: the row keeps its text and nothing is raised (a completed item is not
        // re-dated by a leftover edit).
        line->setText(row == ListCount() - 1 ? QString() : mUndoText);
        mUndoText.clear();
        CancelEdit(line);
        setFocus();
        SetListIndex(-1);
        return true;
    }
    if (key == Qt::Key_Tab) {
        CommitEdit(line);
        setFocus();
        QAction getInfo(QStringLiteral("Get Info..."), this);
        if (ContextualMenuAction)
            ContextualMenuAction(&getInfo);
        if (ProvideInfoWindow) {
            if (InfoWindowLink* info = ProvideInfoWindow())
                mInfo.openedOnMemo(info);
        }
        return true;
    }
    return false;
}

bool ToDoListBox::Event_CellAction(int row, int column, bool fromEdit)
{
    if (row < 0 || row >= ListCount())
        return false;
    // The owner first.
    if (QZListBox::Event_CellAction(row, column, fromEdit))
        return true;
    if (row >= ListCount())
        return false;
    const bool newItemRow = row == ListCount() - 1;
    // A tick, a title or a new item may take a row out of the view at the next reload.
    mRowsAsReloaded = false;
    if (!fromEdit) {
        if (newItemRow)
            return false;
        const HTMLTag::Ptr tag = getObjectAtIndex(row);
        const bool state = CellCheck(row);
        if (ObjectChangedToCheckedValue)
            ObjectChangedToCheckedValue(tag, state);
        RefreshInfoWindow();
        clearAllFocus();
        return true;
    }
    if (newItemRow) {
        commitNewItem(row);
        return true;
    }
    const HTMLTag::Ptr tag = getObjectAtIndex(row);
    const QString text = Cell(row);
    if (ObjectChangedToValue)
        ObjectChangedToValue(tag, text);
    // The rename has ended: a screen reader says the row's name now.
    if (getObjectAtIndex(row) == tag)
        AnnounceRowName(row);
    RefreshInfoWindow();
    mUndoText.clear();
    clearAllFocus();
    return true;
}

void ToDoListBox::toggleCheck(int row)
{
    // A click's tick clears the focus; the keyboard user keeps the list, and the row.
    const QScopedValueRollback stays(mKeyboardStays, true);
    SetCellCheck(row, 0, !CellCheck(row));
    Event_CellAction(row, 0, false);
    setFocus();
}

void ToDoListBox::commitNewItem(int row)
{
    const QString text = Cell(row);
    if (text.isEmpty())
        return;
    const HTMLTag::Ptr item = ObjectForNewValue ? ObjectForNewValue(text) : nullptr;
    // The owner may have reloaded meanwhile; the row must still be the new-item row.
    if (row != ListCount() - 1 || getObjectAtIndex(row))
        return;
    if (!item) {
        SetCell(row, 0, QString());
        return;
    }
    const int number = ListIndex();
    const QString attribute = OrderingAttribute();
    item->SetValue(attribute, QString::number(number));
    // The last row keeps the order only with a number larger than the one above.
    if (row > 0 && rowNumber(row - 1, attribute) >= number)
        mDrag.orderBroken();
    SetRowTag(row, QVariant::fromValue(item));
    SetCellCheck(row, 0, false);
    SetCellHasCheckBox(row, 0, true);
    AddRow(QString());
    // The row is the item now, no longer the new-item row.
    AnnounceRowName(row);
    // The selected row is an item's now, not the new-item row: what follows the selection
    // (the toolbar, the menus) must hear it, though the selected row number is the same.
    if (Selected(row))
        QZListBox::Event_Change();
}

// --- closing -------------------------------------------------------------------------------

void ToDoListBox::Close()
{
    // A drag under way ends here: no drop may move the records once they are being written.
    mDrag.reset();
    mInfo.Close();
}

void ToDoListBox::Event_Change()
{
    // The focus outline shows only while no row is selected.
    viewport()->update(CellRect(0, 0));
    RefreshInfoWindow();
    QZListBox::Event_Change();
}

// --- font size --------------------------------------------------------------------------------

void ToDoListBox::applyFontSize(int size, bool store)
{
    mTextSize = size;
    if (store && Preferences)
        Preferences->SetNumber(kFontSizeKey, size);
    QFont f = font();
    f.setPixelSize(std::max(1, size));
    setFont(f);
    // Small sizes would cut the check box off: the row is never lower than the box.
    SetDefaultRowHeight(std::max(size + 6, CheckBoxRowHeight()));
}

void ToDoListBox::incrementFontSize()
{
    applyFontSize(std::min(mTextSize + 1, kMaxFontSize), true);
}

void ToDoListBox::decrementFontSize()
{
    applyFontSize(std::max(mTextSize - 1, kMinFontSize), true);
}

void ToDoListBox::makeFontSizeDefault()
{
    applyFontSize(kMenuDefaultFontSize, true);
}

bool ToDoListBox::ViewLargerFont_Action()
{
    incrementFontSize();
    return true;
}

bool ToDoListBox::ViewSmallerFont_Action()
{
    decrementFontSize();
    return true;
}

bool ToDoListBox::ViewDefaultFont_Action()
{
    makeFontSizeDefault();
    return true;
}

// --- keys -------------------------------------------------------------------------------------

void ToDoListBox::keyboardSearch(const QString&)
{
    // Typed characters start a new item instead.
}

void ToDoListBox::keyPressEvent(QKeyEvent* event)
{
    if (state() == QAbstractItemView::EditingState) {
        QZListBox::keyPressEvent(event);
        return;
    }
    const QString key = KeyText(event);
    mKeyModifiers = event->modifiers();
    if (!key.isEmpty() && KeyDown && KeyDown(key)) {
        mKeyModifiers = {};
        event->accept();
        return;
    }
    mKeyModifiers = {};
    // Alt+letter belongs to the menu bar's mnemonics: it never starts an item.
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    // Space ticks the selected item as a click on its box does; it never starts an item.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::ControlModifier)) {
        if (isItemRow(ListIndex()))
            toggleCheck(ListIndex());
        event->accept();
        return;
    }
    // Shift+F10 is the Menu key of keyboards without one.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint global = QCursor::pos();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, viewport()->mapFromGlobal(global),
                                    global, event->modifiers());
        contextMenuEvent(&menuEvent);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return) {
        EditCell(ListCount() - 1);
        event->accept();
        return;
    }
    // One row at a time: the moves select the row they reach, also the row that has the
    // keyboard without being selected.
    if (!command) {
        CursorAction move = MoveHome;
        bool moves = true;
        switch (event->key()) {
        case Qt::Key_Home:
            move = MoveHome;
            break;
        case Qt::Key_End:
            move = MoveEnd;
            break;
        case Qt::Key_Up:
            move = MoveUp;
            break;
        case Qt::Key_Down:
            move = MoveDown;
            break;
        default:
            moves = false;
            break;
        }
        if (moves) {
            const QModelIndex target = moveCursor(move, event->modifiers());
            if (target.isValid()) {
                SetListIndex(target.row());
                scrollTo(target);
            }
            event->accept();
            return;
        }
    }
    if (!command && IsStartTypingKey(key)) {
        EditCell(ListCount() - 1);
        if (QLineEdit* line = ActiveCell()) {
            line->setText(key);
            line->setCursorPosition(1);
        }
        event->accept();
        return;
    }
    QZListBox::keyPressEvent(event);
}

QModelIndex ToDoListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int count = ListCount();
    if (count == 0)
        return {};
    // The last item; the new-item row when there is none.
    const int lastItem = std::max(0, count - 2);
    const int selected = ListIndex();
    switch (cursorAction) {
    case MoveHome:
        return model()->index(0, 0);
    case MoveEnd:
        return model()->index(lastItem, 0);
    case MoveDown:
    case MoveNext:
        return model()->index(selected < 0 ? 0 : std::min(selected + 1, count - 1), 0);
    case MoveUp:
    case MovePrevious:
        return model()->index(selected < 0 ? lastItem : std::max(selected - 1, 0), 0);
    default:
        return QZListBox::moveCursor(cursorAction, modifiers);
    }
}

int ToDoListBox::KeyboardRow() const
{
    if (!hasFocus() || ListCount() == 0 || selectionModel()->hasSelection())
        return -1;
    return 0;
}

void ToDoListBox::paintKeyboardRow()
{
    const int row = KeyboardRow();
    if (row < 0)
        return;
    const QRect cell = CellRect(row, 0);
    if (!viewport()->rect().intersects(cell))
        return;
    // Drawn whatever the style: some styles draw a focus frame only after Tab.
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(125, 125, 125), 1, Qt::DotLine));
    painter.drawRect(cell.adjusted(1, 1, -2, -2));
}

void ToDoListBox::focusInEvent(QFocusEvent* event)
{
    QZListBox::focusInEvent(event);
    viewport()->update(CellRect(0, 0));
}

void ToDoListBox::focusOutEvent(QFocusEvent* event)
{
    QZListBox::focusOutEvent(event);
    viewport()->update(CellRect(0, 0));
}

// --- mouse: ticks, drag, row under the mouse ------------------------------------------------

void ToDoListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = RowAt(pos);
    mDrag.press(pos, row, event->button() == Qt::LeftButton);
    QZListBox::mousePressEvent(event);
    // A click on the new-item row starts a new item.
    if (event->button() == Qt::LeftButton && row >= 0 && row == ListCount() - 1)
        EditCell(row);
}

void ToDoListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    int row = RowAt(QPoint(1, pos.y()));
    if (row < 0)
        row = pos.y() < 0 ? -1 : ListCount();
    if (row != mLastMouseOver) {
        if (isItemRow(row)) {
            if (MouseOver)
                MouseOver(getObjectAtIndex(row));
        } else {
            setToolTip(QString());
        }
        mLastMouseOver = row;
    }

    if (mDrag.move(pos, event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QZListBox::mouseMoveEvent(event);
}

void ToDoListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (mDrag.release(event->position().toPoint(), event->button() == Qt::LeftButton)) {
        event->accept();
        return;
    }
    // The list box ticks a check box pressed and released on.
    QZListBox::mouseReleaseEvent(event);
}

void ToDoListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = ListIndex();
    // Only a double click on the selected row edits it; anywhere else it does nothing.
    if (event->button() != Qt::LeftButton || row < 0 || row >= ListCount() || RowAt(pos) != row)
        return;
    // The second click of a double click on a check box is another click on it.
    if (isItemRow(row) && IsOnCheckBox(row, 0, pos)) {
        mousePressEvent(event);
        return;
    }
    mUndoText = Cell(row);
    EditCell(row);
    if (QLineEdit* line = ActiveCell())
        line->selectAll();
}

bool ToDoListBox::Event_CellBackgroundPaint(QPainter& g, int, int, const QRect& cell)
{
    // No selection highlight: the selection shows only as an outline.
    g.fillRect(cell, Qt::white);
    return true;
}

bool ToDoListBox::Event_CellTextPaint(QPainter& g, int row, int, const QRect& surface)
{
    const QFontMetrics fm(font());
    const int x = surface.left() + 1;
    const int y = surface.top() + (surface.height() - fm.height()) / 2 + fm.ascent();
    const int corner = TextSize() + 2;

    if (row == ListCount() - 1) {
        g.setPen(QColor(150, 150, 150));
        g.drawText(QPoint(x, y), kNewItemPrompt);
        return true;
    }

    // The title starts 10 into its bar, which ends 10 past it: a title wider than that room
    // ends with "…", and only what shows of it is laid out.
    const int room = surface.right() + 1 - (x + 10) - 10;
    const QString text = ShownText::Elided(fm, ShownCell(row), room);
    const HTMLTag::Ptr tag = getObjectAtIndex(row);
    bool useColor = false;
    QColor color(Qt::black);
    if (tag && ObjectColorForText)
        color = ObjectColorForText(tag, useColor);
    const int width = int(fm.horizontalAdvance(text)) + 10 + 10;
    const QRectF bar(surface.left() + 1, surface.top() + 1, width, surface.height() - 2);
    g.setRenderHint(QPainter::Antialiasing, true);
    if (useColor) {
        g.setPen(Qt::NoPen);
        g.setBrush(color);
        g.drawRoundedRect(bar, corner / 2.0, corner / 2.0);
    }
    const bool selected = Selected(row);
    const bool dragged = !selected && row == mDrag.draggedRow();
    if (selected || dragged) {
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(selected ? QColor(50, 50, 50) : QColor(125, 125, 125), 2));
        g.drawRoundedRect(bar, corner / 2.0, corner / 2.0);
    }
    g.setRenderHint(QPainter::Antialiasing, false);
    // Black where it reads on the bar; a dark label's title is drawn light instead.
    g.setPen(useColor ? ContrastKit::ReadableOn(color, Qt::black) : QColor(Qt::black));
    g.drawText(QPoint(x + 10, y), text);
    return true;
}

void ToDoListBox::paintEvent(QPaintEvent* event)
{
    QZListBox::paintEvent(event);
    paintKeyboardRow();
    mDrag.paintDropLine();
}

void ToDoListBox::leaveEvent(QEvent* event)
{
    mLastMouseOver = -1;
    QZListBox::leaveEvent(event);
}

int32_t ToDoListBox::rowNumber(int row, const QString& attribute) const
{
    const HTMLTag::Ptr tag = getObjectAtIndex(row);
    return tag ? OrderKeyOf(*tag, attribute) : 0;
}

QPoint ToDoListBox::contextMenuPosition(const QContextMenuEvent* event) const
{
    // The Menu key reports where the mouse pointer happens to be; the menu acts on the selected
    // row, so it opens there, just below the start of the row's text, and without one at the
    // list's top-left.
    if (event->reason() != QContextMenuEvent::Keyboard)
        return event->globalPos();
    const int row = ListIndex() >= 0 ? ListIndex() : KeyboardRow();
    if (row >= 0) {
        const QRect cell = CellRect(row, 0);
        if (viewport()->rect().intersects(cell))
            return viewport()->mapToGlobal(QPoint(cell.left() + cell.height(), cell.bottom()));
    }
    return viewport()->mapToGlobal(QPoint(0, 0));
}

void ToDoListBox::contextMenuEvent(QContextMenuEvent* event)
{
    const int keyboardRow = ListIndex() >= 0 ? ListIndex() : KeyboardRow();
    if (event->reason() == QContextMenuEvent::Keyboard && keyboardRow >= 0)
        scrollTo(model()->index(keyboardRow, 0));
    const QPoint global = contextMenuPosition(event);
    const QPoint pos = viewport()->mapFromGlobal(global);
    QMenu menu(this);
    if (ConstructContextualMenu)
        ConstructContextualMenu(&menu, pos.x(), pos.y());
    if (menu.actions().isEmpty())
        return;
    if (event->reason() == QContextMenuEvent::Keyboard)
        QZContextualMenu::StartOnFirstEntry(&menu);
    QAction* chosen = menu.exec(global);
    if (chosen && ContextualMenuAction)
        ContextualMenuAction(chosen);
}
