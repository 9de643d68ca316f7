// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

class QAccessibleEvent;

// What the program itself tells a screen reader (a row renamed, a framed button focused): sent
// to Qt while an assistive technology listens, or to an observer that tests set.
namespace AccessibleNotice {

void Send(QAccessibleEvent* event);
// Whether a notice would reach anyone: an assistive technology or a test's observer. Notices
// that cost something to make (an object per row) are made only then.
bool Listening();
// Replaces the sending (empty: Qt again); tests see each notice this way.
void SetObserver(std::function<void(QAccessibleEvent*)> observer);

}
