#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QSettings>
#include <QString>

// The text of the settings file: Qt's INI format, written and read as QSettings::IniFormat does, so
// that files written by earlier versions read the same and QSettings::IniFormat reads what is written
// here. It exists because QSettings writes its INI files itself and cannot say when a write fell
// short; with the coding in our hands the bytes are written and checked by the user defaults.
//
// Keys are the flat QSettings keys ("group/key"): keys without a group go to "[General]", the others
// to a section named by their first group. Strings, numbers and booleans are written as text (and so
// read back as text), byte arrays as "@ByteArray(...)", lists as comma-separated elements (one that
// has a single element, like every other type, as "@Variant(...)", QDataStream's encoding).
//
// Where Qt reads a typed value ("@Variant(...)" and the like) that it would write back otherwise
// (damaged, edited by hand, of a type unknown here) as whatever it makes of it, this reads it as an
// UnreadableValue, which is written back as it was read: no save changes what could not be read.
namespace quillo::IniCoding {

struct UnreadableValue {
    QString text;  // the value as it stands in the file, without quotes and escapes
    friend bool operator==(const UnreadableValue&, const UnreadableValue&) = default;
};

// Sections and keys in key order; every line ends in "\n".
QByteArray encode(const QSettings::SettingsMap& values);
// Never fails, as QSettings::IniFormat: a line without "=" (comments, damage) is skipped, the last
// of two equal keys wins.
QSettings::SettingsMap decode(QByteArrayView text);

}  // namespace quillo::IniCoding

Q_DECLARE_METATYPE(quillo::IniCoding::UnreadableValue)
