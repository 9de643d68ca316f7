// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <cstdint>
#include <optional>

class HTMLTag;

// The print settings a document keeps on its root record: font, size offset, layout and
// filler lines.
struct PrintSettings {
    // The size offset moves within these limits, also when a file holds another number.
    static constexpr int32_t kMinSizeOffset = -8;
    static constexpr int32_t kMaxSizeOffset = 8;

    // "" or "System" for the system font.
    QString font;
    int32_t sizeOffset = 0;
    // Unset when the document has no layout stored (the window's design state then holds).
    std::optional<bool> folded;
    bool fillerLines = false;

    static PrintSettings Read(const HTMLTag& root);
    // Writes printfont, printsizeoffset, folded and fillerlines, in that order (an unset
    // layout is written as full page).
    void Write(HTMLTag& root) const;
};
