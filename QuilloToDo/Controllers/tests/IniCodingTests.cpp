#include "QuilloToDo/Controllers/IniCoding.h"

#include "testing/TemporaryDirectory.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>

#include <QDebug>

#include <gtest/gtest.h>

#include <ostream>

using quillo::testing::TemporaryDirectory;

// Failures name the type and value that differ.
void PrintTo(const QVariant& value, std::ostream* out) {
    QString text;
    QDebug(&text) << value;
    *out << text.toStdString();
}

namespace {

// Every file gets a path of its own: QSettings caches a file it has read by name, size and time.
class IniCodingTest : public ::testing::Test {
protected:
    QString freshPath() {
        return QFile::decodeName(QByteArray::fromStdString(dir_.path().native())) +
               QStringLiteral("/%1.conf").arg(++files_);
    }
    // What QSettings::IniFormat reads from the text.
    QSettings::SettingsMap readByQt(const QByteArray& text) {
        const QString path = freshPath();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        QSettings::SettingsMap values;
        for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
        return values;
    }
    // The file QSettings::IniFormat writes for the values.
    QByteArray writtenByQt(const QSettings::SettingsMap& values) {
        const QString path = freshPath();
        {
            QSettings settings(path, QSettings::IniFormat);
            for (auto entry = values.begin(); entry != values.end(); ++entry)
                settings.setValue(entry.key(), entry.value());
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    TemporaryDirectory dir_;
    int files_ = 0;
};

}  // namespace

TEST_F(IniCodingTest, WritesTheFileQtWritesAndReadsItAsQtDoes) {
    QSettings::SettingsMap values{
        {"plain", "hello world"},
        {"separators", "a,b;c=d"},
        {"quotes", "say \"hi\" \\ back"},
        {"controls", QString("tab\there\nnew line\x01"
                             "0x\x7f")},
        {"nul", QString(QChar(0)) + "12"},
        {"unicode", QString::fromUtf8("Über ✂ 😀")},
        {"at", "@home"},
        {"empty", ""},
        {"double", 0.1},
        {"bool", true},
        {"none", QVariant()},
        {"emptyList", QVariantList{}},
        {"oneElement", QVariantList{"x"}},
        {"oneText", QStringList{"only"}},
        {"list", QVariantList{"x", "y,z", " pad ", "@at"}},
        {"texts", QStringList{"p", "", "q"}},
        {"typedList", QVariantList{QByteArray("b\0y", 3), 7, "t"}},
        {"bytes", QByteArray("\x00\x01\xff"
                             "abc\\\"\x7f",
                             9)},
        {"map", QVariantMap{{"/a/Café.fcpbundle", QByteArray("QTBM\x00\x01", 6)}, {"/b", QString("text")}}},
        {"rect", QRect(1, -2, 30, 40)},
        {"point", QPoint(-7, 8)},
        {"time", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC)},
        {"group/sub", "in group"},
        {"group/deeper/key", "deeper"},
        {"General/x", "a group named General"},
        {"Ke%y/ü/😀", "escaped key"},
        {"a\\b", "backslash key"},
    };
    const QByteArray qtFile = writtenByQt(values);
    EXPECT_EQ(quillo::IniCoding::encode(values).toStdString(), qtFile.toStdString());
    EXPECT_EQ(quillo::IniCoding::decode(qtFile), readByQt(qtFile));
}

TEST_F(IniCodingTest, ReadsFilesWrittenByHandAsQtDoes) {
    const std::vector<QByteArray> texts{
        "\xef\xbb\xbf[General]\r\nwindows=line ends\r\nlast=line\r\n",
        "; a comment\nbefore=any section\n  indented = spaced out  \n[General]\nafter=general\n",
        "quoted=\"a, b\" , c ; trailing comment\nhalf=\"never closed\nnext=line\n",
        "hex=\\x41\\x0042\\x\noctal=\\101\\0\nc=\\a\\?\\'\\q\nend=trailing\\",
        "continued=first \\\n  second\nspaces=a  ,  b  ,\"  c  \"\n",
        "dup=first\ndup=second\n[s]\ndup=in s\n[s]\nmore=again\n",
        "[%General]\nx=1\n[general]\ny=2\n[no close\nz=3\n[a%2Fb%U00FC]\nk%41=v\n",
        "garbage line\nkey=\n[s]\n\n\n  \nin=s\n",
        "bytes=@ByteArray(\\xff\\0x)\nstr=@String(a\\0b)\nrect=@Rect(1 2)\ninv=@Invalid()\n",
        "at=@@x\nlist=@@a, @b\nplainlist=@@a, b\nodd=@Unknown(1)\nutf8=Caf\xc3\xa9 \xe9\n",
    };
    for (const QByteArray& text : texts) {
        EXPECT_EQ(quillo::IniCoding::decode(text), readByQt(text)) << text.constData();
    }
}

// Qt reads them as whatever it makes of them and its next save writes that instead.
TEST_F(IniCodingTest, ATypedValueThatDoesNotReadWholeIsWrittenBackAsItStands) {
    const QByteArray map = writtenByQt({{"v", QVariantMap{{"/a/Cut.fcpbundle", QByteArray("QTBM")}}}});
    QByteArray editedPath = map;
    editedPath.replace("\\0u\\0t", "\\0u\\0t\\0s");  // the path's length no longer fits
    ASSERT_NE(editedPath, map);
    const std::vector<QByteArray> texts{
        editedPath,
        "[General]\nv=@Variant(\\0\\0\\0\\b\\0\\0\\0\\x2\\0\\0\\0\\x4\\0/\\0\\x62\\0\\0\\0\\f\\0\\0\\0\\x2zz)\n",  // one of two entries
        "[General]\nv=@Variant(\\0\\0\\0\\x7f)\n",                             // a type unknown here
        "[General]\nv=@Variant(\\0\\0\\0\\t\\xc6\\x16\\0\\x1\\0\\0\\0\\n)\n",  // a count of billions
        "[General]\nv=@Variant(\\0\\0\\0\\f\\0\\0\\0\\tzz)\n",                 // bytes it does not carry
        "[General]\nv=@Rect(1 2 x 4)\n",
        "[General]\nv=@ByteArray(\\xf600)\n",  // more than a byte
        "[General]\nv=x, @Variant(\\0\\0\\0\\x7f)\n",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.constData());
        const QSettings::SettingsMap read = quillo::IniCoding::decode(text);
        const QVariant value = read.value("v");
        const bool unreadable =
            value.metaType() == QMetaType::fromType<quillo::IniCoding::UnreadableValue>() ||
            value.toList().value(1).metaType() == QMetaType::fromType<quillo::IniCoding::UnreadableValue>();
        EXPECT_TRUE(unreadable);
        EXPECT_EQ(quillo::IniCoding::encode(read).toStdString(), text.toStdString());
    }
    EXPECT_EQ(quillo::IniCoding::decode(map).value("v").typeId(), QMetaType::QVariantMap);
}
