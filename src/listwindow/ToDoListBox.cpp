#include "listwindow/ToDoListBox.h"

#include "document/RPreferences.h"
#include "framework/NumberKit.h"
#include "framework/Platform.h"
#include "listwindow/InfoWindowLink.h"
#include "listwindow/ListWindowHooks.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString kFontSizeKey = QStringLiteral("todolistfontsize");
const QString kNewItemPrompt = QStringLiteral("New item... (click here)");

// One list row: an item row (check box, tag = its record) or the new-item row.
struct ToDoRow {
    QString text;
    bool checked = false;
    bool checkBox = false;
    HTMLTag::Ptr tag;
};

// Mac key characters for the keys that have no text of their own, as the owner expects them.
QString KeyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Tab: return QString(QChar(9));
    case Qt::Key_Return: return QString(QChar(13));
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Delete: return QString(QChar(127));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    case Qt::Key_PageUp: return QString(QChar(11));
    case Qt::Key_PageDown: return QString(QChar(12));
    default: return event->text();
    }
}

}

// The rows of the list. Edits and ticks come back through setData, and the role tells them
// apart: EditRole is a committed text, CheckStateRole a tick.
class ToDoListModel : public QAbstractListModel {
public:
    explicit ToDoListModel(ToDoListBox* list) : QAbstractListModel(list), mList(list) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(mRows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(mRows.size()))
            return {};
        const ToDoRow& r = mRows[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return r.text;
        case Qt::CheckStateRole:
            if (r.checkBox)
                return r.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.row() >= int(mRows.size()))
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        if (mRows[size_t(index.row())].checkBox)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.row() >= int(mRows.size()))
            return false;
        const int row = index.row();
        ToDoRow& r = mRows[size_t(row)];
        if (role == Qt::EditRole) {
            r.text = value.toString();
            emit dataChanged(index, index);
            mList->noteTextCommitted(row);
            return true;
        }
        if (role == Qt::CheckStateRole && r.checkBox) {
            r.checked = value.toInt() == Qt::Checked;
            emit dataChanged(index, index);
            mList->checkChanged(row);
            return true;
        }
        return false;
    }

    void resetRows(std::vector<ToDoRow>&& rows)
    {
        beginResetModel();
        mRows = std::move(rows);
        endResetModel();
    }

    void appendRow(ToDoRow row)
    {
        const int n = int(mRows.size());
        beginInsertRows(QModelIndex(), n, n);
        mRows.push_back(std::move(row));
        endInsertRows();
    }

    // Moves row src so that it ends at index dst.
    void moveRowTo(int src, int dst)
    {
        if (src == dst)
            return;
        if (!beginMoveRows(QModelIndex(), src, src, QModelIndex(), src < dst ? dst + 1 : dst))
            return;
        ToDoRow moved = std::move(mRows[size_t(src)]);
        mRows.erase(mRows.begin() + src);
        mRows.insert(mRows.begin() + dst, std::move(moved));
        endMoveRows();
    }

    void rowChanged(int row)
    {
        const QModelIndex i = index(row);
        emit dataChanged(i, i);
    }

    std::vector<ToDoRow> mRows;

private:
    ToDoListBox* mList;
};

