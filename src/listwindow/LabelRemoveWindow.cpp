// SPDX-License-Identifier: GPL-3.0-or-later
#include "LabelRemoveWindow.h"

#include "controls/QZDefaultButton.h"
#include "controls/QZToolbarKit.h"
#include "framework/ContrastKit.h"
#include "framework/FitKit.h"

#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <functional>

namespace {

const QString kPlaceholder = QStringLiteral("^0");

// A surface whose painting is its owner's.
class PaintedCanvas : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> Paint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        if (Paint)
            Paint(g);
    }
};

void makeTextBlack(QLabel* label)
{
    ContrastKit::SetCaptionColour(label, Qt::black);
}

}

LabelRemoveWindow* LabelRemoveWindow::Instance(QWidget* parent)
{
    if (!sOpen)
        sOpen = new LabelRemoveWindow(parent);
    return sOpen;
}

LabelRemoveWindow::LabelRemoveWindow(QWidget* parent) : QDialog(parent)
{
    Layout();
    CreateControls();
    // A larger interface font: the dialog grows inside each of its buttons, left to right.
    FitKit::FitAcross(this, {200, 340, 470});
    // The heading and the buttons grow as high as their text needs; the message wraps and
    // deepens to show every line. What lies below moves down.
    FitKit::FitDown(this, {24, 70, 110});
}

void LabelRemoveWindow::Layout()
{
    // A movable modal dialog: a title bar, nothing to close, resize or maximise it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Remove Label"));
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void LabelRemoveWindow::CreateControls()
{
    const QFont systemFont = QZToolbarKit::FontNamed(QStringLiteral("System"), 0);

    auto* canvas = new PaintedCanvas(this);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(20, 14, 32, 32);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->Paint = [this](QPainter& g) { Canvas1_Paint(g); };
    Canvas1 = canvas;

    TopicStatic = new QLabel(QStringLiteral("You are about to permanently delete a label!"), this);
    TopicStatic->setObjectName(QStringLiteral("TopicStatic"));
    TopicStatic->setGeometry(64, 14, 366, 20);
    TopicStatic->setTextFormat(Qt::PlainText);
    TopicStatic->setFont(systemFont);
    TopicStatic->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    makeTextBlack(TopicStatic);

    MessageStatic = new QLabel(
        QStringLiteral("There are ^0 items in your list which are set to this label.  You can "
                       "either delete the items for this label, or keep them as unlabeled."),
        this);
    MessageStatic->setObjectName(QStringLiteral("MessageStatic"));
    MessageStatic->setGeometry(64, 46, 416, 40);
    MessageStatic->setTextFormat(Qt::PlainText);
    MessageStatic->setFont(QZToolbarKit::FontNamed(QStringLiteral("SmallSystem"), 0));
    MessageStatic->setWordWrap(true);
    MessageStatic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeTextBlack(MessageStatic);

    const auto makeButton = [&](const char* name, const QString& caption, int left, int width) {
        QPushButton* button = new QZDefaultButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(left, 100, width, 20);
        button->setFont(systemFont);
        // Return presses the default button, whichever button has the focus.
        button->setAutoDefault(false);
        return button;
    };
    PushButton1 = makeButton("PushButton1", QStringLiteral("Remove Items"), 355, 125);
    PushButton2 = makeButton("PushButton2", QStringLiteral("Keep Unlabeled"), 64, 140);
    PushButton3 = makeButton("PushButton3", QStringLiteral("Cancel"), 263, 80);
    PushButton1->setDefault(true);
    setTabOrder(PushButton1, PushButton2);
    setTabOrder(PushButton2, PushButton3);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });

    // Command-period cancels, as Escape does.
    auto* cancelKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this);
    connect(cancelKey, &QShortcut::activated, PushButton3, &QPushButton::click);
}

int32_t LabelRemoveWindow::shouldRemove(int32_t count)
{
    QString text = MessageStatic->text();
    text.replace(kPlaceholder, QString::number(count));
    MessageStatic->setText(text);
    // The dialog goes with its parent, which may close while it is open: then it answers 0.
    QPointer<LabelRemoveWindow> alive(this);
    exec();
    if (!alive)
        return 0;
    const int32_t result = mResult;
    // A closed dialog is gone: the next question gets a new one with the placeholder back.
    if (sOpen == this)
        sOpen = nullptr;
    deleteLater();
    return result;
}

void LabelRemoveWindow::Canvas1_Paint(QPainter& g)
{
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
    icon.paint(&g, QRect(0, 0, 32, 32));
}

void LabelRemoveWindow::PushButton1_Action()
{
    answer(1);
}

void LabelRemoveWindow::PushButton2_Action()
{
    answer(2);
}

void LabelRemoveWindow::PushButton3_Action()
{
    answer(0);
}

void LabelRemoveWindow::reject()
{
    PushButton3_Action();
}

void LabelRemoveWindow::answer(int32_t code)
{
    mResult = code;
    done(code);
}
