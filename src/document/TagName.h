// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringView>

// An element's tag name in 8 bytes. Names repeat from record to record, so each distinct name
// is kept once for the whole program (up to a bound) and elements point at it; a name past
// the bound is kept by its element alone. Reads as a QString.
class TagName {
public:
    TagName() : mBits(reinterpret_cast<quintptr>(meta())) {}
    ~TagName() { release(); }
    TagName(const TagName&) = delete;
    TagName& operator=(const TagName&) = delete;

    TagName& operator=(const QString& text)
    {
        if (const QString* s = shared(text))
            setShared(s);
        else
            setOwned(text);
        return *this;
    }
    // A text that shared() gave.
    void setShared(const QString* text)
    {
        release();
        mBits = reinterpret_cast<quintptr>(text);
    }
    void clear() { setShared(empty()); }

    const QString& str() const { return *reinterpret_cast<const QString*>(mBits & ~kOwned); }
    operator const QString&() const { return str(); }
    operator QStringView() const { return str(); }
    qsizetype size() const { return str().size(); }
    bool isEmpty() const { return str().isEmpty(); }
    QChar at(qsizetype i) const { return str().at(i); }

    friend bool operator==(const TagName& a, const char16_t* b)
    {
        return a.str() == QStringView(b);
    }
    friend bool operator!=(const TagName& a, const char16_t* b) { return !(a == b); }
    friend bool operator==(const TagName& a, const QString& b) { return a.str() == b; }
    friend bool operator!=(const TagName& a, const QString& b) { return a.str() != b; }
    friend bool operator==(const QString& a, const TagName& b) { return a == b.str(); }
    friend bool operator!=(const QString& a, const TagName& b) { return a != b.str(); }

    // The program's one text equal to name; null when the name is not kept that way (too
    // long, or too many names met already). Never freed: elements point at it.
    static const QString* shared(const QString& name);

private:
    static const QString* meta();
    static const QString* empty();
    void release()
    {
        if (mBits & kOwned)
            delete reinterpret_cast<QString*>(mBits & ~kOwned);
    }
    void setOwned(const QString& text)
    {
        auto* own = new QString(text);
        release();
        mBits = reinterpret_cast<quintptr>(own) | kOwned;
    }
    // Set in mBits: the text is the element's own.
    static constexpr quintptr kOwned = 1;
    quintptr mBits;
};