// Paints the rows and hosts the in-place editor. The list sees the editor's keys before the
// delegate's own handling does.
class ToDoListDelegate : public QStyledItemDelegate {
public:
    explicit ToDoListDelegate(ToDoListBox* list) : QStyledItemDelegate(list), mList(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setFont(mList->font());
        mEditor = editor;
        return editor;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        editor->setGeometry(textRect(option, index));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), mList->DefaultRowHeight());
    }

    // Ticks are the list's own mouse handling; keys never tick.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }

    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        return styleOf(option)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                               option.widget);
    }

    QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        QRect r = styleOf(option)->subElementRect(QStyle::SE_ItemViewItemText, &opt, option.widget);
        r.setTop(option.rect.top());
        r.setBottom(option.rect.bottom());
        return r;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& rows = mList->mModel->mRows;
        const int row = index.row();
        if (row < 0 || row >= int(rows.size()))
            return;
        const ToDoRow& r = rows[size_t(row)];
        painter->save();
        // No selection highlight: the selection shows only as an outline.
        painter->fillRect(option.rect, Qt::white);

        if (r.checkBox) {
            QStyleOptionViewItem copt(option);
            initStyleOption(&copt, index);
            copt.rect = checkRect(option, index);
            copt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
            copt.state |= r.checked ? QStyle::State_On : QStyle::State_Off;
            styleOf(option)->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &copt, painter,
                                           option.widget);
        }

        const QRect surface = textRect(option, index);
        painter->setClipRect(surface);
        painter->setFont(mList->font());
        const QFontMetrics fm(mList->font());
        const int x = surface.left() + 1;
        const int y = surface.top() + (surface.height() - fm.height()) / 2 + fm.ascent();
        const int corner = mList->TextSize() + 2;

        if (row == int(rows.size()) - 1) {
            painter->setPen(QColor(150, 150, 150));
            painter->drawText(QPoint(x, y), kNewItemPrompt);
            painter->restore();
            return;
        }

        bool useColor = false;
        QColor color(Qt::black);
        if (r.tag && mList->ObjectColorForText)
            color = mList->ObjectColorForText(r.tag, useColor);
        const int width = int(fm.horizontalAdvance(r.text)) + 10 + 10;
        const QRectF bar(surface.left() + 1, surface.top() + 1, width, surface.height() - 2);
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (useColor) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawRoundedRect(bar, corner / 2.0, corner / 2.0);
        }
        const bool selected = option.state & QStyle::State_Selected;
        const bool dragged = !selected && row == mList->mMouseDownRow;
        if (selected || dragged) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(selected ? QColor(50, 50, 50) : QColor(125, 125, 125), 2));
            painter->drawRoundedRect(bar, corner / 2.0, corner / 2.0);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::black);
        painter->drawText(QPoint(x + 10, y), r.text);
        painter->restore();
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor && mList->CellKeyDown(editor, static_cast<QKeyEvent*>(event)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    mutable QPointer<QLineEdit> mEditor;

private:
    static QStyle* styleOf(const QStyleOptionViewItem& option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }

    ToDoListBox* mList;
};

// ---------------------------------------------------------------------------------------------

