// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelFilterField.h"

#include "SearchableComboBox.h"
#include "framework/FitKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

// Builds a caption, a searchable combo box and a single-shot timer as children of the content
// area. It turns their signals, the application's focus changes, mouse presses and Return or
// Escape keys into calls of std::function hooks, which the window sets. Each hook is tested before
// the call, so an unset one does nothing. layoutFor places the box after the caption; ListTop and
// LeastWidth read back the same geometry rules.
LabelFilterField::LabelFilterField(QWidget* content)
    : QObject(content), Caption(new QLabel(QStringLiteral("Show:"), content)),
      Combo(new SearchableComboBox(content)), Timer(new QTimer(this))
{
    Combo->setObjectName(QStringLiteral("SelectLabel"));
    // Both the combo and its line edit are watched: in an editable combo, clicks and keys land on
    // the line edit itself.
    Combo->installEventFilter(this);
    if (QLineEdit* edit = Combo->lineEdit())
        edit->installEventFilter(this);
    connect(Combo, &QComboBox::currentIndexChanged, this, [this] {
        if (Change)
            Change();
    });
    connect(Combo, &SearchableComboBox::chosenFromPopup, this, [this] {
        if (ChosenFromPopup)
            ChosenFromPopup();
    });
    connect(Combo, &QComboBox::editTextChanged, this, [this] {
        if (TextChanged)
            TextChanged();
    });
    // focusChanged is application-wide; onFocusChanged reduces it to entering or leaving the combo
    // and its children.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusChanged(now); });

    // Screen readers name the field by its caption, not by the text it happens to hold.
    Combo->setAccessibleName(Caption->text());
    Combo->setAccessibleDescription(QStringLiteral("Choose a label, or type to search"));
    if (QLineEdit* edit = Combo->lineEdit())
        edit->setAccessibleName(Caption->text());
    Caption->setBuddy(Combo);

    Caption->setObjectName(QStringLiteral("StaticText1"));
    Caption->setTextFormat(Qt::PlainText);
    Caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette captionPalette = Caption->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::black);
    Caption->setPalette(captionPalette);

    Timer->setObjectName(QStringLiteral("ReloadTimer"));
    // The window restarts it on every text change, so a reload runs only once typing pauses for
    // 300 ms.
    Timer->setInterval(300);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] {
        if (TimerAction)
            TimerAction();
    });
}

void LabelFilterField::layoutFor(int contentWidth, int top)
{
    // The combo box keeps its right edge 67 pixels in from the content's (215 pixels wide in
    // the designed 350).
    // A caption wider than its designed 50 pixels (a larger interface font) pushes the box
    // right.
    const int caption = qMax(50, FitKit::NeededWidth(Caption));
    // A caption needing 40 pixels counts as 50, so left = max(68, 68) = 68; one needing 70 gives
    // left 88.
    const int left = qMax(68, 6 + caption + 12);
    const int height = qMax(22, FitKit::NeededHeight(Combo));
    // qMax(0, …) keeps the width from going negative in a content area narrower than left + 67.
    Combo->setGeometry(left, top, qMax(0, contentWidth - left - 67), height);
    Caption->setGeometry(6, top + 1, caption, qMax(20, height - 2));
}

int LabelFilterField::ListTop() const
{
    // QRect::bottom() is top + height − 1, hence the + 1: top 68 and height 22 give 100.
    return Combo->geometry().bottom() + 1 + 10;
}

// With the designed 50-pixel caption this is 68 + 215 + 67 = 350.
int LabelFilterField::LeastWidth() const
{
    // The box keeps at least its designed 215 pixels.
    return qMax(68, 6 + qMax(50, FitKit::NeededWidth(Caption)) + 12) + 215 + 67;
}

QString LabelFilterField::ReturnOrEscapeKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(13));
    case Qt::Key_Escape:
        return QString(QChar(27));
    default:
        return QString();
    }
}

bool LabelFilterField::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* edit = Combo->lineEdit();
    if (watched == Combo && event->type() == QEvent::Enter) {
        if (MouseEnter)
            MouseEnter();
        return false;
    }
    if ((watched == edit || watched == Combo) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mapped into the combo's coordinates so a press on the line edit yields the same x the
        // handler compares with the box's width; true swallows the press.
        const QPoint p = static_cast<QWidget*>(watched)->mapTo(Combo, mouse->position().toPoint());
        return MouseDown && MouseDown(p.x(), p.y());
    }
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const QString key = ReturnOrEscapeKey(static_cast<QKeyEvent*>(event));
        // Return and Escape belong to the window before the field sees them.
        if (!key.isEmpty() && KeyDown && KeyDown(key))
            return true;
    }
    return false;
}

void LabelFilterField::onFocusChanged(QWidget* now)
{
    const bool has = now && (now == Combo || Combo->isAncestorOf(now));
    // Only a change of state raises an event, so moving focus between the combo and its line edit
    // raises none.
    if (has == mHasFocus)
        return;
    mHasFocus = has;
    if (has) {
        if (GotFocus)
            GotFocus();
    } else if (LostFocus) {
        LostFocus();
    }
}
