// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "listwindow/SaveOnClose.h"

#include <QObject>

// The application's quit, from the user's Quit or an end with nobody to answer until the
// event loop ends: every window closes in turn through its close steps, and a window whose
// document is being written holds the quit until it has closed.
class AppQuit : public QObject {
    Q_OBJECT
public:
    // The states one quit passes through.
    enum class State {
        // No quit under way; again so after a window stopped one (its document could not be
        // written and the user was told, or it refused to close).
        None,
        // Every window is asked to close, in turn, through its close steps.
        ClosingWindows,
        // A window is being written on a worker (closed by the quit or before it): the quit
        // goes on once it has closed.
        WaitingForWrite,
        // No window is left: the event loop ends.
        Ended,
    };
    Q_ENUM(State)

    // Why the program ends, from the mildest; a later reason never takes back a graver one.
    enum class Reason {
        // The user quits: a document that cannot be written stops the quit, after a message.
        ByUser,
        // Nobody is there to answer (a termination signal, the end of the session): a
        // document that cannot be written goes to a recovery copy.
        Unattended,
        // An allocation failed: as Unattended, and the program ends with status 1.
        OutOfMemory,
    };
    Q_ENUM(Reason)

    State state() const { return mState; }
    Reason reason() const { return mReason; }
    // From the quit until the event loop ends, unless a window stopped it.
    bool UnderWay() const { return mState != State::None; }
    // Every close from now on, also of a window opened later, is one with nobody to answer.
    bool Unattended() const { return mReason != Reason::ByUser; }
    // What the program returns once the quit has ended.
    int ExitStatus() const { return mReason == Reason::OutOfMemory ? 1 : 0; }

    // Closes every window in turn, and ends the event loop once none is left. Also while a
    // quit is under way: the graver reason holds from then on.
    void Start(Reason reason);

private:
    // One pass over the windows; it ends in the state that says what follows.
    void closeWindows();
    // A window closed: a quit that waits for a write goes on.
    void windowClosed();
    // A window's write failed and the user was told: the window stays, and the quit stops.
    void savingStateChanged(SaveOnClose::State state);

    State mState = State::None;
    Reason mReason = Reason::ByUser;
};