const QString& ToDoListBox::StartTypingCharacters()
{
    static const QString set = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyz1234567890!@#$%^&*()-_=+\\][';/.,|}{\":?><");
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

ToDoListBox::ToDoListBox(QWidget* parent)
    : QListView(parent)
    , mModel(new ToDoListModel(this))
    , mDelegate(new ToDoListDelegate(this))
{
    setModel(mModel);
    setItemDelegate(mDelegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // We open the editor ourselves, on our own keys.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Reordering is our own press/move/release tracking.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // A drag held near the top or bottom edge scrolls the rows, so that any place can be reached.
    mDragScrollTimer = new QTimer(this);
    mDragScrollTimer->setInterval(50);
    connect(mDragScrollTimer, &QTimer::timeout, this, [this] {
        const int h = viewport()->height();
        const int step = mDragPos.y() < mRowHeight ? -1 : mDragPos.y() > h - mRowHeight ? 1 : 0;
        if (step == 0 || mMouseDownRow < 0) {
            mDragScrollTimer->stop();
            return;
        }
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
        mDropRow = dropRowAt(mDragPos);
        viewport()->update();
    });

    BindMenuHandler(QStringLiteral("ViewLargerFont"), [this] { return _ViewLargerFont_Action(); });
    BindMenuHandler(QStringLiteral("ViewSmallerFont"), [this] { return _ViewSmallerFont_Action(); });
    BindMenuHandler(QStringLiteral("ViewDefaultFont"), [this] { return _ViewDefaultFont_Action(); });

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
    return label == 0 ? QStringLiteral("priority") : QStringLiteral("locpriority");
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

    mMouseDownRow = -1;
    mPressRow = -1;
    stopDragTracking();
    mEditKind = EditKind::None;
    mEditRow = -1;
    mCommittedRow = -1;
    mUndoText.clear();

    int32_t size = Preferences ? Preferences->GetNumber(kFontSizeKey, kDefaultFontSize) : kDefaultFontSize;
    if (size < 1)
        size = kDefaultFontSize;
    applyFontSize(size, false);

    const int32_t n = std::max<int32_t>(0, ObjectNumberOfObjects ? ObjectNumberOfObjects() : 0);
    std::vector<ToDoRow> rows;
    rows.reserve(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
        ToDoRow r;
        r.checkBox = true;
        if (ObjectAtIndex)
            r.tag = ObjectAtIndex(i, r.text, r.checked);
        rows.push_back(std::move(r));
    }

    // The ordering attribute does not change within one sort, so it is asked for once and each
    // row's number is read once; ties keep the order the owner gave.
    if (n > 1) {
        const QString attribute = OrderingAttribute();
        std::vector<int32_t> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keys[i] = rows[i].tag ? NumberKit::IntVal(rows[i].tag->GetValue(attribute, QString())) : 0;
        std::vector<size_t> order(rows.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
        std::vector<ToDoRow> sorted;
        sorted.reserve(rows.size() + 1);
        for (size_t i : order)
            sorted.push_back(std::move(rows[i]));
        rows = std::move(sorted);
    }

    rows.push_back(ToDoRow{});
    mModel->resetRows(std::move(rows));
}

QMap<int32_t, HTMLTag::Ptr> ToDoListBox::getObjectStore() const
{
    QMap<int32_t, HTMLTag::Ptr> store;
    const int last = ListCount() - 1;
    for (int i = 0; i < last; ++i)
        store.insert(i, mModel->mRows[size_t(i)].tag);
    return store;
}

HTMLTag::Ptr ToDoListBox::getObjectAtIndex(int32_t row) const
{
    if (row < 0 || row >= ListCount())
        return nullptr;
    return mModel->mRows[size_t(row)].tag;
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

void ToDoListBox::markSelectedAsDeleted()
{
    const int last = ListCount() - 1;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) {
        if (i.row() < last) {
            if (const HTMLTag::Ptr& tag = mModel->mRows[size_t(i.row())].tag)
                tag->MarkAsDeleted = true;
        }
    }
}

// --- list box surface -------------------------------------------------------------------------

int ToDoListBox::ListCount() const
{
    return int(mModel->mRows.size());
}

int ToDoListBox::ListIndex() const
{
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

void ToDoListBox::SetListIndex(int row)
{
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(mModel->index(row), QItemSelectionModel::ClearAndSelect);
}

bool ToDoListBox::Selected(int row) const
{
    return row >= 0 && row < ListCount() && selectionModel()->isSelected(mModel->index(row));
}

QString ToDoListBox::Cell(int row) const
{
    return row >= 0 && row < ListCount() ? mModel->mRows[size_t(row)].text : QString();
}

bool ToDoListBox::CellCheck(int row) const
{
    return row >= 0 && row < ListCount() && mModel->mRows[size_t(row)].checked;
}

bool ToDoListBox::IsEditing() const
{
    return mEditKind != EditKind::None && mDelegate->mEditor;
}

QWidget* ToDoListBox::ActiveEditor() const
{
    return IsEditing() ? mDelegate->mEditor.data() : nullptr;
}

bool ToDoListBox::isItemRow(int row) const
{
    return row >= 0 && row < ListCount() - 1;
}

int ToDoListBox::rowAt(const QPoint& pos) const
{
    const QModelIndex i = indexAt(pos);
    return i.isValid() ? i.row() : -1;
}

bool ToDoListBox::isOnCheckBox(int row, const QPoint& pos) const
{
    const QModelIndex index = mModel->index(row);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return mDelegate->checkRect(option, index).contains(pos);
}

void ToDoListBox::clearAllFocus()
{
    if (QWidget* f = QApplication::focusWidget())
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
    const bool newItemRow = row == ListCount() - 1;
    // Opening the new-item row selects it, so the new item is numbered after the shown ones.
    if (newItemRow && ListIndex() != row)
        SetListIndex(row);
    mEditKind = newItemRow ? EditKind::NewItem : EditKind::Title;
    mEditRow = row;
    mCommittedRow = -1;
    const QModelIndex index = mModel->index(row);
    scrollTo(index);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr)) {
        mEditKind = EditKind::None;
        mEditRow = -1;
        return;
    }
    if (QWidget* editor = mDelegate->mEditor)
        editor->setFocus();
}

void ToDoListBox::EndEdit()
{
    if (QWidget* open = ActiveEditor()) {
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

bool ToDoListBox::CellKeyDown(QWidget* editor, QKeyEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        if (line)
            line->selectAll();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (key == Qt::Key_Enter)
            setFocus();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Abandoned: the row keeps its text and nothing is raised (a completed item is not
        // re-dated by a leftover edit).
        if (line)
            line->setText(mEditKind == EditKind::Title ? mUndoText : QString());
        mUndoText.clear();
        mCommittedRow = -1;
        mEditKind = EditKind::None;
        mEditRow = -1;
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        setFocus();
        SetListIndex(-1);
        return true;
    }
    if (key == Qt::Key_Tab) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus();
        QAction getInfo(QStringLiteral("Get Info..."), this);
        if (ContextualMenuAction)
            ContextualMenuAction(&getInfo);
        if (const auto& infoWindow = ListWindowHooks::Installed().InfoWindow) {
            if (InfoWindowLink* info = infoWindow())
                info->setMemoFieldForEditing();
        }
        return true;
    }
    return false;
}

void ToDoListBox::noteTextCommitted(int row)
{
    // Acted on once the editor has closed (closeEditor).
    mCommittedRow = row;
}

void ToDoListBox::checkChanged(int row)
{
    runCellAction(row, false);
}

void ToDoListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QListView::closeEditor(editor, hint);
    if (mDelegate->mEditor == editor)
        mDelegate->mEditor = nullptr;
    const int row = mCommittedRow;
    const bool wasEdit = mEditKind != EditKind::None;
    mCommittedRow = -1;
    mEditKind = EditKind::None;
    mEditRow = -1;
    if (row >= 0 && wasEdit)
        runCellAction(row, true);
}

void ToDoListBox::runCellAction(int row, bool textCommit)
{
    if (row < 0 || row >= ListCount())
        return;
    if (CellAction && CellAction(row, 0))
        return;
    if (row >= ListCount())
        return;
    const bool newItemRow = row == ListCount() - 1;
    if (!textCommit) {
        if (newItemRow)
            return;
        const ToDoRow& r = mModel->mRows[size_t(row)];
        const HTMLTag::Ptr tag = r.tag;
        const bool state = r.checked;
        if (ObjectChangedToCheckedValue)
            ObjectChangedToCheckedValue(tag, state);
        RefreshInfoWindow();
        clearAllFocus();
        return;
    }
    if (newItemRow) {
        commitNewItem(row);
        return;
    }
    const HTMLTag::Ptr tag = mModel->mRows[size_t(row)].tag;
    const QString text = mModel->mRows[size_t(row)].text;
    if (ObjectChangedToValue)
        ObjectChangedToValue(tag, text);
    RefreshInfoWindow();
    mUndoText.clear();
    clearAllFocus();
}

void ToDoListBox::commitNewItem(int row)
{
    const QString text = mModel->mRows[size_t(row)].text;
    if (text.isEmpty())
        return;
    const HTMLTag::Ptr item = ObjectForNewValue ? ObjectForNewValue(text) : nullptr;
    // The owner may have reloaded meanwhile; the row must still be the new-item row.
    if (row != ListCount() - 1 || mModel->mRows[size_t(row)].tag)
        return;
    ToDoRow& r = mModel->mRows[size_t(row)];
    if (!item) {
        r.text.clear();
        mModel->rowChanged(row);
        return;
    }
    item->SetValue(OrderingAttribute(), QString::number(ListIndex()));
    r.checkBox = true;
    r.checked = false;
    r.tag = item;
    mModel->rowChanged(row);
    mModel->appendRow(ToDoRow{});
}

// --- info window link -------------------------------------------------------------------------

bool ToDoListBox::infoWindowUsable() const
{
    return mInfoWindow && mInfoWidget && mInfoWidget->isVisible();
}

void ToDoListBox::notifyInfoWindowForChanges(InfoWindowLink* window)
{
    mInfoWindow = window;
    mInfoWidget = window ? window->infoWidget() : nullptr;
}

void ToDoListBox::infoWindowChangedItem(const HTMLTag::Ptr& item)
{
    if (!item)
        return;
    const int last = ListCount() - 1;
    for (int i = 0; i < last; ++i) {
        if (mModel->mRows[size_t(i)].tag == item) {
            mModel->mRows[size_t(i)].text = item->GetValue(QStringLiteral("title"), QString());
            mModel->rowChanged(i);
            return;
        }
    }
}

void ToDoListBox::RefreshInfoWindow()
{
    if (infoWindowUsable()) {
        const int i = ListIndex();
        HTMLTag::Ptr item;
        if (isItemRow(i) && GetSelCount() == 1)
            item = mModel->mRows[size_t(i)].tag;
        mInfoWindow->setup(item, this);
    }
    setFocus();
}

void ToDoListBox::Close()
{
    if (infoWindowUsable()) {
        QWidget* w = mInfoWidget;
        mInfoWindow->setDontFightClose(true);
        mInfoWindow = nullptr;
        mInfoWidget = nullptr;
        w->close();
    }
    mInfoWindow = nullptr;
    mInfoWidget = nullptr;
}

void ToDoListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    RefreshInfoWindow();
    if (Change)
        Change();
}

// --- font size --------------------------------------------------------------------------------

void ToDoListBox::applyFontSize(int size, bool store)
{
    mTextSize = size;
    if (store && Preferences)
        Preferences->SetNumber(kFontSizeKey, size);
    mRowHeight = std::max(1, size + 6);
    QFont f = font();
    f.setPixelSize(std::max(1, size));
    setFont(f);
    doItemsLayout();
    viewport()->update();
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

bool ToDoListBox::_ViewLargerFont_Action()
{
    incrementFontSize();
    return true;
}

bool ToDoListBox::_ViewSmallerFont_Action()
{
    decrementFontSize();
    return true;
}

bool ToDoListBox::_ViewDefaultFont_Action()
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
        QListView::keyPressEvent(event);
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
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Return) {
        EditCell(ListCount() - 1);
        event->accept();
        return;
    }
    if (!command && IsStartTypingKey(key)) {
        EditCell(ListCount() - 1);
        if (auto* line = qobject_cast<QLineEdit*>(ActiveEditor())) {
            line->setText(key);
            line->setCursorPosition(1);
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// --- mouse: ticks, drag reordering, row under the mouse ---------------------------------------

void ToDoListBox::mousePressEvent(QMouseEvent* event)
{
    mMouseDownRow = -1;
    mPressRow = -1;
    stopDragTracking();
    mPressOnCheck = false;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (event->button() == Qt::LeftButton) {
        mPressPos = pos;
        if (isItemRow(row)) {
            mPressRow = row;
            mPressOnCheck = isOnCheckBox(row, pos);
        }
    }
    QListView::mousePressEvent(event);
    // A click on the new-item row starts a new item.
    if (event->button() == Qt::LeftButton && row >= 0 && row == ListCount() - 1)
        EditCell(row);
}

void ToDoListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    int row = rowAt(QPoint(1, pos.y()));
    if (row < 0)
        row = pos.y() < 0 ? -1 : ListCount();
    if (row != mLastMouseOver) {
        if (isItemRow(row)) {
            if (MouseOver)
                MouseOver(mModel->mRows[size_t(row)].tag);
        } else {
            setToolTip(QString());
        }
        mLastMouseOver = row;
    }

    if ((event->buttons() & Qt::LeftButton) && mPressRow >= 0) {
        if (mMouseDownRow < 0 && !mPressOnCheck
            && (pos - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            mMouseDownRow = mPressRow;
            viewport()->update();
        }
        if (mMouseDownRow >= 0)
            trackDrag(pos);
        // The selection stays on the pressed row while dragging.
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ToDoListBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && mMouseDownRow >= 0) {
        const int drop = dropRowAt(pos);
        stopDragTracking();
        DragReorderRows(drop);
        mMouseDownRow = -1;
        mPressRow = -1;
        viewport()->update();
        event->accept();
        return;
    }
    const int pressed = mPressRow;
    const bool onCheck = mPressOnCheck;
    QListView::mouseReleaseEvent(event);
    mMouseDownRow = -1;
    mPressRow = -1;
    mPressOnCheck = false;
    if (event->button() == Qt::LeftButton && onCheck && isItemRow(pressed)
        && rowAt(pos) == pressed && isOnCheckBox(pressed, pos)) {
        const bool ticked = !mModel->mRows[size_t(pressed)].checked;
        mModel->setData(mModel->index(pressed), ticked ? Qt::Checked : Qt::Unchecked,
                        Qt::CheckStateRole);
    }
}

void ToDoListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = ListIndex();
    // Only a double click on the selected row edits it; anywhere else it does nothing.
    if (event->button() != Qt::LeftButton || row < 0 || row >= ListCount() || rowAt(pos) != row)
        return;
    // The second click of a double click on a check box is another click on it.
    if (isItemRow(row) && isOnCheckBox(row, pos)) {
        mousePressEvent(event);
        return;
    }
    mUndoText = Cell(row);
    EditCell(row);
    if (auto* line = qobject_cast<QLineEdit*>(ActiveEditor()))
        line->selectAll();
}

int ToDoListBox::dropRowAt(const QPoint& pos) const
{
    if (pos.y() < 0)
        return -1;
    const int row = rowAt(QPoint(1, pos.y()));
    return row < 0 ? ListCount() - 1 : row;
}

void ToDoListBox::trackDrag(const QPoint& pos)
{
    mDragPos = pos;
    const int drop = dropRowAt(pos);
    if (drop != mDropRow) {
        mDropRow = drop;
        viewport()->update();
    }
    const bool nearEdge = pos.y() < mRowHeight || pos.y() > viewport()->height() - mRowHeight;
    if (nearEdge && !mDragScrollTimer->isActive())
        mDragScrollTimer->start();
}

void ToDoListBox::stopDragTracking()
{
    if (mDragScrollTimer)
        mDragScrollTimer->stop();
    if (mDropRow >= 0) {
        mDropRow = -1;
        viewport()->update();
    }
}

void ToDoListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // The line where the dragged row would land: above the row it moves up to, below the row
    // it moves down to. Nothing lands on the new-item row.
    if (mMouseDownRow < 0 || mDropRow < 0 || mDropRow >= ListCount() - 1 || mDropRow == mMouseDownRow)
        return;
    const QRect r = visualRect(mModel->index(mDropRow));
    const int y = mDropRow < mMouseDownRow ? r.top() + 1 : r.bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(125, 125, 125), 2));
    painter.drawLine(r.left() + 1, y, r.right() - 1, y);
}

void ToDoListBox::leaveEvent(QEvent* event)
{
    mLastMouseOver = -1;
    QListView::leaveEvent(event);
}

void ToDoListBox::DragReorderRows(int newPosition)
{
    const int last = ListCount() - 1;
    // Nothing lands on or below the new-item row.
    if (newPosition >= last) {
        Platform::Beep();
        mMouseDownRow = -1;
        return;
    }
    const int src = mMouseDownRow;
    mMouseDownRow = -1;
    if (src < 0 || src >= last || newPosition < 0)
        return;
    mModel->moveRowTo(src, newPosition);
    const QString attribute = OrderingAttribute();
    for (int i = 0; i < last; ++i) {
        if (const HTMLTag::Ptr& tag = mModel->mRows[size_t(i)].tag)
            tag->SetValue(attribute, QString::number(i));
    }
    viewport()->update();
}

void ToDoListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (ConstructContextualMenu)
        ConstructContextualMenu(&menu, event->pos().x(), event->pos().y());
    if (menu.actions().isEmpty())
        return;
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && ContextualMenuAction)
        ContextualMenuAction(chosen);
}
