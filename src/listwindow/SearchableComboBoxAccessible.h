// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "controls/NamedComboBoxAccessible.h"

class QComboBox;

// What a screen reader sees of the label filter: a combo box named by its caption ("Show:"),
// whose text is its value, with the pop-up list and the text field as its children. Qt's own
// combo box on Linux takes its text as its name, so the reader would hear "All Labels" or the
// search instead of what the field is for.
class SearchableComboBoxAccessible : public NamedComboBoxAccessible {
public:
    explicit SearchableComboBoxAccessible(QComboBox* combo);

    // Makes Qt build this interface for every searchable combo box (once per application).
    static void InstallFactory();
};
