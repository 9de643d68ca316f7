#pragma once
#include <QByteArray>
#include <QString>

namespace TestKit {
// Whole file as bytes; empty when missing.
QByteArray readBytes(const QString& path);
// Writes bytes, creating the file; returns false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);
}
