// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>
#include <cstdint>

class QLabel;
class QPainter;
class QPushButton;

// The question asked before a label that items still carry is deleted: remove those items,
// keep them without a label, or cancel. It is handed only the number of items and hands back
// only an answer code (0 cancel, 1 remove items, 2 keep unlabeled).
class LabelRemoveWindow : public QDialog {
    Q_OBJECT
public:
    // The dialog that exists now, else a new hidden one. Each answer closes and ends the
    // dialog, so the next question gets a fresh one.
    static LabelRemoveWindow* Instance(QWidget* parent = nullptr);

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 140;

    // Puts count into the message, shows the dialog modally and answers the code of the
    // button that closed it (0 when none did).
    int32_t shouldRemove(int32_t count);

    void Canvas1_Paint(QPainter& g); // the warning icon
    void PushButton1_Action();       // "Remove Items": answers 1
    void PushButton2_Action();       // "Keep Unlabeled": answers 2
    void PushButton3_Action();       // "Cancel": answers 0

    QWidget* Canvas1 = nullptr; // shows the warning icon
    QLabel* TopicStatic = nullptr;
    QLabel* MessageStatic = nullptr;
    QPushButton* PushButton1 = nullptr; // "Remove Items", the default
    QPushButton* PushButton2 = nullptr; // "Keep Unlabeled"
    QPushButton* PushButton3 = nullptr; // "Cancel"

public slots:
    // Escape and a close by the window manager answer as "Cancel" does.
    void reject() override;

private:
    explicit LabelRemoveWindow(QWidget* parent);
    void Layout();
    void CreateControls();
    void answer(int32_t code);

    int32_t mResult = 0;

    static inline QPointer<LabelRemoveWindow> sOpen;
};
