#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest prints Qt strings readably.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

namespace TestKit {
// Whole file as bytes; empty when missing.
QByteArray readBytes(const QString& path);
// Writes bytes, creating the file; returns false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);
}
